#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace qbpdf {

// How many times its compressed length a Flate stream may grow. Object streams pack many
// small objects and compress better, so they are allowed more.
enum class InflationLimit : unsigned {
    Normal = 250,
    ObjectStream = 750,
};

// Inflates a zlib stream in one pass. A truncated stream gives the bytes decoded so far.
// Output beyond the limit times the input length logs "Bailing on inflation at N times
// compressed length" and fails; every failure also logs "FlateDecode: decoding error.".
// Thread-safe; never throws.
std::optional<QByteArray> flateDecode(QByteArrayView input, InflationLimit limit);

} // namespace qbpdf
