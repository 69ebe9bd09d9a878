/*
 * Answers queries on a page's text by point, rectangle and character position, and computes the
 * bounds of lines. The lookups go to the page's text model; stringInPageWithinRects prepares the
 * page for selection first, while the other queries start no preparation here and read the model
 * as it stands. Line bounds are folded together one by one, starting from a null rectangle at
 * infinity.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include "text/PageTextModel.h"

#include <cmath>
#include <limits>

namespace {

// Origin at infinity, no size: what the union of no rectangles is.
QRectF nullRect()
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return {infinity, infinity, 0, 0};
}

// The smallest rectangle holding both; a line without blobs has no bounds and adds nothing.
QRectF unite(const QRectF &united, const QRectF &rect)
{
    // isNull needs both sides to be zero, so a rectangle with only one zero side still counts.
    if (rect.isNull() || !std::isfinite(rect.x()))
        return united;
    // The first usable rectangle replaces the infinite start value; taking the maximum with
    // infinity below would make the size infinite.
    if (!std::isfinite(united.x()))
        return QBPDFNormalizeRect(rect);
    const double minX = std::min(qbpdf::minX(united), qbpdf::minX(rect));
    const double minY = std::min(qbpdf::minY(united), qbpdf::minY(rect));
    const double maxX = std::max(qbpdf::maxX(united), qbpdf::maxX(rect));
    const double maxY = std::max(qbpdf::maxY(united), qbpdf::maxY(rect));
    return {minX, minY, maxX - minX, maxY - minY};
}

// The common part; the null rectangle when they do not meet.
QRectF intersection(const QRectF &a, const QRectF &b)
{
    // Without this test, spans 0 to 10 and 20 to 30 would give a width of -10.
    if (!qbpdf::rectsMeet(a, b))
        return nullRect();
    const double minX = std::max(qbpdf::minX(a), qbpdf::minX(b));
    const double minY = std::max(qbpdf::minY(a), qbpdf::minY(b));
    return {minX, minY, std::min(qbpdf::maxX(a), qbpdf::maxX(b)) - minX,
            std::min(qbpdf::maxY(a), qbpdf::maxY(b)) - minY};
}

}

QString QBPDFPage::stringInPageWithinRects(const QList<QRectF> &rects)
{
    prepareForSelection();
    return d->text().stringWithinRects(rects);
}

qsizetype QBPDFPage::charPositionForPoint(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline)
{
    return d->text().charPositionOnHitLine(point, baseline, std::nullopt);
}

qsizetype QBPDFPage::charPositionForPoint(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline, float tolerance)
{
    return d->text().charPositionOnHitLine(point, baseline, double(tolerance));
}

qsizetype QBPDFPage::closestCharPositionForPoint(QPointF point)
{
    return d->text().closestCharPositionForPoint(point);
}

QList<std::shared_ptr<QBPDFBaseline>> QBPDFPage::baselinesWithinRects(const QList<QRectF> &rects)
{
    return d->text().baselinesWithinRects(rects);
}

std::optional<QList<std::shared_ptr<QBPDFBaseline>>> QBPDFPage::baselinesFromCharPosition(qsizetype from, qsizetype to)
{
    return d->text().baselinesFromCharPosition(from, to);
}

QUrl QBPDFPage::clickableURLForCharPosition(qsizetype position) const
{
    return d->text().clickableURLForCharPosition(position);
}

QRectF QBPDFPage::boundsForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines)
{
    QRectF united = nullRect();
    // Entries must not be null. With an empty list the result keeps its infinite origin, so
    // callers have to expect that.
    for (const auto &line : baselines)
        united = unite(united, line->bounds());
    return united;
}

QRectF QBPDFPage::boundsForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines, const QRectF &within)
{
    QRectF united = nullRect();
    // Each line is cut before it is joined, so lines outside the rectangle add nothing and the
    // result covers only the parts inside it.
    for (const auto &line : baselines)
        united = unite(united, intersection(line->bounds(), within));
    return united;
}
