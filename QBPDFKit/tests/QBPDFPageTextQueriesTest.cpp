#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/ParseSupport.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype notFound = QBPDFTextBlob::notFound;

QByteArray advances(qsizetype count, double advance)
{
    QByteArray packed;
    for (qsizetype k = 0; k < count; ++k)
        packed.append(reinterpret_cast<const char *>(&advance), sizeof advance);
    return packed;
}

// A measured blob on the baseline y from x, each character 6 wide, 10 up and 2 down.
std::shared_ptr<QBPDFTextBlob> measuredBlob(double x, double y, const QString &text, qbpdf::Range range)
{
    const auto blob = QBPDFTextBlob::textBlobAt({x, y}, 10, -2, {}, nullptr, {0, 0}, text);
    blob->setWidthsData(advances(text.size(), 6));
    blob->setWidth(6.0 * double(text.size()));
    blob->setRangeInPageString(range);
    return blob;
}

// A page prepared as selection leaves it: "Hello\n" on y 700 and "World\n" on y 650, both from
// x 100 to 130; line bands 698-710 and 648-660.
class QBPDFPageTextQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = QBPDFPage::pageWithDocument(nullptr, 0, std::static_pointer_cast<QBPDFObjectDictionary>(
            parseText(sharedBytes("<< /MediaBox [0 0 612 792] >>"), QBPDFParseOptionInline, 0, nullptr)));
        hello = QBPDFBaseline::baselineWithBlobs({measuredBlob(100, 700, u"Hello"_s, {0, 6})}, {0, 6});
        world = QBPDFBaseline::baselineWithBlobs({measuredBlob(100, 650, u"World"_s, {6, 6})}, {6, 6});
        page->setPageBaselines({hello, world});
        page->setPreparedForSelection(true);
    }

    std::shared_ptr<QBPDFPage> page;
    std::shared_ptr<QBPDFBaseline> hello;
    std::shared_ptr<QBPDFBaseline> world;
};

} // namespace

TEST_F(QBPDFPageTextQueriesTest, PointsOnALineGiveTheGlyphUnderThem)
{
    std::shared_ptr<QBPDFBaseline> line;
    EXPECT_EQ(page->charPositionForPoint({115, 704}, &line), 2);
    EXPECT_EQ(line, hello);
    EXPECT_EQ(page->charPositionForPoint({101, 652}, &line), 6);
    EXPECT_EQ(line, world);
    // Exactly on a line's left edge no blob starts left of the point.
    EXPECT_EQ(page->charPositionForPoint({100, 652}, &line), 0);

    // Between the lines nothing is hit and the out argument stays as it was.
    EXPECT_EQ(page->charPositionForPoint({115, 680}, &line), notFound);
    EXPECT_EQ(line, world);
    // A tolerance reaches a point just above the line.
    EXPECT_EQ(page->charPositionForPoint({115, 712}, &line), notFound);
    EXPECT_EQ(page->charPositionForPoint({115, 712}, &line, 3.0f), 2);
    EXPECT_EQ(line, hello);
}

TEST_F(QBPDFPageTextQueriesTest, ClosestPositionsFallOnTheNearestLine)
{
    const struct
    {
        QPointF point;
        qsizetype position;
    } cases[] = {
        {{115, 704}, 2},  // on a line: the glyph under the point
        {{115, 690}, 5},  // below the first line, nearer to it: its line feed
        {{200, 704}, 5},  // right of a line's end, within its height: its line feed
        {{50, 704}, 0},   // left of a line: its first character
        {{115, 655}, 11}, // below the top of the last line and not left of it: the end of the text
        {{115, 600}, 11},
        {{50, 600}, 6},   // left of and below the last line: its first character
    };
    for (const auto &c : cases)
        EXPECT_EQ(page->closestCharPositionForPoint(c.point), c.position) << c.point.x() << ", " << c.point.y();
}

TEST_F(QBPDFPageTextQueriesTest, APageWithoutLinesFindsNoCharacter)
{
    page->setPageBaselines({});
    EXPECT_EQ(page->closestCharPositionForPoint({300, 400}), 0);
    EXPECT_EQ(page->charPositionForPoint({300, 400}, nullptr), notFound);
    EXPECT_TRUE(page->baselinesWithinRects({{0, 0, 612, 792}}).isEmpty());
    EXPECT_EQ(page->stringInPageWithinRects({{0, 0, 612, 792}}), QString());
}

TEST_F(QBPDFPageTextQueriesTest, LinesWithinRectanglesAndCharacterRanges)
{
    using Lines = QList<std::shared_ptr<QBPDFBaseline>>;
    // Each line once, in the order the rectangles find them; touching edges meet.
    EXPECT_EQ(page->baselinesWithinRects({{90, 640, 10, 10}, {0, 0, 612, 792}}), (Lines{world, hello}));
    EXPECT_EQ(page->baselinesWithinRects({{130, 710, 5, 5}}), (Lines{hello}));
    EXPECT_TRUE(page->baselinesWithinRects({{0, 670, 612, 20}}).isEmpty());

    EXPECT_EQ(page->baselinesFromCharPosition(2, 8), (Lines{hello, world}));
    EXPECT_EQ(page->baselinesFromCharPosition(8, 2), (Lines{hello, world}));
    EXPECT_EQ(page->baselinesFromCharPosition(7, 11), (Lines{world}));
    EXPECT_EQ(page->baselinesFromCharPosition(2, 12), std::nullopt);
    EXPECT_EQ(page->baselinesFromCharPosition(notFound, notFound), std::nullopt);
}

TEST_F(QBPDFPageTextQueriesTest, BoundsOfLines)
{
    EXPECT_EQ(QBPDFPage::boundsForBaselines({hello, world}), QRectF(100, 648, 30, 62));
    EXPECT_EQ(QBPDFPage::boundsForBaselines({hello, world}, {0, 0, 115, 700}), QRectF(100, 648, 15, 52));
    EXPECT_TRUE(std::isinf(QBPDFPage::boundsForBaselines({}).x()));
    EXPECT_TRUE(std::isinf(QBPDFPage::boundsForBaselines({hello}, {0, 0, 10, 10}).x()));
}

TEST_F(QBPDFPageTextQueriesTest, TextWithinRectanglesIsTrimmed)
{
    // The first three glyphs of each line (2.75 units of tolerance at the right edge), each
    // rectangle within a line's band; the lines stay apart.
    EXPECT_EQ(page->stringInPageWithinRects({{100, 698, 16, 12}, {100, 648, 16, 12}}), u"Hel\nWor"_s);
    const auto padded = QBPDFBaseline::baselineWithBlobs({measuredBlob(100, 600, u"  ab  "_s, {12, 7})}, {12, 7});
    page->setPageBaselines({padded});
    EXPECT_EQ(page->stringInPageWithinRects({{90, 598, 100, 12}}), u"ab"_s);
}

TEST_F(QBPDFPageTextQueriesTest, DetectedLinksAnswerForTheirCharactersAndTheOneAfter)
{
    using Kind = qbpdf::DetectedLink::Kind;
    const QUrl site(u"https://example.org/"_s);
    page->setClickableURLs({{Kind::Link, {0, 5}, site, {}},
                            {Kind::PhoneNumber, {6, 4}, {}, u"5551234"_s},
                            {Kind::PhoneNumber, {20, 8}, {}, u"tel:5550000"_s},
                            {Kind::Link, {24, 2}, QUrl(u"https://example.com/"_s), {}}});
    const struct
    {
        qsizetype position;
        QUrl url;
    } cases[] = {
        {0, site},
        {5, site}, // just after the link's last character
        {6, QUrl(u"tel:5551234"_s)},
        {10, QUrl(u"tel:5551234"_s)},
        {11, QUrl()},
        {21, QUrl(u"tel:5550000"_s)}, // already a tel: address
        {25, QUrl(u"https://example.com/"_s)}, // the later of two overlapping entries
    };
    for (const auto &c : cases)
        EXPECT_EQ(page->clickableURLForCharPosition(c.position), c.url) << c.position;
}
