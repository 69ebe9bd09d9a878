#pragma once

#include <QBPDFKit/support/Range.h>

#include <QByteArray>
#include <QString>
#include <functional>

namespace qbpdf {

// Operations on text shared by the engine and the application. Positions count UTF-16 units.

// Negative, zero or positive as `a` sorts before, with or after `b`, where runs of decimal
// digits compare by their numeric value ("page 9" before "page 10") and every other character
// by its code unit.
int compareNumeric(QStringView a, QStringView b);

// The text up to and including its last character outside the set; empty when all are inside.
QString stringByTrimmingTrailingCharactersInSet(const QString &text, const std::function<bool(QChar)> &set);

// The same with white space and line breaks as the set.
QString stringByTrimmingTrailingWhitespaceAndNewlineCharacters(const QString &text);

// Every run of white space of any kind, leading and trailing runs included, made one space.
QString stringByCombiningWhitespace(const QString &text);

// Bytes from hexadecimal text, two characters a byte (a last odd character makes a byte of its
// own). Within a pair, reading stops at the first character that is not a hexadecimal digit:
// "4G" gives 0x04 and "G4" gives 0.
QByteArray dataFromHexString(const QString &text);

// From 0 over the whole text.
Range wholeRange(const QString &text);

} // namespace qbpdf
