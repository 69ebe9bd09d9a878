#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>
#include <memory>

class QBPDFMeasurements;

// A distance being measured on a page: from the press point to the pointer, in page space of
// the page where it started, with the page's measurement viewports. Its label is the length in
// the page's own scale where a viewport holds the start point, else in the user's units; its
// drawing is a dimension line beside the segment, two witness lines and outward arrowheads, all
// sized in screen points. Plain value.
class RZPDFMeasurement
{
public:
    // The user's units: points, inches, millimetres.
    enum Units : qint64 { points = 0, inches = 1, millimetres = 2 };

    RZPDFMeasurement(qsizetype page, QPointF startPoint, std::shared_ptr<QBPDFMeasurements> measurements = {});

    qsizetype page() const { return m_page; }
    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }
    void setEndPoint(QPointF point);
    // Nothing is drawn until the first end point is set.
    bool hasEndPoint() const { return m_hasEnd; }
    // In page units (points).
    double distance() const;
    // Counter-clockwise from +x, above 0 up to 360: a segment to the right (or none) is 360.
    double angleDegrees() const;

    // The length as the page's viewport of the start point writes it, else in `units`; empty
    // for units other than the three.
    QString labelString(qint64 units) const;
    // A length in points written in the user's units ("72.0 pts", "1.00 in", "25.4 mm").
    static QString formatUnits(double points, qint64 units);

    // What is drawn, in page space (y up), at a zoom of `zoom` screen points per page unit.
    struct Drawing
    {
        QLineF dimension;
        QLineF startWitness;
        QLineF endWitness;
        QPolygonF startArrow;
        QPolygonF endArrow;
        // One screen point, in page units: the lines' width.
        double lineWidth = 1;
        // The label's font size (12 screen points), and the bottom-left corner of its box.
        double fontSize = 12;
        QPointF labelAt;
    };
    // The label is `labelSize` big (page units) and placed beside the end point, on the side of
    // the visible part of the page (`visible`, page space) where it has room.
    Drawing drawing(float zoom, QSizeF labelSize, const QRectF &visible) const;

private:
    // angleDegrees() in radians.
    double angle() const;
    // The viewports' text; empty when none holds the start point or its measure cannot scale.
    QString viewportLabel() const;

    qsizetype m_page;
    QPointF m_start;
    QPointF m_end;
    bool m_hasEnd = false;
    std::shared_ptr<QBPDFMeasurements> m_measurements;
};
