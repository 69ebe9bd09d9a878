/*
 * Tests correcting text lines on pages built from raw PDF operators. A correction takes whole
 * lines out of the page content and puts one box in their place. The page text, the page's
 * imprints and the undo manager have to agree on this after each step, and a refusal must leave no
 * box and nothing to undo.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/commands/TextCorrection.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <gtest/gtest.h>

namespace {

QString pageText(RZPDFDocument &document)
{
    // Simplified turns line breaks into single spaces, so the expected strings need not know how
    // lines are separated.
    const auto pdfPage = document.pageAtIndex(0)->pdfPage();
    pdfPage->prepareForSelection();
    return pdfPage->pageString().simplified();
}

// Correct Text on characters of two of three lines: both lines leave the content whole and come
// back as one text box over their place, the chosen characters selected in it; undo and redo
// alternate.
TEST(CorrectText, TheLinesOfTheSelectionBecomeOneTextBox)
{
    PdfBuilder pdf = PdfBuilder::withPages(
        {{612, 792, "BT /F1 12 Tf 72 700 Td (First line here) Tj 0 -20 Td (Second line too) Tj "
                    "0 -20 Td (Third stays) Tj ET"}});
    const auto document = ModelFixtures::opened(pdf.build());
    TextCorrection correction(document);
    // "line here" through "Sec".
    ASSERT_EQ(correction.correctLines(0, {6, 13}), std::nullopt);
    EXPECT_EQ(pageText(*document), QStringLiteral("Third stays"));
    const auto box = correction.correctedBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->searchStringRep(), QStringLiteral("First line here\nSecond line too"));
    // The range counts from the start of the box's text: nine characters of "line here", one line
    // break and three of "Sec" make the 13 asked for, starting at 6.
    EXPECT_EQ(correction.correctedRange().location, 6);
    const QRectF bounds = box->geometry().drawnBounds();
    EXPECT_NEAR(bounds.left(), 72, 1);
    // The baselines lie at 700, 680 and 660 and y grows upward, so top() is the lower edge: the
    // box must stay above the third line.
    EXPECT_GT(bounds.top(), 670);
    EXPECT_LT(bounds.bottom(), 720);
    EXPECT_TRUE(document->pageAtIndex(0)->imprints()->contains(box));

    qbpdf::UndoManager &undo = document->undoManager();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Correct Text"));
    undo.undo();
    EXPECT_EQ(pageText(*document), QStringLiteral("First line here Second line too Third stays"));
    EXPECT_FALSE(document->pageAtIndex(0)->imprints()->contains(box));
    undo.redo();
    EXPECT_EQ(pageText(*document), QStringLiteral("Third stays"));
    EXPECT_TRUE(document->pageAtIndex(0)->imprints()->contains(box));
}

TEST(CorrectText, APageWithoutTextOrAMissingPageIsRefused)
{
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, "0 0 0 rg 72 72 200 100 re f"}}).build());
    TextCorrection correction(document);
    // An empty optional means success, so any value here is a refusal; the document has one page,
    // which makes index 4 missing.
    EXPECT_NE(correction.correctLines(0, {0, 3}), std::nullopt);
    EXPECT_NE(correction.correctLines(4, {0, 3}), std::nullopt);
    EXPECT_EQ(correction.correctedBox(), nullptr);
    EXPECT_FALSE(document->undoManager().canUndo());
}

} // namespace
