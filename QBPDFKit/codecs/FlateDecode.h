#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QtGlobal>
#include <optional>

namespace qbpdf {

// How far a Flate stream may inflate. The bound is absolute, in bytes: a ratio to the
// compressed length refuses real data (image masks compress a thousandfold) and still lets a
// large bomb through.
struct InflationLimit
{
    // The most any stream inflates to before it counts as a decompression bomb.
    static constexpr qsizetype kMaxBytes = qsizetype(256) << 20;

    qsizetype bytes = kMaxBytes;
    // Image samples past what the image needs are surplus: keep what fits and stop there
    // instead of failing.
    bool keepsWhatFits = false;
    // What the caller expects the stream to inflate to (0: no idea): the room it inflates into
    // first, which saves inflating again into a larger one.
    qsizetype expectedBytes = 0;

    // The bound in bytes; a decoder stops one byte past it, so that passing it shows.
    qsizetype cap() const;
    // What a decoder that stopped one byte past the cap gives: its output when within the
    // bound; past it, the part that fits when the limit keeps what fits, else nothing, with the
    // lines "Bailing on inflation past N bytes" and "FILTER: decoding error.".
    std::optional<QByteArray> settled(QByteArray output, QLatin1StringView filter) const;
};

// Inflates a zlib stream in one pass. A truncated stream gives the bytes decoded so far.
// Output beyond the limit logs "Bailing on inflation past N bytes" and fails, unless the limit
// keeps what fits; every failure also logs "FlateDecode: decoding error.".
// Thread-safe; never throws.
std::optional<QByteArray> flateDecode(QByteArrayView input, InflationLimit limit = {});

} // namespace qbpdf
