#include "model/page/RZPDFAnnotationWidgetSignature.h"

#include "model/forms/SignatureFieldMarker.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace {

// A sign-here stamp as the engine draws it, each kind made once: its one-page PDF.
std::shared_ptr<QBPDFDocument> renderedStamp(int type)
{
    const auto annotation = QBPDFAnnotationStamp::annotationWithContents(
        QString(), QRectF(0, 0, SignatureFieldMarker::kStampWidth, SignatureFieldMarker::kStampHeight), QBPDFStampType(type),
        QString(), nullptr);
    const QByteArray data = annotation ? static_cast<QBPDFAnnotation &>(*annotation).pdfDataForAppearance(QStringLiteral("N")) : QByteArray();
    return data.isEmpty() ? nullptr : QBPDFDocument::initWithData(data);
}

// Each kind is made the first time it is shown: a page of signed fields does not wait for the others.
std::shared_ptr<QBPDFDocument> stampDocument(SignatureFieldMarker::Stamp stamp)
{
    using SignatureFieldMarker::Stamp;
    switch (stamp) {
    case Stamp::signHere: {
        static const std::shared_ptr<QBPDFDocument> signHere = renderedStamp(SignatureFieldMarker::stampType(stamp));
        return signHere;
    }
    case Stamp::accepted: {
        static const std::shared_ptr<QBPDFDocument> accepted = renderedStamp(SignatureFieldMarker::stampType(stamp));
        return accepted;
    }
    case Stamp::rejected: {
        static const std::shared_ptr<QBPDFDocument> rejected = renderedStamp(SignatureFieldMarker::stampType(stamp));
        return rejected;
    }
    case Stamp::none:
        break;
    }
    return nullptr;
}

} // namespace

RZPDFAnnotationWidgetSignature::RZPDFAnnotationWidgetSignature(
    ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetSignature> &widget,
    const std::shared_ptr<RZImprintPageLink> &page)
    : PageObjectStandIn(kind, widget, page, Publishing::byDerivedClass)
{
    // What it draws (its appearance, or the marker and the stamp of its state) is published anew
    // whenever it changes, so a bitmap of it may be kept and made off the main thread: a page of
    // signed fields without appearances does not draw their stamps on the main thread at each paint.
    capabilitiesToFill().canBeCachedForScreen = true;
    // Drawn here, as this class draws it.
    publishSnapshot();
}

void RZPDFAnnotationWidgetSignature::draw(RZImprintDrawing &drawing) const
{
    if (drawNormalAppearance(drawing))
        return;
    const QRectF bounds = geometry().appearanceBox();
    if (bounds.isEmpty())
        return;
    const SignatureFieldMarker::Stamp shown = stamp();
    if (SignatureFieldMarker::showsMarker(shown))
        drawing.addPath(SignatureFieldMarker::strokeArea(bounds), SignatureFieldMarker::color(), Qt::NoPen, 1,
                        QPainter::CompositionMode_SourceOver);
    const auto stampPdf = stampDocument(shown);
    const auto page = stampPdf ? stampPdf->pageAtIndex(0) : nullptr;
    if (!page)
        return;
    // The engine draws the stamp at a size of its own: brought to 110 × 20 first.
    const QRectF box = page->mediaBox();
    if (box.isEmpty())
        return;
    const QTransform toStampSize = QTransform::fromTranslate(-box.x(), -box.y())
                                   * QTransform::fromScale(SignatureFieldMarker::kStampWidth / box.width(),
                                                           SignatureFieldMarker::kStampHeight / box.height());
    drawing.addPDF(stampPdf, toStampSize * SignatureFieldMarker::stampPlacement(bounds, SignatureFieldMarker::kStampWidth));
}

SignatureFieldMarker::Stamp RZPDFAnnotationWidgetSignature::stamp() const
{
    const std::optional<quint32> signature = signatureObject();
    const auto onPage = page();
    return SignatureFieldMarker::stamp(signature.has_value(),
                                       signature && onPage ? onPage->signatureValidity(*signature) : std::nullopt);
}

std::optional<quint32> RZPDFAnnotationWidgetSignature::signatureObject() const
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(pdfImprint());
    if (!widget)
        return std::nullopt;
    // The value is the widget's own, else its field's.
    for (const auto &dictionary : {widget->annotDict(), widget->fieldDictionary()}) {
        const auto value = dictionary ? dictionary->object(QStringLiteral("V")) : nullptr;
        if (value && value->resolvedDictionary())
            return value->objectNumber();
    }
    return std::nullopt;
}
