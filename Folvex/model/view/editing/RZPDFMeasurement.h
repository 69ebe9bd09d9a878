#pragma once

#include <QPointF>
#include <QtGlobal>

// A distance being measured on a page: from the press point to the pointer, in page space of
// the page where it started. Plain value.
class RZPDFMeasurement
{
public:
    RZPDFMeasurement(qsizetype page, QPointF startPoint) : m_page(page), m_start(startPoint), m_end(startPoint) { }

    qsizetype page() const { return m_page; }
    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }
    void setEndPoint(QPointF point) { m_end = point; }
    // In page units (points).
    double distance() const;

private:
    qsizetype m_page;
    QPointF m_start;
    QPointF m_end;
};
