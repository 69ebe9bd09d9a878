#include <QBPDFKit/text/QBPDFBaseline.h>
#include "text/PageTextBuilder.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

using Blobs = qbpdf::PageTextBuilder::Blobs;

// A blob with the band [y - 2, y + 8] shown at content offset `offset`.
std::shared_ptr<QBPDFTextBlob> blob(double x, double y, const QString &text, qsizetype offset = 0)
{
    return QBPDFTextBlob::textBlobAt({x, y}, 8, -2, {}, nullptr, {offset, 0}, text);
}

qbpdf::TextAttributes noAttributes(const QBPDFTextBlob &)
{
    return {};
}

// The model's invariants: one line feed ends each line, lines and blob ranges tile the text.
void expectTiledModel(const Blobs &blobs, const qbpdf::PageTextBuilder::Lines &lines)
{
    const QString text = lines.pageText->string();
    qsizetype position = 0;
    qsizetype blobIndex = 0;
    for (const auto &baseline : lines.baselines) {
        const qbpdf::Range range = baseline->rangeInPageString();
        EXPECT_EQ(range.location, position);
        ASSERT_GT(range.length, 0);
        EXPECT_EQ(text.indexOf(u'\n', range.location), range.end() - 1);
        for (const auto &lineBlob : baseline->blobs()) {
            ASSERT_EQ(lineBlob, blobs[blobIndex++]);
            EXPECT_EQ(lineBlob->rangeInPageString().location, position);
            position = lineBlob->rangeInPageString().end();
        }
        EXPECT_EQ(position, range.end());
    }
    EXPECT_EQ(position, text.size());
    EXPECT_EQ(blobIndex, blobs.size());
}

} // namespace

TEST(PageTextBuilderTest, NoBlobsMakeNoText)
{
    const auto lines = qbpdf::PageTextBuilder::buildLines({}, noAttributes);
    EXPECT_TRUE(lines.pageText->isEmpty());
    EXPECT_TRUE(lines.baselines.isEmpty());
}

TEST(PageTextBuilderTest, LinesGoOnWhileNeighboursShareALine)
{
    // Bands [98, 108], [103, 113] (half overlap with the first) and [108, 118] (on the second's
    // line, not the first's): one line. Then a line of its own, a blob without text inside a
    // line and one ending a line.
    const Blobs blobs{blob(0, 100, u"ab"_s),       blob(10, 105, u"c"_s),       blob(20, 110, u"de"_s),
                      blob(0, 50, u"fg"_s),        blob(0, 30, QString()),      blob(10, 30, u"h"_s),
                      blob(0, 10, u"i"_s),         blob(5, 10, u""_s)};
    const auto lines = qbpdf::PageTextBuilder::buildLines(blobs, noAttributes);
    EXPECT_EQ(lines.pageText->string(), u"abcde\nfg\nh\ni\n"_s);
    ASSERT_EQ(lines.baselines.size(), 4);
    EXPECT_EQ(lines.baselines[0]->blobs(), Blobs(blobs.begin(), blobs.begin() + 3));
    EXPECT_EQ(lines.baselines[0]->rangeInPageString(), (qbpdf::Range{0, 6}));
    EXPECT_EQ(blobs[1]->rangeInPageString(), (qbpdf::Range{2, 1}));
    EXPECT_EQ(blobs[2]->rangeInPageString(), (qbpdf::Range{3, 3}));
    EXPECT_EQ(blobs[4]->rangeInPageString(), (qbpdf::Range{9, 0}));
    EXPECT_EQ(blobs[7]->rangeInPageString(), (qbpdf::Range{12, 1})) << "the empty last blob holds the line feed";
    expectTiledModel(blobs, lines);
}

TEST(PageTextBuilderTest, BlobTextTakesItsAttributesAndLineFeedsNone)
{
    const Blobs blobs{blob(0, 100, u"ab"_s), blob(10, 100, u"c"_s)};
    QList<QString> asked;
    const auto lines = qbpdf::PageTextBuilder::buildLines(blobs, [&](const QBPDFTextBlob &shown) {
        asked.append(shown.string());
        qbpdf::TextAttributes attributes;
        attributes.kern = float(shown.string().size());
        return attributes;
    });
    EXPECT_EQ(asked, (QList<QString>{u"ab"_s, u"c"_s}));
    EXPECT_EQ(lines.pageText->attributesAt(1).kern, 2.0f);
    EXPECT_EQ(lines.pageText->attributesAt(2).kern, 1.0f);
    EXPECT_EQ(lines.pageText->attributesAt(3), qbpdf::TextAttributes());
}

TEST(PageTextBuilderTest, ReadingOrderSortIsStableAndTotal)
{
    // Lines from the top, left to right, content order at one place.
    Blobs blobs{blob(50, 100, u"b"_s, 1), blob(0, 300, u"x"_s, 2), blob(50, 100, u"a"_s, 0), blob(0, 101, u"c"_s, 3)};
    qbpdf::PageTextBuilder::sortIntoReadingOrder(blobs);
    QString order;
    for (const auto &sorted : std::as_const(blobs))
        order += sorted->string();
    EXPECT_EQ(order, u"xcab"_s);

    // Blobs of every height on lines that chain into each other: the blob order is not a
    // strict weak order here, and the sort must still keep every blob exactly once.
    QRandomGenerator random(7);
    Blobs mixed;
    for (int i = 0; i < 20000; ++i) {
        const double height = random.bounded(20.0);
        mixed.append(QBPDFTextBlob::textBlobAt({random.bounded(500.0), random.bounded(800.0)}, height, 0, {}, nullptr,
                                               {i, 0}, u"w"_s));
    }
    Blobs sorted = mixed;
    qbpdf::PageTextBuilder::sortIntoReadingOrder(sorted);
    auto byAddress = [](Blobs list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(byAddress(sorted), byAddress(mixed));
    expectTiledModel(sorted, qbpdf::PageTextBuilder::buildLines(sorted, noAttributes));
}
