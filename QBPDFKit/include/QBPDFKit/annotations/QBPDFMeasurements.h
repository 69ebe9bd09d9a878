#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFViewport.h>

#include <QList>

// The measurement viewports of one page, in the order of its "VP" array. Any thread.
class QBPDFKIT_EXPORT QBPDFMeasurements
{
public:
    // One viewport per dictionary of the "VP" array (none for anything else).
    static std::shared_ptr<QBPDFMeasurements> measurementsWithViewports(const QBPDFObjectPtr &viewports);

    QList<std::shared_ptr<QBPDFViewport>> viewportsAtPoint(QPointF point) const;
    // The last viewport containing the point.
    std::shared_ptr<QBPDFViewport> viewportForPoint(QPointF point) const;
    // The distance text of the viewport of the start point; a null text when none contains it.
    QString distanceStringFrom(QPointF start, QPointF end) const;
    const QList<std::shared_ptr<QBPDFViewport>> &viewports() const { return m_viewports; }

private:
    QList<std::shared_ptr<QBPDFViewport>> m_viewports;
};
