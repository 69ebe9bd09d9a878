#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <span>

// One-shot zlib calls into a caller's buffer. On return `destinationLength` holds the number
// of bytes produced when the call succeeded (result 0, Z_OK); on any other result it is left
// unchanged. Thread-safe; never throw.

// Deflates `source` at zlib's default level with its standard header. Succeeds only when the
// whole compressed stream fits into `destination`.
int QBPDFDeflate(std::span<char> destination, qsizetype &destinationLength, QByteArrayView source);

// Inflates `source` (zlib header expected). Succeeds when the stream ends, and also when all
// of `source` was consumed without reaching the end, so a truncated stream yields the bytes
// decoded so far. A destination that is too small gives Z_BUF_ERROR.
int QBPDFInflate(std::span<char> destination, qsizetype &destinationLength, QByteArrayView source);

namespace qbpdf {

// The zlib stream of `plain` at the default level, as stored in a stream built by deflating.
// Never throws; an allocation failure of zlib gives empty data.
QByteArray deflateData(QByteArrayView plain);

} // namespace qbpdf
