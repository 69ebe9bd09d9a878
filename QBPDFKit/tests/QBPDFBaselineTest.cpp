#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "text/AttributedString.h"
#include "text/PageTextRebuild.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype notFound = QBPDFTextBlob::notFound;

qbpdf::TextAttributes kerned(float kern)
{
    qbpdf::TextAttributes attributes;
    attributes.kern = kern;
    return attributes;
}

struct BlobSpec
{
    double x;
    QString text;
    QList<double> advances; // none: the blob is not measured
    qsizetype start;        // first position in the page text
    double y = 100;
    double ascent = 8;
    double descent = -2;
};

std::shared_ptr<QBPDFTextBlob> makeBlob(const BlobSpec &spec, const QBPDFGraphicsState &state = {},
                                        const std::shared_ptr<QBPDFObjectStream> &stream = nullptr,
                                        qbpdf::Range dataRange = {})
{
    const auto blob = QBPDFTextBlob::textBlobAt({spec.x, spec.y}, spec.ascent, spec.descent, state, stream, dataRange,
                                                spec.text);
    double width = 0;
    QByteArray packed;
    for (const double advance : spec.advances) {
        packed.append(reinterpret_cast<const char *>(&advance), sizeof advance);
        width += advance;
    }
    if (!spec.advances.isEmpty())
        blob->setWidthsData(packed);
    blob->setWidth(width);
    blob->setRangeInPageString({spec.start, spec.text.size()});
    return blob;
}

// A line of blobs laid out from their specs; the last blob also holds the line feed.
std::shared_ptr<QBPDFBaseline> makeLine(const QList<BlobSpec> &specs)
{
    QBPDFBaseline::Blobs blobs;
    for (const BlobSpec &spec : specs)
        blobs.append(makeBlob(spec));
    qbpdf::Range last = blobs.last()->rangeInPageString();
    ++last.length;
    blobs.last()->setRangeInPageString(last);
    const qsizetype start = specs.first().start;
    return QBPDFBaseline::baselineWithBlobs(blobs, {start, last.end() - start});
}

// "abcd" at x 0 and "efg" at x 50, every glyph 10 wide: positions 0-3, 4-6, line feed 7.
std::shared_ptr<QBPDFBaseline> twoWordLine()
{
    return makeLine({{0, u"abcd"_s, {10, 10, 10, 10}, 0}, {50, u"efg"_s, {10, 10, 10}, 4}});
}

}

TEST(QBPDFBaselineTest, BlobsDrawnAtOneXAreLaidEndToEnd)
{
    const auto line = makeLine({{40, u"ab"_s, {4, 6}, 0}, {40, u"cde"_s, {4, 4, 4}, 2}, {40, u"fg"_s, {4, 4}, 5}});
    EXPECT_EQ(line->bounds(), QRectF(40, 98, 30, 10));
    EXPECT_EQ(line->blobs()[1]->location().x(), 50);
    EXPECT_EQ(line->blobs()[2]->location().x(), 62);
    // A blob at a new x becomes the anchor that later blobs at its x are laid after.
    const auto mixed = makeLine({{0, u"a"_s, {5}, 0}, {20, u"b"_s, {5}, 1}, {20, u"c"_s, {5}, 2}});
    EXPECT_EQ(mixed->maxX(), 30);
    EXPECT_EQ(mixed->blobs()[1]->location().x(), 20);
    EXPECT_EQ(mixed->blobs()[2]->location().x(), 25);
}

TEST(QBPDFBaselineTest, BoundsDropEmptyBlobsAndCountDescentsBelowTheBaselineOnly)
{
    const auto line = makeLine({{0, u"ab"_s, {5, 5}, 0}, {10, QString(), {}, 2}, {20, u"c"_s, {5}, 2}});
    EXPECT_EQ(line->bounds(), QRectF(0, 98, 25, 10));
    ASSERT_EQ(line->blobs().size(), 2);
    EXPECT_EQ(line->blobs()[1]->string(), u"c"_s);

    // An empty blob that ended the line hands its line feed to the blob before it.
    const auto trailing = makeLine({{0, u"ab"_s, {5, 5}, 0}, {10, QString(), {}, 2}});
    trailing->bounds();
    ASSERT_EQ(trailing->blobs().size(), 1);
    EXPECT_EQ(trailing->blobs()[0]->rangeInPageString(), (qbpdf::Range{0, 3}));
    EXPECT_EQ(trailing->rectForRangeInPageString(trailing->rangeInPageString()), QRectF(0, 98, 10, 10));

    const auto raised = makeLine({{0, u"x"_s, {5}, 0, 100, 6, 1}, {5, u"y"_s, {5}, 1, 100, 9, 0}});
    EXPECT_EQ(raised->bounds(), QRectF(0, 100, 10, 9));
}

TEST(QBPDFBaselineTest, HitTests)
{
    const auto line = twoWordLine();
    EXPECT_TRUE(line->hitTest({0, 98}));
    EXPECT_FALSE(line->hitTest({80, 100}));
    EXPECT_TRUE(line->hitTest({81, 100}, 2));
    EXPECT_FALSE(line->hitTest({10, 110}));
    EXPECT_EQ(line->blobsWithinRects({QRectF(45, 90, 2, 20)}).size(), 0);
    EXPECT_EQ(line->blobsWithinRects({QRectF(35, 90, 20, 20), QRectF(60, 99, 1, 1)}),
              (QBPDFBaseline::Blobs{line->blobs()[0], line->blobs()[1], line->blobs()[1]}));
}

TEST(QBPDFBaselineTest, CharacterPositionsFromAdvances)
{
    const auto line = twoWordLine();
    const struct
    {
        double x;
        qsizetype forPoint, leftOf, rightOf;
    } cases[] = {
        {-5, 0, 0, 0},
        {0, 0, 0, 0}, // the left edge
        {15, 1, 1, 2},
        {20, 1, 1, 2},
        {45, 3, 3, 4}, // in the space between the words
        {55, 4, 3, 5}, // the first glyph of the second word ends right of x
        {200, 6, 6, 7},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.x);
        EXPECT_EQ(line->charPositionForPoint({entry.x, 0}), entry.forPoint);
        EXPECT_EQ(line->charPositionLeftOfX(entry.x), entry.leftOf);
        EXPECT_EQ(line->charPositionRightOfX(entry.x), entry.rightOf);
    }
}

TEST(QBPDFBaselineTest, CharacterRangesWithinRectangles)
{
    const auto line = twoWordLine();
    const struct
    {
        double from, to;
        qbpdf::Range range;
    } cases[] = {
        {15, 25, {2, 1}},          // middle of glyph 1 to middle of glyph 2: glyph 2
        {12, 18, {notFound, 0}},   // within one glyph
        {-10, 100, {0, 7}},
        {52, 200, {5, 2}},
        {42, 48, {notFound, 0}},   // the space between the words
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.from);
        EXPECT_EQ(line->charRangeWithinRect(QRectF(entry.from, 90, entry.to - entry.from, 20)), entry.range);
    }
}

TEST(QBPDFBaselineTest, BlobsAndRectanglesOfRanges)
{
    const auto line = twoWordLine();
    const auto &blobs = line->blobs();
    EXPECT_EQ(line->blobsFromCharPosition(2, 5), (QBPDFBaseline::Blobs{blobs[0], blobs[1]}));
    EXPECT_EQ(line->blobsFromCharPosition(5, 99), (QBPDFBaseline::Blobs{blobs[1]}));
    EXPECT_FALSE(line->blobsFromCharPosition(20, 30));
    EXPECT_TRUE(line->rectForRangeInPageString({3, 0}).isNull());
    EXPECT_EQ(line->rectForRangeInPageString({2, 4}), QRectF(20, 98, 50, 10));
    EXPECT_EQ(line->rectForClearingRange({5, 10}), QRectF(60, 98, 20, 10));
    EXPECT_TRUE(line->rectForClearingRange({30, 2}).isNull());
    EXPECT_TRUE(line->rectForRangeInPageString({notFound, 5}).isNull());
    EXPECT_TRUE(line->rectForClearingRange({notFound, 5}).isNull());
    EXPECT_EQ(line->rectForClearing(), QRectF(0, 98, 80, 10));
}

TEST(QBPDFBaselineTest, ClearingContentLeavesATextMoveOrTakesRewrites)
{
    const QByteArray content = "BT (abc) Tj (def) Tj ET";
    const auto stream = QBPDFObjectStream::streamByDeflatingData(content);
    QBPDFGraphicsState state;
    state.setTfontSize(10);
    const auto first = makeBlob({0, u"abc"_s, {10, 10, 10}, 0}, state, stream, {3, 5});
    const auto second = makeBlob({30, u"def"_s, {10, 10, 10}, 3}, state, stream, {12, 5});
    second->setRangeInPageString({3, 4});
    const auto line = QBPDFBaseline::baselineWithBlobs({first, second}, {0, 7});

    const auto edits = line->contentForClearingRange({0, 3});
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].contentObject, stream);
    EXPECT_EQ(content.mid(edits[0].range.location, edits[0].range.length), "(abc) Tj");
    EXPECT_EQ(edits[0].replacement, QByteArray("[-3000]TJ"));

    const auto whole = line->contentForClearing();
    ASSERT_EQ(whole.size(), 2);
    EXPECT_FALSE(whole[0].replacement);
    EXPECT_EQ(whole[1].replacement, QByteArray("[-6000]TJ"));

    const qbpdf::BlobRewrites rewrites{{quint64(quintptr(second.get())), "(d)Tj(e)Tj(f)Tj"}};
    const auto rewritten = line->contentForClearingRange({0, 7}, &rewrites);
    ASSERT_EQ(rewritten.size(), 2);
    EXPECT_FALSE(rewritten[0].replacement);
    EXPECT_EQ(rewritten[1].replacement, QByteArray("(d)Tj(e)Tj(f)Tj"));

    // A quarter-turned matrix has no a component: the move still is a number.
    QBPDFGraphicsState turned = state;
    turned.setTextMatrix(QTransform(0, 1, -1, 0, 0, 0));
    const auto turnedBlob = makeBlob({0, u"abc"_s, {10, 10, 10}, 0}, turned, stream, {3, 5});
    EXPECT_EQ(QBPDFBaseline({turnedBlob}, {0, 3}).contentForClearing()[0].replacement, QByteArray("[-3000]TJ"));

    // The move takes the cleared glyphs' place at a negative size, under a mirroring matrix and
    // at half width, where the advances on the page are half the text-space widths.
    const auto stateWith = [&](auto change) {
        QBPDFGraphicsState changed = state;
        change(changed);
        return changed;
    };
    const struct
    {
        QBPDFGraphicsState state;
        QByteArray move;
    } moves[] = {
        {stateWith([](auto &s) { s.setTfontSize(-10); }), "[-3000]TJ"},
        {stateWith([](auto &s) { s.setTextMatrix(QTransform(-1, 0, 0, 1, 0, 0)); }), "[-3000]TJ"},
        {stateWith([](auto &s) { s.setCTM(QTransform(-2, 0, 0, -2, 0, 0)); }), "[-1500]TJ"},
        {stateWith([](auto &s) { s.setThorizontalScaling(50); }), "[-6000]TJ"},
    };
    for (const auto &m : moves) {
        const auto moved = makeBlob({0, u"abc"_s, {10, 10, 10}, 0}, m.state, stream, {3, 5});
        EXPECT_EQ(QBPDFBaseline({moved}, {0, 3}).contentForClearing()[0].replacement, m.move) << m.move.toStdString();
    }

    // Moves too large or too fine for six significant digits stay plain decimals: a content
    // stream reads no exponent.
    QBPDFGraphicsState tiny = state;
    tiny.setTfontSize(1.0 / 1024);
    const auto tinyBlob = makeBlob({0, u"abc"_s, {10, 10, 10}, 0}, tiny, stream, {3, 5});
    EXPECT_EQ(QBPDFBaseline({tinyBlob}, {0, 3}).contentForClearing()[0].replacement, QByteArray("[-30720000]TJ"));
    const auto fineBlob = makeBlob({0, u"abc"_s, {0.0000001234, 0, 0}, 0}, state, stream, {3, 5});
    EXPECT_EQ(QBPDFBaseline({fineBlob}, {0, 3}).contentForClearing()[0].replacement, QByteArray("[-0.000012]TJ"));
}

TEST(QBPDFBaselineTest, Gaps)
{
    const auto line = makeLine({{0, u"ab"_s, {5, 5}, 0}, {14, u"c"_s, {6}, 2}, {40, u"d"_s, {5}, 3}});
    EXPECT_EQ(line->findFirstGapOfWidth(3), (QBPDFGap{10, 4}));
    EXPECT_EQ(line->findFirstGapOfWidth(5), (QBPDFGap{20, 20}));
    EXPECT_TRUE(QBPDFIsEmptyGap(line->findFirstGapOfWidth(21)));
    EXPECT_TRUE(QBPDFIsEmptyGap(makeLine({{0, u"ab"_s, {5, 5}, 0}})->findFirstGapOfWidth(0)));
    // The same blobs read upside down, held from the right: the gaps are the same on the page.
    const auto upsideDown = makeLine({{40, u"d"_s, {5}, 0}, {14, u"c"_s, {6}, 1}, {0, u"ab"_s, {5, 5}, 2}});
    for (const auto &blob : upsideDown->blobs()) {
        blob->setRunsLeftward(true);
        blob->setHangsBelow(true);
    }
    EXPECT_EQ(upsideDown->findFirstGapOfWidth(3), (QBPDFGap{10, 4}));
    EXPECT_EQ(upsideDown->findFirstGapOfWidth(5), (QBPDFGap{20, 20}));

    const struct
    {
        QBPDFGap gap;
        double width;
        QBPDFGap result;
    } cases[] = {
        {{100, 50}, 10, {100, 50}}, // the line ends before the gap
        {{-60, 50}, 10, {-60, 50}}, // the line starts after it
        {{15, 30}, 10, {20, 20}},
        {{25, 30}, 10, {25, 30}}, // the line ends at the needed width from the gap's end
        {{25, 25}, 10, {25, 15}},
        {{0, 10}, 30, QBPDFEmptyGap},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.gap.x);
        EXPECT_EQ(line->findGapInGap(entry.gap, entry.width), entry.result);
    }
}

TEST(QBPDFBaselineTest, SplittingAtABlobAndAtX)
{
    auto line = makeLine({{0, u"abcd"_s, {}, 100}, {30, u"efgh"_s, {}, 104}, {60, u"ijklmnopqrst"_s, {}, 108}});
    ASSERT_EQ(line->rangeInPageString(), (qbpdf::Range{100, 21}));
    const auto third = line->blobs()[2];
    const auto tail = line->splitBaselineAtBlob(third);
    ASSERT_TRUE(tail);
    EXPECT_EQ(line->rangeInPageString(), (qbpdf::Range{100, 8}));
    EXPECT_EQ(tail->rangeInPageString(), (qbpdf::Range{108, 13}));
    EXPECT_EQ(tail->blobs(), QBPDFBaseline::Blobs{third});
    EXPECT_TRUE(line->needsNewline());
    EXPECT_FALSE(tail->needsNewline());
    EXPECT_FALSE(line->splitBaselineAtBlob(third));

    EXPECT_FALSE(line->splitBaselineAtXPos(100));
    const auto second = line->splitBaselineAtXPos(30);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->rangeInPageString(), (qbpdf::Range{104, 4}));

    // Every blob reaches x: the line is left empty and answers nothing, without failing.
    const auto all = line->splitBaselineAtXPos(-5);
    ASSERT_TRUE(all);
    EXPECT_TRUE(line->isEmpty());
    EXPECT_EQ(line->rangeInPageString(), (qbpdf::Range{100, 0}));
    EXPECT_TRUE(line->bounds().isNull());
    EXPECT_EQ(line->charPositionForPoint({5, 5}), 0);
    EXPECT_EQ(line->charRangeWithinRect(QRectF(0, 0, 10, 10)).location, notFound);
    EXPECT_FALSE(line->blobsFromCharPosition(100, 100));
    EXPECT_TRUE(line->contentForClearing().isEmpty());
    EXPECT_TRUE(QBPDFIsEmptyGap(line->findFirstGapOfWidth(0)));
    EXPECT_FALSE(line->description().isEmpty());
}

TEST(QBPDFBaselineTest, RebuildingThePageTextAddsSpacesWhereTheyAreRare)
{
    // Old text "ab" "cd" "\n" "ef" "\n": no spaces at all. Blobs 10 wide with 2 characters, so an
    // average advance of 5: a gap of 1 (a fifth) gets a space, a gap of 0.5 (a tenth) none.
    const qbpdf::AttributedString old(u"abcd\nef\n"_s, kerned(1));
    const auto line = makeLine({{0, u"ab"_s, {5, 5}, 0}, {11, u"cd"_s, {5, 5}, 2}, {21.5, u"ef"_s, {5, 5}, 5}});
    line->blobs()[1]->setRangeInPageString({2, 3});
    line->blobs()[2]->setRangeInPageString({5, 3});

    qbpdf::AttributedString rebuilt(u"xy\n"_s);
    qbpdf::PageTextRebuild::appendLine(*line, rebuilt, old);
    EXPECT_EQ(rebuilt.string(), u"xy\nab cd\nef\n"_s);
    EXPECT_EQ(line->rangeInPageString(), (qbpdf::Range{3, 9}));
    EXPECT_EQ(line->blobs()[0]->rangeInPageString(), (qbpdf::Range{3, 3}));
    EXPECT_EQ(line->blobs()[1]->rangeInPageString(), (qbpdf::Range{6, 3}));
    EXPECT_EQ(line->blobs()[2]->rangeInPageString(), (qbpdf::Range{9, 3}));
    EXPECT_EQ(rebuilt.attributesAt(3).kern, 1.0f);
    EXPECT_FALSE(rebuilt.attributesAt(5).kern) << "the added space has no attributes";

    // With spaces common the gaps stay as they are; the first part of a split gets its line
    // feed in place of a trailing space.
    const qbpdf::AttributedString spaced(u"ab cd ef\n"_s);
    auto split = makeLine({{0, u"ab cd "_s, {5, 5, 5, 5, 5, 5}, 0}, {40, u"ef"_s, {5, 5}, 6}});
    const auto tail = split->splitBaselineAtBlob(split->blobs()[1]);
    qbpdf::AttributedString rebuiltSpaced;
    qbpdf::PageTextRebuild::appendLine(*split, rebuiltSpaced, spaced);
    qbpdf::PageTextRebuild::appendLine(*tail, rebuiltSpaced, spaced);
    EXPECT_EQ(rebuiltSpaced.string(), u"ab cd\nef\n"_s);
    EXPECT_EQ(split->rangeInPageString(), (qbpdf::Range{0, 6}));
    EXPECT_EQ(tail->rangeInPageString(), (qbpdf::Range{6, 3}));
    EXPECT_FALSE(split->needsNewline());
}

TEST(QBPDFBaselineTest, AttributedStringRuns)
{
    qbpdf::AttributedString text(u"ab"_s, kerned(2));
    text.append(u"cd"_s, kerned(2));
    text.append(u"e"_s);
    qbpdf::Range run;
    EXPECT_EQ(text.attributesAt(3, &run).kern, 2.0f);
    EXPECT_EQ(run, (qbpdf::Range{0, 4}));
    EXPECT_EQ(text.attributesAt(4, &run), qbpdf::TextAttributes());
    EXPECT_EQ(run, (qbpdf::Range{4, 1}));
    EXPECT_EQ(text.attributesAt(5, &run), qbpdf::TextAttributes());

    const auto middle = text.attributedSubstring({3, 100});
    EXPECT_EQ(middle.string(), u"de"_s);
    EXPECT_EQ(middle.attributesAt(0).kern, 2.0f);
    EXPECT_TRUE(text.attributedSubstring({notFound, 3}).isEmpty());
    text.truncate(2);
    EXPECT_EQ(text, qbpdf::AttributedString(u"ab"_s, kerned(2)));

    // Appending a text to itself.
    text.append(u"c"_s);
    text.append(text, {0, 3});
    EXPECT_EQ(text.string(), u"abcabc"_s);
    EXPECT_EQ(text.attributesAt(4).kern, 2.0f);
    EXPECT_FALSE(text.attributesAt(5).kern);
}
