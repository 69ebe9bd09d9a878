/*
 * Runs the locator over short byte strings whose exact data range is known, and compares the found
 * offset, the size and the log lines. The given length is tried right, too small, too large and
 * negative, with the closing keyword present, cut short or absent.
 */
#include "codecs/StreamLocator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(StreamLocator, FindsTheDataWithRightAndWrongLengths)
{
    struct Case
    {
        QByteArray bytes;
        long long length;
        qsizetype location;
        qsizetype size;
        QStringList log;
    };
    const QStringList notFound{"endstream expected but not found"};
    // Offsets count from the buffer start: "stream", two spaces and CR LF take 6 + 2 + 2 bytes, so
    // the data starts at 10. Without a complete "endstream", length 900 yields the 5 bytes up to
    // the buffer's end, while a length of 3 that fits is kept.
    const Case cases[] = {
        {"stream\nABCDE\nendstream", 5, 7, 5, {}},
        {"stream  \r\nABCDE\r\nendstream", 5, 10, 5, {}},
        {"stream\rABCDE endstream", 5, 7, 5, {"CR alone not allowed after 'stream' (3.2.7 in PDFReference 1.4)"}},
        {"streamABCDEendstream", 5, 6, 5, {}},
        {"stream\nABCDE\nendstream", 2, 7, 5, notFound},
        {"stream\r\nABCDE\r\nendstream", 0, 8, 5, notFound},
        {"stream\nABCDE\nendstream", 900, 7, 5, QStringList{"Invalid stream length: 900"} + notFound},
        {"stream\nABCDE\nendstream", -4, 7, 5, QStringList{"Invalid stream length: -4"} + notFound},
        {"stream\nABCDE", 900, 7, 5, QStringList{"Invalid stream length: 900"} + notFound},
        {"stream\nABCDE\nendstrea", 3, 7, 3, notFound},
        {"stream", 10, 6, 0, QStringList{"Invalid stream length: 10"} + notFound},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        const qbpdf::ByteRange range = qbpdf::StreamLocator::locate(c.bytes, 0, c.length);
        EXPECT_EQ(range.location, c.location) << c.bytes.constData();
        EXPECT_EQ(range.length, c.size) << c.bytes.constData();
        EXPECT_EQ(capture.lines(), c.log) << c.bytes.constData();
    }
}

TEST(StreamLocator, KeywordInsideALargerBuffer)
{
    const QByteArray file = "1 0 obj <</Length 99>> stream\nXYZ\nendstream endobj";
    // The start offset is 23 here, and the returned location must count from the start of the
    // whole buffer, as sliced() below uses it directly.
    const qbpdf::ByteRange range = qbpdf::StreamLocator::locate(file, file.indexOf("stream"), 99);
    EXPECT_EQ(file.sliced(range.location, range.length), "XYZ");
}
