#include "codecs/FlateDecode.h"

#include <QBPDFKit/support/Log.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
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

std::optional<QByteArray> qbpdf::flateDecode(QByteArrayView input, qbpdf::InflationLimit limit)
{
    const qsizetype cap = std::clamp<qsizetype>(limit.bytes, 0, InflationLimit::kMaxBytes);
    QByteArray output;
    Outcome outcome = Outcome::Failed;
    try {
        outcome = inflateInto(input, cap, output);
    } catch (const std::bad_alloc &) {
        outcome = Outcome::Failed;
    }
    if (outcome == Outcome::OverLimit && limit.keepsWhatFits) {
        output.truncate(cap);
        return output;
    }
    if (outcome == Outcome::Finished)
        return output;
    if (outcome == Outcome::OverLimit)
        qbpdf::logLine(QStringLiteral("Bailing on inflation past %1 bytes").arg(cap));
    qbpdf::logLine(QStringLiteral("FlateDecode: decoding error."));
    return std::nullopt;
}
