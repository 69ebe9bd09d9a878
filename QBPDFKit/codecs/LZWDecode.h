#pragma once

#include "codecs/FlateDecode.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

// Decodes LZW data (the LZWDecode filter): codes of 9 to 12 bits, most significant bit first,
// growing one code early unless `earlyChange` is 0. A code stream that ends without its end
// marker, or holds a code the table does not have yet, gives the bytes decoded up to there and
// one log line. The output stops at the limit like inflation does (kept or failed as the limit
// says). Thread-safe; never throws.
std::optional<QByteArray> lzwDecode(QByteArrayView input, bool earlyChange, InflationLimit limit = {});

} // namespace qbpdf
