/*
 * Rebuilds a finished freehand stroke as a stamp annotation. The annotation is created around the
 * stroke's bounds, then marked and given its blend entries, then its appearance is written from
 * the stroke's paths as PDF operators, and the result is returned wrapped as a page object.
 */
#include "model/view/editing/CreationRules.h"

#include "model/imprints/RZOnePagePDF.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/imprints/RZPDFStrokeRenderer.h"
#include "model/page/PageObjectStandIn.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QTransform>

namespace CreationRules {

namespace {

constexpr double kHighlightOpacity = 0.5;
constexpr float kHighlightWidth = 8;

} // namespace

std::shared_ptr<RZPDFImprint> highlightStamp(RZPDFImprint &stroke, const std::shared_ptr<RZPDFPage> &page,
                                             const QBPDFColor &color)
{
    auto *path = dynamic_cast<RZPDFStrokeImprint *>(&stroke);
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    if (!path || !pdfPage)
        return nullptr;
    const QList<RZBezierPath> paths = path->renderedPaths();
    const float width = kHighlightWidth;
    // Measured with the same width the appearance is stroked with below; the two must stay equal.
    // Empty bounds end the work before any annotation exists.
    const QRectF bounds = RZPDFStrokeImprint::boundsForPaths(paths, width);
    if (bounds.isEmpty())
        return nullptr;
    // The annotation lives in the engine page's space, which starts at the media box.
    const QPointF offset = page->croppedMediaBox().topLeft();
    // The rectangle and, further down, every path move by the same offset. With an offset of (10,
    // 20), bounds starting at (100, 100) start at (110, 120); moving only one of the two would put
    // the ink outside its rectangle.
    const auto annotation = QBPDFAnnotationStamp::annotationWithContents(QString(), bounds.translated(offset), 0,
                                                                         QString(), pdfPage);
    annotation->setSubject(QStringLiteral("Highlight"));
    annotation->setFlag(QBPDFAnnotation::kFlagLocked, true);
    annotation->setFlag(QBPDFAnnotation::kFlagPrint, true);
    annotation->annotDict()->setObject(QStringLiteral("BM"), QBPDFMakeName(QStringLiteral("Darken")));
    annotation->annotDict()->setObject(QStringLiteral("CA"), QBPDFMakeReal(kHighlightOpacity));
    // The half opacity is the annotation's own, and its appearance's.
    const QBPDFColor ink = color.withAlpha(1);
    // RG takes no alpha, so opacity has to come from elsewhere. 1 J and 1 j give round caps and
    // joins, and the q here is balanced by the Q at the end.
    QByteArray content = "q " + RZOnePagePDF::number(ink.red()) + ' ' + RZOnePagePDF::number(ink.green()) + ' '
        + RZOnePagePDF::number(ink.blue()) + " RG " + RZOnePagePDF::number(width) + " w 1 J 1 j\n";
    for (RZBezierPath each : paths) {
        each.applyTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        content += RZPDFStrokeRenderer::pathOperators(each);
    }
    content += "S Q\n";
    QBPDFDictionaryMap resources;
    // Has to come before updateAppearance, which is handed both the resources and the content.
    RZPDFAnnotation::putOpacityInside(resources, content, kHighlightOpacity);
    annotation->updateAppearance(content, resources);
    return PageObjectStandIn::standInForAnnotation(ImprintKind::stamp, annotation, page);
}

} // namespace CreationRules
