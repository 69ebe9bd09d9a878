#pragma once

#include <QByteArrayView>

namespace qbpdf {

// How many dictionaries that open ("<<") between `start` and `end` are still open at `end`,
// reading past literal and hexadecimal strings and comments, whose brackets count for nothing.
qsizetype openDictionariesAt(QByteArrayView bytes, qsizetype start, qsizetype end);

} // namespace qbpdf
