#include "codecs/FlateDecode.h"

#include "support/Log.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {
constexpr qsizetype kInitialGrowth = 3;
constexpr uInt kMaxChunk = std::numeric_limits<uInt>::max();

struct Inflater
{
    z_stream stream{};
    bool ready = false;

    Inflater() { ready = inflateInit(&stream) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
};

enum class Outcome { Finished, OverLimit, Failed };

// The whole-buffer inflater's first guess at the output, as a multiple of the input: too small
// a guess costs a pass over the part that fitted, while room never written to costs no memory
// (it is given back when the output is cut to size). Object streams inflate to 4 to 12 times.
constexpr qsizetype kWholeGuess = 16;
constexpr qsizetype kWholeGuessMinimum = 4096;
constexpr qsizetype kWholeGrowth = 4;
constexpr qsizetype kDeflateMaxRatio = 1032;

libdeflate_decompressor *threadDecompressor()
{
    // A decompressor serves one call at a time: each thread keeps its own.
    thread_local const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    return decompressor.get();
}

// Inflates a whole, sound zlib stream several times faster than zlib's own inflate. Anything
// else (damage, a stream cut short, a checksum mismatch, output past the cap) answers false:
// zlib's inflate then keeps what it can and reports as before.
bool inflateWhole(QByteArrayView input, qsizetype cap, qsizetype expected, QByteArray &output)
{
    libdeflate_decompressor *decompressor = threadDecompressor();
    if (!decompressor)
        return false;
    // Deflate shrinks data at most about a thousandfold: an expectation beyond that is wrong.
    const qsizetype guess = expected > 0 ? std::min(expected, std::max(input.size(), qsizetype(1)) * kDeflateMaxRatio)
                                         : std::max(input.size() * kWholeGuess, kWholeGuessMinimum);
    qsizetype capacity = std::min(cap + 1, guess);
    for (;;) {
        try {
            output.resize(capacity);
        } catch (const std::bad_alloc &) {
            return false; // no room for a guess this large: zlib's inflate grows its room as it goes
        }
        size_t produced = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress(decompressor, input.data(), size_t(input.size()), output.data(), size_t(output.size()), &produced);
        if (result == LIBDEFLATE_SUCCESS && qsizetype(produced) <= cap) {
            output.truncate(qsizetype(produced));
            output.squeeze();
            return true;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || capacity > cap)
            return false;
        capacity = std::min(cap + 1, capacity * kWholeGrowth);
    }
}

// zlib checks the Adler-32 trailer only after the last block inflated completely: data that
// fails nothing but that check is whole, and other readers show it.
bool isChecksumMismatch(const z_stream &stream, int status)
{
    return status == Z_DATA_ERROR && stream.msg && std::strcmp(stream.msg, "incorrect data check") == 0;
}

// Inflates `input` into `output`, doubling the buffer as needed but never beyond one byte
// more than `cap`, so a bomb is caught as soon as it passes the cap.
Outcome inflateInto(QByteArrayView input, qsizetype cap, QByteArray &output)
{
    Inflater inflater;
    if (!inflater.ready)
        return Outcome::Failed;
    z_stream &stream = inflater.stream;
    const char *nextInput = input.data();
    qsizetype inputLeft = input.size();
    qsizetype produced = 0;
    output.resize(std::min(cap + 1, std::max<qsizetype>(input.size() * kInitialGrowth, 64)));
    for (;;) {
        if (produced == output.size()) {
            if (produced > cap)
                return Outcome::OverLimit;
            output.resize(std::min(cap + 1, output.size() * 2));
        }
        const uInt inputChunk = uInt(std::min<qsizetype>(inputLeft, kMaxChunk));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(nextInput));
        stream.avail_in = inputChunk;
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + produced);
        stream.avail_out = uInt(std::min<qsizetype>(output.size() - produced, kMaxChunk));
        const uInt outputChunk = stream.avail_out;
        const int status = inflate(&stream, Z_NO_FLUSH);
        nextInput += inputChunk - stream.avail_in;
        inputLeft -= inputChunk - stream.avail_in;
        produced += outputChunk - stream.avail_out;
        if (status == Z_STREAM_END)
            break;
        if (isChecksumMismatch(stream, status)) {
            qbpdf::logLine(QStringLiteral("FlateDecode: Adler-32 checksum mismatch; keeping the inflated data."));
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            return Outcome::Failed;
        // No input left and room to spare: the stream was cut short; keep what it gave.
        if (inputLeft == 0 && stream.avail_out > 0)
            break;
    }
    if (produced > cap)
        return Outcome::OverLimit;
    output.truncate(produced);
    output.squeeze();
    return Outcome::Finished;
}
}

qsizetype qbpdf::InflationLimit::cap() const
{
    return std::clamp<qsizetype>(bytes, 0, kMaxBytes);
}

std::optional<QByteArray> qbpdf::InflationLimit::settled(QByteArray output, QLatin1StringView filter) const
{
    if (output.size() <= cap())
        return output;
    if (keepsWhatFits) {
        output.truncate(cap());
        return output;
    }
    qbpdf::logLine(QStringLiteral("Bailing on inflation past %1 bytes").arg(cap()));
    qbpdf::logLine(QStringLiteral("%1: decoding error.").arg(filter));
    return std::nullopt;
}

std::optional<QByteArray> qbpdf::flateDecode(QByteArrayView input, qbpdf::InflationLimit limit)
{
    const qsizetype cap = limit.cap();
    QByteArray output;
    Outcome outcome = Outcome::Failed;
    try {
        outcome = inflateWhole(input, cap, limit.expectedBytes, output) ? Outcome::Finished : inflateInto(input, cap, output);
    } catch (const std::bad_alloc &) {
        outcome = Outcome::Failed;
    }
    if (outcome != Outcome::Failed)
        return limit.settled(std::move(output), QLatin1StringView("FlateDecode"));
    qbpdf::logLine(QStringLiteral("FlateDecode: decoding error."));
    return std::nullopt;
}
