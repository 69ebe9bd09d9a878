/*
 * Turns the strokes stored in an Ink annotation into one path for the base class to draw. The
 * strokes are read from the engine on each request and no copy is kept here, so a change in the
 * engine shows in the next path. One limit covers the points of all strokes together.
 */
#include "model/annotations/RZPDFAnnotationInk.h"

#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotationInk.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

const RZPDFAnnotationDrawn::Family kInkFamily{RZPDFAnnotationDrawn::Coupling::none, true, true, false};

} // namespace

RZPDFAnnotationInk::RZPDFAnnotationInk(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                       const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFAnnotationDrawn(annotation, page, kInkFamily)
{
    capabilitiesToFill().isUsedWithGuides = false;
    finishLoading();
}

std::shared_ptr<RZPDFAnnotationInk> RZPDFAnnotationInk::imprintWith(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                    const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFAnnotationInk>(new RZPDFAnnotationInk(annotation, page));
}

std::shared_ptr<RZPDFImprint> RZPDFAnnotationInk::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return imprintWith(std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint), nullptr);
}

QPainterPath RZPDFAnnotationInk::strokesPath(const QList<QList<QPointF>> &strokes, QPointF offset, qsizetype limit)
{
    QPainterPath path;
    qsizetype left = limit;
    for (const QList<QPointF> &stroke : strokes) {
        for (qsizetype i = 0; i < stroke.size(); ++i) {
            // The allowance runs on across strokes: with a limit of 5 and two strokes of 3 points,
            // the first is whole and the second ends after its second point. Exactly `limit`
            // points are all drawn, without a log line.
            if (left-- <= 0) {
                // Drawn again on every change: said once.
                static std::atomic_bool said = false;
                if (!said.exchange(true))
                    QBLogging::write(u"Ink annotation with more than %1 points: the rest are not drawn"_s.arg(limit));
                return path;
            }
            if (i == 0)
                path.moveTo(stroke[i] + offset);
            else
                path.lineTo(stroke[i] + offset);
        }
    }
    return path;
}

QPainterPath RZPDFAnnotationInk::bezierPath() const
{
    const auto ink = std::dynamic_pointer_cast<QBPDFAnnotationInk>(pdfAnnotation());
    // The place of the PDF origin in imprint space serves as the shift for each point, which holds
    // as long as the two spaces differ only by a translation.
    return ink ? strokesPath(ink->inkList(), imprintPointFromPDF(QPointF(0, 0))) : QPainterPath();
}
