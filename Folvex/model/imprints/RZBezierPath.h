#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <array>

// A vector path as stroke objects store it: move, line, cubic curve and close elements (a close
// stays an element of its own, so it reads and writes back exactly), with the stroke's line cap,
// join and width. A path of the SVG kind also says whether it is filled and stroked. Plain value.
class RZBezierPath
{
public:
    enum class Kind { Move, Line, Curve, Close };
    enum Cap { ButtCap = 0, RoundCap = 1, SquareCap = 2 };
    enum Join { MiterJoin = 0, RoundJoin = 1, BevelJoin = 2 };

    // A move or line keeps its point in points[0]; a curve its two control points, then its end.
    struct Element
    {
        Kind kind;
        std::array<QPointF, 3> points;
        // The point the element ends at (none for a close).
        QPointF endPoint() const { return kind == Kind::Curve ? points[2] : points[0]; }
        bool operator==(const Element &) const = default;
    };

    void moveTo(QPointF point) { m_elements.append({Kind::Move, {point, {}, {}}}); }
    void lineTo(QPointF point) { m_elements.append({Kind::Line, {point, {}, {}}}); }
    void curveTo(QPointF control1, QPointF control2, QPointF end) { m_elements.append({Kind::Curve, {control1, control2, end}}); }
    void closePath() { m_elements.append({Kind::Close, {}}); }
    // Appends every element of `other`.
    void append(const RZBezierPath &other) { m_elements.append(other.m_elements); }

    const QList<Element> &elements() const { return m_elements; }
    qsizetype elementCount() const { return m_elements.size(); }
    bool isEmpty() const { return m_elements.isEmpty(); }
    // The point the path ends at: the last end point, or after a close the subpath's start.
    QPointF currentPoint() const;

    int lineCapStyle() const { return m_cap; }
    void setLineCapStyle(int cap) { m_cap = cap; }
    int lineJoinStyle() const { return m_join; }
    void setLineJoinStyle(int join) { m_join = join; }
    float lineWidth() const { return m_lineWidth; }
    void setLineWidth(float width) { m_lineWidth = width; }

    // The SVG kind: starts filled NO, stroked YES.
    bool isSVG() const { return m_svg; }
    void convertToSVG() { m_svg = true; }
    bool filled() const { return m_filled; }
    void setFilled(bool filled) { m_filled = filled; }
    bool stroked() const { return m_stroked; }
    void setStroked(bool stroked) { m_stroked = stroked; }

    // Every point mapped; attributes kept.
    void applyTransform(const QTransform &transform);
    // The tight box of the drawn geometry (the zero rectangle without elements).
    QRectF bounds() const;
    QPainterPath painterPath() const;
    bool operator==(const RZBezierPath &) const = default;

private:
    QList<Element> m_elements;
    int m_cap = ButtCap;
    int m_join = MiterJoin;
    float m_lineWidth = 1;
    bool m_svg = false;
    bool m_filled = false;
    bool m_stroked = true;
};
