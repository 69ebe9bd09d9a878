/*
 * Follows one signature field through its three states and checks what it draws in each: the
 * marker while empty, the ink alone once applied, and the marker again after undo. The field is
 * found among the page's imprints by its type and drawn into a new recording each time. The
 * recorded steps are told apart by brush colour, so ink in the marker's own colour could not be
 * recognised.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/SignatureFieldMarker.h"
#include "model/page/RZPDFAnnotationWidgetSignature.h"
#include "model/page/RZPDFPage.h"
#include "model/signature/SignatureFieldInk.h"

#include <gtest/gtest.h>

// An empty signature field shows its marker on the page; once ink is in it, only the ink.
TEST(RZPDFAnnotationWidgetSignature, AnEmptyFieldDrawsItsMarkerAndInkReplacesIt)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{"/FT /Sig /T (Signature1)"}}));
    std::shared_ptr<RZPDFAnnotationWidgetSignature> field;
    // The page's imprints have a general type, so the signature field is picked out by a cast that
    // gives null for others.
    for (const auto &imprint : *document->pageAtIndex(0)->imprints()) {
        if (auto signature = std::dynamic_pointer_cast<RZPDFAnnotationWidgetSignature>(imprint))
            field = signature;
    }
    ASSERT_TRUE(field);

    RZImprintDrawing empty;
    field->draw(empty);
    ASSERT_FALSE(empty.isEmpty());
    const RZImprintDrawing::Step &marker = empty.steps.first();
    EXPECT_EQ(marker.brush.color(), SignatureFieldMarker::color());
    // The 80 × 20 field at (10, 10): brackets, inside it.
    const QRectF drawn = marker.path.boundingRect();
    EXPECT_NEAR(drawn.left(), 10, 0.01);
    EXPECT_NEAR(drawn.right(), 90, 0.01);
    EXPECT_NEAR(drawn.top(), 10, 0.01);
    EXPECT_NEAR(drawn.bottom(), 30, 0.01);
    // The middle of the lower side is open: on a field 80 wide the arms are 16 long and end at 26
    // and 74.
    EXPECT_FALSE(marker.path.contains(QPointF(50, 10.5)));

    // Data that is no PDF leaves the field empty, with nothing to undo.
    EXPECT_FALSE(SignatureFieldInk::apply(document, field, "not a pdf"));
    EXPECT_FALSE(document->undoManager().canUndo());
    // Ink goes in through the document's undo manager, which is why one undo is enough below.
    ASSERT_TRUE(SignatureFieldInk::apply(document, field, PdfBuilder::withPages(1).build()));
    RZImprintDrawing inked;
    field->draw(inked);
    ASSERT_FALSE(inked.isEmpty());
    // No step may keep the marker's colour, not just the first, since the marker could also be
    // drawn under or over the ink.
    EXPECT_TRUE(std::all_of(inked.steps.cbegin(), inked.steps.cend(),
                            [](const auto &step) { return step.brush.color() != SignatureFieldMarker::color(); }));
    document->undoManager().undo();
    RZImprintDrawing undone;
    field->draw(undone);
    EXPECT_EQ(undone.steps.first().brush.color(), SignatureFieldMarker::color());
}
