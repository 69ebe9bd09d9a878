/*
 * Works out a stream's byte range in two steps: dataStart moves past the keyword and its line end,
 * then locate tries the given length and searches for "endstream" when that keyword is not where
 * the length puts it.
 */
#include "codecs/StreamLocator.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"

#include <algorithm>

namespace {
constexpr QByteArrayView kStream = "stream";
constexpr QByteArrayView kEndstream = "endstream";

// The line end written before "endstream" belongs to the keyword, not to the data.
qsizetype withoutLineEnd(QByteArrayView data, qsizetype start, qsizetype keyword)
{
    // At most one LF and one CR are dropped, so an earlier blank line stays in the data; the start
    // checks keep the length from going negative.
    qsizetype end = keyword;
    if (end > start && data[end - 1] == '\n')
        --end;
    if (end > start && data[end - 1] == '\r')
        --end;
    return end;
}
}

qsizetype qbpdf::StreamLocator::dataStart(QByteArrayView data, qsizetype keywordOffset)
{
    qsizetype position = std::min(keywordOffset + kStream.size(), data.size());
    // Whitespace after the first line end is left alone, since it may be data.
    while (position < data.size() && QBPDFIsWhitespace(data[position])) {
        const char byte = data[position++];
        if (byte == '\n')
            break;
        if (byte == '\r') {
            if (position < data.size() && data[position] == '\n')
                ++position;
            else
                qbpdf::logLine(QStringLiteral("CR alone not allowed after 'stream' (3.2.7 in PDFReference 1.4)"));
            break;
        }
    }
    return position;
}

qbpdf::ByteRange qbpdf::StreamLocator::locate(QByteArrayView data, qsizetype keywordOffset, long long length)
{
    const qsizetype start = dataStart(data, std::max<qsizetype>(keywordOffset, 0));
    const qsizetype available = data.size() - start;
    qbpdf::ByteRange range{start, qsizetype(std::clamp<long long>(length, 0, available))};
    qsizetype expected = start;
    if (length >= 0 && length < available) {
        expected = start + qsizetype(length);
        while (expected < data.size() && QBPDFIsWhitespace(data[expected]))
            ++expected;
    } else {
        qbpdf::logLine(QStringLiteral("Invalid stream length: %1").arg(length));
    }
    if (qbpdf::hasKeywordAt(data, expected, kEndstream))
        return range;
    qbpdf::logLine(QStringLiteral("endstream expected but not found"));
    if (available >= 2) {
        // With "stream", LF, "ABC", CR LF, "endstream" and length 10, data starts at 7 and offset
        // 17 falls inside the keyword; the search finds it at 12, and the length becomes 10 - 7 =
        // 3.
        const qsizetype keyword = data.indexOf(kEndstream, start + 1);
        if (keyword >= 0)
            range.length = withoutLineEnd(data, start, keyword) - start;
    }
    return range;
}
