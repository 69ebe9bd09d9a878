#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

// The shape of a page object: its control points in imprint space (points from the lower-left
// corner of the page's cropped media box). Rectangle-like objects keep four points, origin,
// (origin.x, corner.y), corner, (corner.x, origin.y), turned about the origin; lines keep two.
// A plain value with the geometry derived from the points; no page, no engine object.
class RZControlPoints
{
public:
    RZControlPoints() = default;
    explicit RZControlPoints(QList<QPointF> points) : m_points(std::move(points)) { }

    // Four rectangle points from `origin` to `corner`, turned by `degrees` about the origin (a
    // NaN angle counts as a turn, so the points come out NaN and fall back like stored ones).
    static RZControlPoints rectangle(QPointF origin, QPointF corner, float degrees = 0);
    // Four points at (0, 0): what non-finite points fall back to.
    static RZControlPoints defaultPoints();

    const QList<QPointF> &points() const { return m_points; }
    qsizetype count() const { return m_points.size(); }
    bool isEmpty() const { return m_points.isEmpty(); }
    QPointF at(qsizetype index) const { return m_points.at(index); }
    void setPoint(qsizetype index, QPointF point) { m_points[index] = point; }
    // No coordinate is NaN or infinite.
    bool isFinite() const;
    bool operator==(const RZControlPoints &) const = default;

    // Point 0, straight lines through the others, closed with more than two points.
    QPainterPath boundsPath() const;
    // The bounding box of the points (the zero rectangle without points).
    QRectF drawnBounds() const;

    // The unrotated rectangle and its turn in degrees: for four points the direction of
    // p0 -> p3 (0 for the +x direction), the rectangle at p0 with the size of p2 - p0 turned
    // back (negative when drawn from the other corner); otherwise the drawn bounds and 0.
    struct Rotated
    {
        QRectF rect;
        float angle = 0;
    };
    Rotated boundsWithRotation() const;
    // The midpoint of point 0 and point n / 2.
    QPointF centerPoint() const;
    // The point that stays while point `index` is dragged (the opposite corner, the other end).
    qsizetype indexOriginForControlPoint(qsizetype index) const;

    // The first point whose handle (a square of 8 / zoom centred on it, left and bottom edges
    // in, right and top out) holds `point`; -1 when none.
    int controlPointIndexAt(QPointF point, float zoom) const;
    // The first side (point i to point i + 1, the last back to 0) whose side handle (the two
    // handles' union, shortened by a handle at each end unless the side is slanted) holds
    // `point`, edges counted as for handles; -1 when none and with fewer than three points.
    int controlSideIndexAt(QPointF point, float zoom) const;

    // Maps every point; true when some coordinate moved by about a hundredth of a point or more
    // (the integer part of (v + 0.005) x 100 changed).
    bool transform(const QTransform &transform);
    // Moves point `index` by `offset`; with four points the neighbours follow so that an
    // axis-aligned rectangle stays one. `index` must be below count().
    void translateViaControlPoint(qsizetype index, QSizeF offset);
    // Every coordinate to the nearest whole point, halves away from zero.
    void roundToWholePoints();

    // The area a selected object and its handles cover: origin moved by -(2.5/z + 1), size
    // grown by 5/z + 2.5 (single precision).
    static QRectF rectExpandedForSelection(const QRectF &rect, float zoom);

private:
    QList<QPointF> m_points;
};
