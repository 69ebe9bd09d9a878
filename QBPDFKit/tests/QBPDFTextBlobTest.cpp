#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A blob at (x, y) with the given band; its stream is the content when one is given.
std::shared_ptr<QBPDFTextBlob> blobAt(double x, double y, double ascent = 8, double descent = -2,
                                      const QString &text = u"abc"_s, qbpdf::Range dataRange = {0, 0},
                                      const QByteArray &content = {})
{
    const auto stream = content.isNull() ? nullptr : QBPDFObjectStream::streamByDeflatingData(content);
    return QBPDFTextBlob::textBlobAt({x, y}, ascent, descent, {}, stream, dataRange, text);
}

QByteArray widths(std::initializer_list<double> values)
{
    QByteArray packed;
    for (const double value : values)
        packed.append(reinterpret_cast<const char *>(&value), sizeof value);
    return packed;
}

}

TEST(QBPDFTextBlobTest, ReadingOrderAndLines)
{
    const auto lower = blobAt(0, 100);
    const auto higherRight = blobAt(500, 200);
    EXPECT_EQ(higherRight->compare(*lower), -1);
    EXPECT_EQ(lower->compare(*higherRight), 1);

    // Bands [98, 108] and [103, 113] overlap by exactly half: same line, ordered by x.
    const auto halfway = blobAt(10, 105);
    EXPECT_TRUE(lower->onSameLineAs(*halfway));
    EXPECT_EQ(lower->compare(*halfway), -1);
    EXPECT_FALSE(lower->onSameLineAs(*blobAt(0, 105.1)));

    // A blob of height 0 is on a line only when its baseline lies within the other's band
    // (here [98, 108]) or on the same baseline; on a line it orders by x, then content offset.
    const auto flat = blobAt(0, 400, 0, 0);
    EXPECT_FALSE(flat->onSameLineAs(*lower));
    EXPECT_FALSE(lower->onSameLineAs(*flat));
    EXPECT_EQ(flat->compare(*lower), -1);
    const auto flatWithin = blobAt(0, 104, 0, 0);
    EXPECT_TRUE(flatWithin->onSameLineAs(*lower));
    EXPECT_TRUE(lower->onSameLineAs(*flatWithin));
    EXPECT_EQ(flatWithin->compare(*lower), 0);
    EXPECT_TRUE(flat->onSameLineAs(*blobAt(50, 400, 0, 0)));
    EXPECT_FALSE(flat->onSameLineAs(*blobAt(50, 400.5, 0, 0)));
    const auto later = blobAt(0, 100, 8, -2, u"abc"_s, {20, 3});
    EXPECT_EQ(lower->compare(*later), -1);
    EXPECT_EQ(later->compare(*lower), 1);
}

TEST(QBPDFTextBlobTest, RectanglesOfPageTextRanges)
{
    const auto blob = blobAt(100, 50);
    EXPECT_EQ(blob->rectForRangeInPageString({0, 5}), QRectF(100, 48, 0, 10));
    blob->setWidthsData(widths({5, 6, 7}));
    blob->setRangeInPageString({10, 3});
    const struct
    {
        qbpdf::Range range;
        QRectF rect;
    } cases[] = {
        {{10, 3}, QRectF(100, 48, 18, 10)},
        {{11, 1}, QRectF(105, 48, 6, 10)},
        {{0, 4}, QRectF(100, 48, 0, 10)},   // ends before the blob
        {{12, 0}, QRectF(111, 48, 0, 10)},  // empty
        {{13, 2}, QRectF(118, 48, 0, 10)},  // starts after the last width
        {{40, 2}, QRectF(118, 48, 0, 10)},
        {{5, 100}, QRectF(100, 48, 18, 10)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.range.location);
        EXPECT_EQ(blob->rectForRangeInPageString(entry.range), entry.rect);
    }
}

TEST(QBPDFTextBlobTest, TextWithinRectangles)
{
    const auto blob = blobAt(100, 50, 8, -2, u"abcd"_s);
    EXPECT_EQ(blob->substringWithinRects({QRectF(0, 0, 1000, 1000)}), QString());
    blob->setWidthsData(widths({10, 10, 10, 10, 10}));
    // The band is [48, 58]; 2.75 of tolerance at both ends.
    EXPECT_EQ(blob->substringWithinRects({QRectF(110, 45.25, 10, 15.5)}), u"b"_s);
    EXPECT_EQ(blob->substringWithinRects({QRectF(110, 45.2, 10, 12)}), QString());
    EXPECT_EQ(blob->substringWithinRects({QRectF(110, 49, 10, 11.8)}), QString());
    EXPECT_EQ(blob->substringWithinRects({QRectF(110, 40, 10, 30)}), QString());
    // Right edge exactly at the left edge is passed over; 2.75 beyond the right edge is taken.
    EXPECT_EQ(blob->substringWithinRects({QRectF(120, 50, 17.25, 5)}), u"cd"_s);
    // A character the rectangle reaches into counts at either end.
    EXPECT_EQ(blob->substringWithinRects({QRectF(109, 50, 12, 5)}), u"abc"_s);
    // More widths than characters read as spaces.
    EXPECT_EQ(blob->substringWithinRects({QRectF(130, 50, 20, 5)}), u"d "_s);
}

TEST(QBPDFTextBlobTest, ByteOrderMarksAreRemoved)
{
    EXPECT_EQ(blobAt(0, 0, 1, 0, QString(QChar(0xFFFE)) + QChar(0x4100) + QChar(0x4200))->string(), u"AB"_s);
    EXPECT_EQ(blobAt(0, 0, 1, 0, QString(QChar(0xFEFF)) + u"AB"_s)->string(), u"AB"_s);
    EXPECT_EQ(blobAt(0, 0, 1, 0, QString())->string(), QString());
}

TEST(QBPDFTextBlobTest, OperandBytesAndClearing)
{
    const QByteArray content = "BT [(Hello) -500 (World)]\nTJ ET";
    const auto blob = blobAt(0, 0, 8, -2, u"Hello World"_s, {3, 22}, content);
    EXPECT_EQ(blob->blobStream(), "[(Hello) -500 (World)]");
    EXPECT_EQ(blob->dataForStream(), blob->blobStream());
    const auto clearing = blob->contentForClearing();
    ASSERT_TRUE(clearing);
    EXPECT_EQ(clearing->contentObject, blob->contentObject());
    EXPECT_EQ(content.mid(clearing->range.location, clearing->range.length), "[(Hello) -500 (World)]\nTJ");

    EXPECT_FALSE(blobAt(0, 0, 8, -2, u"\n"_s, {3, 22}, content)->contentForClearing());
    const QByteArray quoted = "(a) '";
    EXPECT_EQ(QBPDFTextBlob::clearContentFrom(quoted, {0, 3}, {0, 1}), (qbpdf::Range{0, 5}));
    // No operator after the operands, and the scan never reads past the end.
    EXPECT_EQ(QBPDFTextBlob::clearContentFrom("(a) T", {0, 3}, {0, 1}), (qbpdf::Range{0, 3}));
    EXPECT_EQ(QBPDFTextBlob::clearContentFrom("(a)", {0, 3}, {0, 0}).location, QBPDFTextBlob::notFound);
}

TEST(QBPDFTextBlobTest, TransformsKeepTheirShapeUnderRotation)
{
    const auto blob = blobAt(10, 20);
    blob->setWidth(30);
    blob->applyTransform(QTransform(0, 1, -1, 0, 0, 0));
    EXPECT_EQ(blob->location(), QPointF(-20, 10));
    EXPECT_EQ(blob->ascent(), 8);
    EXPECT_EQ(blob->descent(), -2);
    EXPECT_EQ(blob->width(), 30);
    blob->applyTransform(QTransform::fromScale(2, 3));
    EXPECT_EQ(blob->ascent(), 24);
    EXPECT_EQ(blob->width(), 60);
}
