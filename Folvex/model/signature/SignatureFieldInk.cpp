/*
 * Puts a one-page PDF onto a signature field as its appearance and makes the change undoable. The
 * data is parsed and checked first, then the present drawing is recorded for undo, and only then
 * is the new one rendered. An undo step does the same in reverse, recording what it is about to
 * replace, so undo and redo can alternate. The field's drawing can also be read back as bytes.
 */
#include "model/signature/SignatureFieldInk.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/SignatureFieldMarker.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/PageObjectStandIn.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Null for an object of another kind, which is how callers recognise a signature field.
std::shared_ptr<QBPDFAnnotationWidgetSignature> engineField(const RZPDFImprint &field)
{
    return std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(field.pdfImprint());
}

// Draws page 1 of `drawing` into the field's rectangle (the engine's drawing space, y down),
// centred and scaled to fit.
void drawCentred(QPainter &painter, const std::shared_ptr<QBPDFDocument> &drawing, const QRectF &field)
{
    const auto page = drawing->pageAtIndex(0);
    const auto imager = RZPDFImager::imagerForDocument(drawing);
    if (!page || !imager)
        return;
    const QSizeF size = page->mediaBox().size();
    const QRectF fitted = SignatureFieldMarker::fittedRect(field, size);
    if (fitted.isEmpty())
        return;
    // One factor serves both axes, since the fitted rectangle keeps the page's proportions. A page
    // 200 wide in a fitted rectangle 100 wide gives 0.5.
    const double k = fitted.width() / size.width();
    // The painter's y runs down and the page's runs up, so the origin goes to the lower left
    // corner and the y scale is negative; without the flip the drawing would stand on its head.
    painter.translate(fitted.left(), fitted.bottom());
    painter.scale(k, -k);
    // Applied to page coordinates first: a media box that does not start at zero would otherwise
    // land beside the field.
    painter.translate(-page->mediaBox().topLeft());
    imager->setTarget(RZPDFImagerTarget::Pdf);
    imager->drawPage(*page, painter);
}

// The field must be a signature field, as the cast result is used unchecked. A null drawing or one
// without pages renders an empty appearance.
void setDrawing(RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &field,
                const std::shared_ptr<QBPDFDocument> &drawing)
{
    const auto engine = engineField(*field);
    const QRectF rect = engine->rect();
    if (drawing && drawing->pageCount() > 0)
        engine->renderSignatureAppearance([&](QPainter &painter) { drawCentred(painter, drawing, rect); });
    else
        engine->renderSignatureAppearance({});
    if (const auto standIn = std::dynamic_pointer_cast<PageObjectStandIn>(field))
        standIn->appearanceChanged();
    else if (const auto page = field->page())
        page->pageChanged();
    document.setDocumentEdited(true);
}

// Records putting `drawing` back, as an undo step whose own undo restores what it replaced.
void registerRestore(const std::shared_ptr<RZPDFDocument> &document, const std::shared_ptr<RZPDFImprint> &field,
                     std::shared_ptr<QBPDFDocument> drawing)
{
    // Weak pointers keep the undo step from holding the document or field alive; once either is
    // gone, the step does nothing. The replaced drawing is held strongly, as it is needed to
    // restore it.
    document->undoManager().registerUndo(
        [weakDocument = std::weak_ptr(document), weakField = std::weak_ptr(field), drawing] {
            const auto owner = weakDocument.lock();
            const auto target = weakField.lock();
            if (!owner || !target)
                return;
            // Must come before setDrawing, while the engine still returns the drawing being
            // replaced.
            registerRestore(owner, target, engineField(*target)->document());
            setDrawing(*owner, target, drawing);
        });
}

} // namespace

// All refusals return before anything is registered, so a failed call leaves no undo step behind.
bool SignatureFieldInk::apply(const std::shared_ptr<RZPDFDocument> &document, const std::shared_ptr<RZPDFImprint> &field,
                              const QByteArray &signaturePdf)
{
    const auto engine = field ? engineField(*field) : nullptr;
    if (!engine || !document)
        return false;
    const auto drawing = signaturePdf.isEmpty() ? nullptr : QBPDFDocument::initWithData(signaturePdf);
    // Data that is no readable page leaves the field as it was rather than emptying it.
    if (!signaturePdf.isEmpty() && (!drawing || drawing->pageCount() == 0))
        return false;
    registerRestore(document, field, engine->document());
    setDrawing(*document, field, drawing);
    document->undoManager().setActionName(u"Signature"_s);
    return true;
}

// A field of another kind, a missing drawing and a drawing without bytes all give empty data.
QByteArray SignatureFieldInk::currentDrawing(const RZPDFImprint &field)
{
    const auto engine = engineField(field);
    const auto drawing = engine ? engine->document() : nullptr;
    const QBPDFSharedBytes bytes = drawing ? drawing->dataRepresentation() : nullptr;
    return bytes ? *bytes : QByteArray();
}
