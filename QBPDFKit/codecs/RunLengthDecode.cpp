/*
 * Expands one run per length byte until the end marker, the end of the input or the size limit
 * stops the loop, then logs how the input ended if it was incomplete and lets the limit settle the
 * result.
 */
#include "codecs/RunLengthDecode.h"

#include "support/Log.h"

#include <algorithm>

namespace {
constexpr quint8 kEndOfData = 128;
}

std::optional<QByteArray> qbpdf::runLengthDecode(QByteArrayView input, InflationLimit limit)
{
    QByteArray output;
    output.reserve(std::min(input.size() * 2, limit.cap() + 1));
    qsizetype position = 0;
    bool ended = false;
    bool cutShort = false;
    // The size is tested between runs, so the output may pass the cap by up to 128 bytes.
    while (position < input.size() && output.size() <= limit.cap()) {
        const quint8 length = quint8(input[position++]);
        if (length == kEndOfData) {
            ended = true;
            break;
        }
        if (length < kEndOfData) {
            // A literal run of length + 1 bytes.
            const qsizetype count = std::min<qsizetype>(length + 1, input.size() - position);
            output.append(input.sliced(position, count));
            position += count;
            cutShort = count < length + 1;
        } else if (position < input.size()) {
            // Length 254 repeats the next byte 257 - 254 = 3 times; 129 gives the longest run,
            // 128.
            output.append(257 - length, input[position++]);
        } else {
            cutShort = true;
        }
    }
    if (cutShort)
        qbpdf::logLine(QStringLiteral("RunLengthDecode: the data ends inside a run."));
    else if (!ended && output.size() <= limit.cap())
        qbpdf::logLine(QStringLiteral("RunLengthDecode: the data ends without its end marker."));
    return limit.settled(std::move(output), QLatin1StringView("RunLengthDecode"));
}
