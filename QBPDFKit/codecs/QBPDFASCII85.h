#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Decodes ASCII85 data (the ASCII85Decode filter). Empty input gives empty data; a z inside
// a group or a byte outside the alphabet is logged and gives nothing; "~" without ">" is
// logged and gives the bytes decoded so far; input without "~>" keeps only complete groups.
// Never reads past the end of `input`. Thread-safe; never throws.
std::optional<QByteArray> QBPDFStreamDecode85(QByteArrayView input);
