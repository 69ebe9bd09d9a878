/*
 * Applies drawn ink to a signature field of an opened document and checks the drawing the field
 * then holds. The ink goes from the pad model as PDF data into the field, and is read back from
 * there as a one-page drawing. That page is rendered to measure where the ink landed, and the undo
 * manager must take the whole change back and restore it.
 */
#include "model/signature/SignatureFieldInk.h"

#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/ImprintKind.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/signature/InkModel.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
using namespace Qt::StringLiterals;

namespace {

// Where a drawing's page has ink, in points from its top left.
QRectF inkBounds(const std::shared_ptr<QBPDFDocument> &drawing)
{
    const auto page = drawing->pageAtIndex(0);
    const QSizeF size = page->mediaBox().size();
    QImage image((size * 4).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Renders 4 pixels to a point and turns PDF's upward y axis into the image's downward one: on
    // a page 50 high, y 50 lands in row 0 and y 0 at row 200.
    painter.scale(4, -4);
    painter.translate(0, -size.height());
    RZPDFImager::imagerForDocument(drawing)->drawPage(*page, painter);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return QRectF(ink.x() / 4.0, ink.y() / 4.0, ink.width() / 4.0, ink.height() / 4.0);
}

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

    // The points span 290 by 90, which is flatter than the field's 100 by 50, so the width sets
    // the scale and height is left over. Equal margins left and right, and above and below, show
    // that the ink is centred, and a width above 95 that it is scaled up to the sides.
    const QRectF inked = inkBounds(drawing);
    EXPECT_NEAR(inked.left(), 100 - inked.right(), 2);
    EXPECT_NEAR(inked.top(), 50 - inked.bottom(), 2);
    EXPECT_GT(inked.width(), 95);
    // A single undo must empty the field and leave nothing more to undo; a second step here would
    // mean that applying was recorded in parts.
    document->undoManager().undo();
    EXPECT_TRUE(SignatureFieldInk::currentDrawing(*field).isEmpty());
    EXPECT_FALSE(document->undoManager().canUndo());
    document->undoManager().redo();
    EXPECT_FALSE(SignatureFieldInk::currentDrawing(*field).isEmpty());
}

} // namespace
