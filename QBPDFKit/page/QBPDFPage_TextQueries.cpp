#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFDetectedLink.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Farther than any point of a page from any line.
constexpr double noDistance = 999999;

qsizetype lastPosition(const QBPDFBaseline &baseline)
{
    const QBPDFRange range = baseline.rangeInPageString();
    return range.location + range.length - 1;
}

// How far the point is from the line's box: along x to the nearer side (0 above or below the
// box), plus, outside the box's height, the distance to its middle along y.
double distanceToBounds(QPointF point, const QRectF &bounds)
{
    const double minX = qbpdf::minX(bounds);
    const double maxX = qbpdf::maxX(bounds);
    const double dx = point.x() >= minX && point.x() <= maxX
        ? 0
        : std::min(std::abs(point.x() - minX), std::abs(point.x() - maxX));
    if (point.y() >= qbpdf::minY(bounds) && point.y() <= qbpdf::maxY(bounds))
        return dx;
    return dx + std::abs(point.y() - qbpdf::midY(bounds));
}

double distanceToMiddle(QPointF point, const QRectF &bounds)
{
    return std::abs(point.y() - qbpdf::midY(bounds));
}

bool hangsBelowBaseline(const QBPDFBaseline &line)
{
    const auto &blobs = line.blobs();
    return std::any_of(blobs.cbegin(), blobs.cend(), [](const auto &blob) { return blob->hangsBelow(); });
}

// Origin at infinity, no size: what the union of no rectangles is.
QRectF nullRect()
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return {infinity, infinity, 0, 0};
}

// The smallest rectangle holding both; a line without blobs has no bounds and adds nothing.
QRectF unite(const QRectF &united, const QRectF &rect)
{
    if (rect.isNull() || !std::isfinite(rect.x()))
        return united;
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
    std::lock_guard guard(m_pageLock);
    QSet<const QBPDFTextBlob *> taken;
    QString text;
    for (const auto &baseline : baselinesWithinRects(rects)) {
        for (const auto &blob : baseline->blobsWithinRects(rects)) {
            if (!taken.contains(blob.get())) {
                taken.insert(blob.get());
                text += blob->substringWithinRects(rects);
            }
        }
    }
    return text.trimmed();
}

qsizetype QBPDFPage::charPositionForPoint(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline)
{
    return charPositionOnHitLine(point, baseline, std::nullopt);
}

qsizetype QBPDFPage::charPositionForPoint(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline, float tolerance)
{
    return charPositionOnHitLine(point, baseline, double(tolerance));
}

qsizetype QBPDFPage::charPositionOnHitLine(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline,
                                           std::optional<double> tolerance)
{
    std::lock_guard guard(m_pageLock);
    // The first line that holds the point wins. Text that hangs from a baseline, though, shares
    // it with the upright text shown there and overlaps that text's descent: where such a line
    // holds the point too, the line whose middle is nearer wins.
    std::shared_ptr<QBPDFBaseline> hit;
    for (const auto &line : m_pageBaselines) {
        if (!(tolerance ? line->hitTest(point, *tolerance) : line->hitTest(point)))
            continue;
        if (!hit)
            hit = line;
        else if ((hangsBelowBaseline(*hit) || hangsBelowBaseline(*line))
                 && distanceToMiddle(point, line->bounds()) < distanceToMiddle(point, hit->bounds()))
            hit = line;
    }
    if (!hit)
        return QBPDFTextBlob::notFound;
    if (baseline)
        *baseline = hit;
    return hit->charPositionForPoint(point);
}

qsizetype QBPDFPage::closestCharPositionForPoint(QPointF point)
{
    std::lock_guard guard(m_pageLock);
    if (m_pageBaselines.isEmpty())
        return 0;
    // Below the top of the last line and not left of it: the end of the text.
    const auto &last = m_pageBaselines.last();
    const QRectF lastBounds = last->bounds();
    if (point.y() < qbpdf::maxY(lastBounds) && point.x() >= qbpdf::minX(lastBounds) && lastPosition(*last) != 0)
        return lastPosition(*last);

    std::shared_ptr<QBPDFBaseline> best;
    double bestDistance = noDistance;
    for (const auto &line : m_pageBaselines) {
        if (line->hitTest(point)) {
            const qsizetype position = line->charPositionForPoint(point);
            if (position != 0 || !best)
                return position;
            break;
        }
        const double distance = distanceToBounds(point, line->bounds());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = line;
        }
    }
    if (!best)
        return 0;
    const QRectF bounds = best->bounds();
    if (qbpdf::minX(bounds) >= point.x())
        return best->rangeInPageString().location;
    if (point.x() >= qbpdf::maxX(bounds))
        return lastPosition(*best);
    if (qbpdf::minY(bounds) <= point.y())
        return best->charPositionForPoint({point.x(), qbpdf::maxY(bounds)});
    return lastPosition(*best);
}

QList<std::shared_ptr<QBPDFBaseline>> QBPDFPage::baselinesWithinRects(const QList<QRectF> &rects)
{
    std::lock_guard guard(m_pageLock);
    QList<std::shared_ptr<QBPDFBaseline>> found;
    QSet<const QBPDFBaseline *> taken;
    for (const QRectF &rect : rects) {
        for (const auto &line : m_pageBaselines) {
            if (!taken.contains(line.get()) && qbpdf::rectsMeet(line->bounds(), rect)) {
                taken.insert(line.get());
                found.append(line);
            }
        }
    }
    return found;
}

std::optional<QList<std::shared_ptr<QBPDFBaseline>>> QBPDFPage::baselinesFromCharPosition(qsizetype from, qsizetype to)
{
    const qsizetype low = std::min(from, to);
    const qsizetype high = std::max(from, to);
    if (low == QBPDFTextBlob::notFound)
        return std::nullopt;
    std::lock_guard guard(m_pageLock);
    const auto holds = [](qsizetype position) {
        return [position](const std::shared_ptr<QBPDFBaseline> &line) {
            return line->rangeInPageString().contains(position);
        };
    };
    const auto first = std::find_if(m_pageBaselines.cbegin(), m_pageBaselines.cend(), holds(low));
    const auto last = std::find_if(first, m_pageBaselines.cend(), holds(high));
    if (last == m_pageBaselines.cend())
        return std::nullopt;
    return QList<std::shared_ptr<QBPDFBaseline>>(first, last + 1);
}

QUrl QBPDFPage::clickableURLForCharPosition(qsizetype position) const
{
    // The character just after a link still opens it; a later entry wins over an earlier one.
    QUrl found;
    for (const QBPDFDetectedLink &link : m_clickableURLs) {
        if (position < link.range.location || position > link.range.end())
            continue;
        if (link.kind == QBPDFDetectedLink::Kind::Link)
            found = link.url;
        else if (link.phoneNumber.startsWith(u"tel:"))
            found = QUrl(link.phoneNumber);
        else
            found = QUrl(QStringLiteral("tel:") + link.phoneNumber);
    }
    return found;
}

QRectF QBPDFPage::boundsForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines)
{
    QRectF united = nullRect();
    for (const auto &line : baselines)
        united = unite(united, line->bounds());
    return united;
}

QRectF QBPDFPage::boundsForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines, const QRectF &within)
{
    QRectF united = nullRect();
    for (const auto &line : baselines)
        united = unite(united, intersection(line->bounds(), within));
    return united;
}
