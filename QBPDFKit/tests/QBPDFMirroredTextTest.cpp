#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype notFound = QBPDFTextBlob::notFound;

// "ABCDE" in Helvetica at 20: A, B and E are 13.34 wide, C and D 14.44; 68.9 in all.
constexpr std::array<double, 5> advances{13.34, 13.34, 14.44, 14.44, 13.34};
constexpr double textWidth = 68.9;

// How far the middle of glyph k lies from where the text starts, along the text.
double middleOfGlyph(qsizetype k)
{
    double start = 0;
    for (qsizetype i = 0; i < k; ++i)
        start += advances[i];
    return start + advances[k] / 2;
}

// A document of one page with the content, its page prepared for selection. (A page holds its
// document weakly: tests keep the document.)
std::shared_ptr<QBPDFDocument> preparedDocument(const QByteArray &content)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages({{612, 792, content}}).build());
    document->pages().first()->prepareForSelection();
    return document;
}

}

// Text at a negative size, under a mirroring or turning matrix, runs from its origin to the left
// and/or hangs below its baseline; a point on a glyph finds that glyph all the same.
TEST(QBPDFMirroredTextTest, PointsOnMirroredGlyphsFindThoseGlyphs)
{
    const struct
    {
        const char *content;
        double along; // +1: the text runs rightward from (300, 500), -1: leftward
        double up;    // +1: the glyphs stand on the baseline, -1: they hang below it
    } cases[] = {
        {"BT /F1 20 Tf 300 500 Td (ABCDE) Tj ET", 1, 1},
        {"BT /F1 20 Tf 300 500 Td (AB) Tj (CDE) Tj ET", 1, 1},
        {"BT /F1 -20 Tf 300 500 Td (ABCDE) Tj ET", -1, -1},
        {"BT /F1 -20 Tf 300 500 Td (AB) Tj (CDE) Tj ET", -1, -1},
        {"BT /F1 20 Tf -1 0 0 -1 300 500 Tm (ABCDE) Tj ET", -1, -1},
        {"BT /F1 20 Tf -100 Tz 300 500 Td (ABCDE) Tj ET", -1, 1},
        {"BT /F1 20 Tf 1 0 0 -1 300 500 Tm (ABCDE) Tj ET", 1, -1},
        {"1 0 0 -1 0 792 cm BT /F1 20 Tf 300 292 Td (ABCDE) Tj ET", 1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const auto document = preparedDocument(c.content);
        const auto page = document->pages().first();
        ASSERT_EQ(page->pageString(), u"ABCDE\n"_s);
        for (qsizetype k = 0; k < qsizetype(advances.size()); ++k)
            EXPECT_EQ(page->charPositionForPoint({300 + c.along * middleOfGlyph(k), 500 + c.up * 6}, nullptr), k)
                << "glyph " << k;
        // Beyond the descent on the other side of the baseline, and past the origin, is no text.
        EXPECT_EQ(page->charPositionForPoint({300 + c.along * middleOfGlyph(2), 500 - c.up * 12}, nullptr), notFound);
        EXPECT_EQ(page->charPositionForPoint({300 - c.along * 2, 500 + c.up * 6}, nullptr), notFound);

        ASSERT_EQ(page->baselines().size(), 1);
        const auto line = page->baselines().first();
        const double left = c.along > 0 ? 300 : 300 - textWidth;
        EXPECT_NEAR(line->minX(), left, 0.01);
        EXPECT_NEAR(line->maxX(), left + textWidth, 0.01);
        const QRectF c2 = line->rectForRangeInPageString({2, 1});
        EXPECT_NEAR(c2.x(), c.along > 0 ? 326.68 : 300 - 41.12, 0.01);
        EXPECT_NEAR(c2.width(), 14.44, 0.01);
        // From the middle of B to near the end of D, whichever way they run: "BCD", in order.
        const double from = 300 + c.along * middleOfGlyph(1);
        const double to = 300 + c.along * (middleOfGlyph(3) + advances[3] / 2 - 1);
        const QRectF across(std::min(from, to), 500 + c.up * 5 - 1, std::abs(to - from), 2);
        EXPECT_EQ(page->stringInPageWithinRects({across}), u"BCD"_s);
    }
}

// The content parser does not follow the text position from one text operator to the next: a
// run shown without a move starts at the same origin, and a line lays such runs end to end.
// Mirrored text lies on a band of its own, so it starts where the text before it ended.
TEST(QBPDFMirroredTextTest, MirroredTextShownWithoutAMoveStartsWhereTheTextBeforeItEnded)
{
    const auto document = preparedDocument("BT /F1 20 Tf 100 500 Td (ABCDE) Tj /F1 -20 Tf (ABCDE) Tj ET");
    const auto page = document->pages().first();
    ASSERT_EQ(page->pageString(), u"ABCDE\nABCDE\n"_s);
    const double end = 100 + textWidth;
    EXPECT_EQ(page->charPositionForPoint({100 + middleOfGlyph(2), 506}, nullptr), 2);
    // A quarter em below the baseline is inside the mirrored glyphs, and may be inside the
    // upright text's descent too: the mirrored line is nearer.
    for (const double y : {488.0, 495.0}) {
        for (qsizetype k = 0; k < qsizetype(advances.size()); ++k)
            EXPECT_EQ(page->charPositionForPoint({end - middleOfGlyph(k), y}, nullptr), 6 + k) << "glyph " << k << " at " << y;
    }
    ASSERT_EQ(page->baselines().size(), 2);
    EXPECT_NEAR(page->baselines().last()->minX(), 100, 0.01);
    EXPECT_NEAR(page->baselines().last()->maxX(), end, 0.01);
}
