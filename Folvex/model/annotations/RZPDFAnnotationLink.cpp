/*
 * Shows a link annotation and puts its target into words. Drawing prefers the record's normal
 * appearance and otherwise strokes a border from the stored width and colour. A change is made
 * visible by publishing a new snapshot and reporting the area to repaint; the target is read from
 * the engine whenever it is asked for.
 */
#include "model/annotations/RZPDFAnnotationLink.h"

#include "model/imprints/RZImprintPageLink.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

RZPDFAnnotationLink::RZPDFAnnotationLink(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                         const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotation(annotation, page)
{
    publishSnapshot();
}

std::shared_ptr<RZPDFAnnotationLink> RZPDFAnnotationLink::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                      const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationLink>(new RZPDFAnnotationLink(annotation, page));
}

std::shared_ptr<RZPDFAnnotationLink> RZPDFAnnotationLink::linkWithType(int kind, const QRectF &rect,
                                                                       const std::shared_ptr<RZImprintPageLink> &page)
{
    const auto pdfPage = page ? page->contentPage() : nullptr;
    std::shared_ptr<QBPDFAnnotationLink> engine;
    // A new page link points at the page it stands on, while URL and file links start with an
    // empty target. A kind other than the first two gives a file link.
    if (kind == LinkKind::pageLink)
        engine = QBPDFAnnotationLink::annotationWithRectDestinationPage(rect, pdfPage, pdfPage);
    else if (kind == LinkKind::urlLink)
        engine = QBPDFAnnotationLink::annotationWithRectDestinationURL(rect, QString(), pdfPage);
    else
        engine = QBPDFAnnotationLink::annotationWithRectDestinationFile(rect, QString(), pdfPage);
    return imprintWith(engine, page);
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationLink::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

std::shared_ptr<QBPDFAnnotationLink> RZPDFAnnotationLink::pdfLink() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationLink>(pdfImprint());
}

std::shared_ptr<QBPDFDestination> RZPDFAnnotationLink::destination() const
{
    const auto link = pdfLink();
    return link ? link->destination() : nullptr;
}

void RZPDFAnnotationLink::draw(RZImprintDrawing &drawing) const
{
    if (drawNormalAppearance(drawing))
        return;
    const auto link = pdfLink();
    const double width = link ? link->borderWidth() : 0;
    const auto color = link ? qbpdf::colorFromObjectArray(link->annotDict()->object(u"C"_s)) : std::nullopt;
    // A link without a /C colour gets no border. The negated comparison also catches NaN, and the
    // finite test catches infinity.
    if (!(width > 0) || !std::isfinite(width) || !color)
        return;
    // Inside the rectangle, as readers stroke a border.
    const double inset = std::min(width, geometry().drawnBounds().width()) / 2;
    QPainterPath border;
    // The limit on the inset keeps left and right from changing places: a border of 4 on a
    // rectangle 100 wide moves in by 2, but one of 10 on a rectangle 6 wide moves in by 3, not 5.
    border.addRect(geometry().drawnBounds().adjusted(inset, inset, -inset, -inset));
    drawing.addPath(border, Qt::NoBrush, QPen(color->toQColor(), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin), 1,
                    QPainter::CompositionMode_SourceOver);
}

void RZPDFAnnotationLink::rerenderInRect(const QRectF &frame)
{
    if (renderingHeldBack())
        return;
    // Taken before publishing replaces it: the area the link covered until now has to be
    // repainted, and `frame` serves only when there was no earlier snapshot.
    const auto previous = snapshot();
    publishSnapshot();
    reportChange(previous ? previous->bounds : frame);
}

QString RZPDFAnnotationLink::displayStringRep() const
{
    const auto target = destination();
    const QBPDFDestinationType type = target ? target->type() : QBPDFDestinationTypeUnknown;
    if (type == QBPDFDestinationTypePage) {
        const auto pdfPage = target->page();
        // Page indexes start at 0, so index 4 reads as page 5; a target without a page shows a
        // question mark.
        const QString number = pdfPage ? QString::number(pdfPage->pageIndex() + 1) : u"?"_s;
        return QCoreApplication::translate("RZPDFAnnotationLink", "Link to page %1").arg(number);
    }
    // A missing destination also arrives here as unknown, so `target` is not null in the line that
    // reads its URL.
    if (type == QBPDFDestinationTypeUnknown) {
        QBLogging::write(u"Unknown destination type"_s);
        return QString();
    }
    return QCoreApplication::translate("RZPDFAnnotationLink", "Link to %1").arg(target->URL());
}
