#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a callout's parts stand, as six points in page-object space (y up): the text box's
// bottom-left, top-left, top-right and bottom-right corners, the leader's knee, and its start
// (where it points). The leader's end is not among them: it is the middle of the box edge that
// faces the knee. Plain functions; no state.
namespace CalloutLayout {

enum Index { kBottomLeft = 0, kTopLeft = 1, kTopRight = 2, kBottomRight = 3, kKnee = 4, kStart = 5, kCount = 6 };

// The box a drag lays out, kBoxSize centred on the current point, its knee kKneeGap outside
// the edge facing the press point and its start at the press point.
constexpr QSizeF kBoxSize{100, 24};
constexpr double kKneeGap = 15;
// Where a click without drag puts the box, from the click.
constexpr QPointF kClickOffset{70, -60};
// A start this near the box counts as not laid out yet.
constexpr double kCollapsedSlack = 10;

QList<QPointF> fromDrag(QPointF origin, QPointF corner);
// Four rectangle corners widened to six: knee and start collapse onto the top-left corner.
QList<QPointF> widened(const QList<QPointF> &corners);
// The upright box spanned by the bottom-left and top-right corners.
QRectF textRect(const QList<QPointF> &points);
// The middle of the edge facing `knee`: top when at or above it, else left, bottom, right.
QPointF leaderEnd(const QRectF &textRect, QPointF knee);
// Whether a click should lay the callout out anew: its start lies in the box grown by
// kCollapsedSlack.
bool needsDefaultLayout(const QList<QPointF> &points);
// A corner handle moved: the neighbouring corners follow so that the box stays upright; knee
// and start move alone.
QList<QPointF> withPointMoved(QList<QPointF> points, int index, QPointF to);
// An edge handle moved (0 left, 1 top, 2 right, 3 bottom); any other edge changes nothing.
QList<QPointF> withEdgeMoved(QList<QPointF> points, int edge, QPointF to);
// The box sized for text of `needed` size, growing downwards: its top-left corner stays, the
// width becomes the needed width and the height never shrinks; a side under 0.999 stays.
QList<QPointF> fittedTo(QList<QPointF> points, QSizeF needed);
// The leader's polyline grown by 9 × width + 2 (nothing for other applications' rich-text
// callouts), united with the box.
QRectF drawnBounds(const QList<QPointF> &points, double width, bool fromRichText);
// The box and the outlines around both leader segments.
QPainterPath hitOutline(const QList<QPointF> &points, double width);

} // namespace CalloutLayout
