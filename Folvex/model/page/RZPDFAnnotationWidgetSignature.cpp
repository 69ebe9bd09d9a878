#include "model/page/RZPDFAnnotationWidgetSignature.h"

#include "model/forms/SignatureFieldMarker.h"
#include "model/imprints/ImprintGeometry.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// The sign-here stamp as the engine draws it, made once: its one-page PDF.
std::shared_ptr<QBPDFDocument> signHereStamp()
{
    static const std::shared_ptr<QBPDFDocument> stamp = [] {
        constexpr QBPDFStampType kSignHere = 11;
        const auto annotation = QBPDFAnnotationStamp::annotationWithContents(
            QString(), QRectF(0, 0, SignatureFieldMarker::kStampWidth, SignatureFieldMarker::kStampHeight), kSignHere,
            QString(), nullptr);
        const QByteArray data = annotation ? static_cast<QBPDFAnnotation &>(*annotation).pdfDataForAppearance(QStringLiteral("N")) : QByteArray();
        return data.isEmpty() ? nullptr : QBPDFDocument::initWithData(data);
    }();
    return stamp;
}

} // namespace

RZPDFAnnotationWidgetSignature::RZPDFAnnotationWidgetSignature(
    ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetSignature> &widget,
    const std::shared_ptr<RZImprintPageLink> &page)
    : PageObjectStandIn(kind, widget, page)
{
    // The base published before this class could say what it draws.
    publishSnapshot();
}

void RZPDFAnnotationWidgetSignature::draw(RZImprintDrawing &drawing) const
{
    if (drawNormalAppearance(drawing))
        return;
    const QRectF bounds = geometry().appearanceBox();
    if (bounds.isEmpty())
        return;
    drawing.addPath(SignatureFieldMarker::strokeArea(bounds), SignatureFieldMarker::color(), Qt::NoPen, 1,
                    QPainter::CompositionMode_SourceOver);
    const auto stamp = signHereStamp();
    const auto page = stamp ? stamp->pageAtIndex(0) : nullptr;
    if (!page)
        return;
    // The engine draws the stamp at a size of its own: brought to 110 × 20 first.
    const QRectF box = page->mediaBox();
    if (box.isEmpty())
        return;
    const QTransform toStampSize = QTransform::fromTranslate(-box.x(), -box.y())
                                   * QTransform::fromScale(SignatureFieldMarker::kStampWidth / box.width(),
                                                           SignatureFieldMarker::kStampHeight / box.height());
    drawing.addPDF(stamp, toStampSize * SignatureFieldMarker::stampPlacement(bounds, SignatureFieldMarker::kStampWidth));
}
