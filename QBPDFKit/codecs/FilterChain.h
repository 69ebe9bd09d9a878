#pragma once

#include "codecs/DecodeParameters.h"
#include "codecs/FlateDecode.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <optional>
#include <span>

namespace qbpdf {
// One filter of a stream's Filter entry (the name without its slash) with its parameters.
struct FilterStep
{
    QByteArray name;
    DecodeParameters parameters;
};

// Runs a stream's filters in order over its raw bytes: Flate and LZW (with PNG and TIFF
// predictors), ASCII85, ASCIIHex, RunLength and DCT, with the inline-image short names; Crypt
// passes the bytes on, decrypted as the stream's own crypt filter says before the chain. A filter
// that fails, or one the engine cannot decode ("Unsupported filter: NAME"), logs its line and
// the result is nothing; damaged data a filter can read part of gives that part.
// Thread-safe; never throws.
class FilterChain
{
public:
    // The filter names the engine decodes (kSupportedFilters).
    static const QByteArrayList &supportedFilters();
    static bool canDecode(std::span<const FilterStep> steps);

    // `limit` bounds what the last filter gives when it is Flate.
    static std::optional<QByteArray> decode(QByteArrayView raw, std::span<const FilterStep> steps, qbpdf::InflationLimit limit = {});
};
} // namespace qbpdf
