#include "model/signature/SignatureFieldInk.h"

#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/ImprintKind.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/signature/InkModel.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

namespace {

TEST(SignatureFieldInkTest, ApplyingIsOneUndoStep)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [10 10 110 60] >>"},
        "/AcroForm << /Fields [20 0 R] >>"));
    ASSERT_TRUE(document);
    std::shared_ptr<RZPDFImprint> field;
    for (const auto &imprint : *document->pageAtIndex(0)->imprints()) {
        if (imprint->kind() == ImprintKind::signatureField)
            field = imprint;
    }
    ASSERT_TRUE(field);
    const auto engine = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(field->pdfImprint());
    ASSERT_TRUE(engine);
    EXPECT_TRUE(SignatureFieldInk::currentDrawing(*field).isEmpty());

    InkModel ink({400, 150});
    ink.addPoint(InkModel::Phase::begin, {10, 10});
    ink.addPoint(InkModel::Phase::end, {300, 100});
    ASSERT_TRUE(SignatureFieldInk::apply(document, field, ink.signatureData()));
    EXPECT_FALSE(SignatureFieldInk::currentDrawing(*field).isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    // The drawing fills the field's rectangle: the signature is scaled to fit inside it.
    const auto drawing = QBPDFDocument::initWithData(SignatureFieldInk::currentDrawing(*field));
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->pageAtIndex(0)->mediaBox().size(), QSizeF(100, 50));

    document->undoManager().undo();
    EXPECT_TRUE(SignatureFieldInk::currentDrawing(*field).isEmpty());
    EXPECT_FALSE(document->undoManager().canUndo());
    document->undoManager().redo();
    EXPECT_FALSE(SignatureFieldInk::currentDrawing(*field).isEmpty());
}

} // namespace
