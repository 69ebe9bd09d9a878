/*
 * Turns an array of viewport dictionaries into viewport objects and answers point and distance
 * queries by passing them to a viewport that contains the point.
 */
#include <QBPDFKit/annotations/QBPDFMeasurements.h>

#include <QBPDFKit/objects/QBPDFObjectArray.h>

std::shared_ptr<QBPDFMeasurements> QBPDFMeasurements::measurementsWithViewports(const QBPDFObjectPtr &viewports)
{
    auto measurements = std::make_shared<QBPDFMeasurements>();
    const QBPDFObjectPtr resolved = viewports ? viewports->resolvedObject() : nullptr;
    if (!resolved || resolved->objectType() != QBPDFObjectTypeArray)
        return measurements;
    // Entries that give no viewport are skipped, so an index into m_viewports can differ from the
    // index in the source array.
    for (const QBPDFObjectPtr &entry : resolved->arrayValue()) {
        if (auto viewport = QBPDFViewport::viewportWithDictionary(entry))
            measurements->m_viewports.append(viewport);
    }
    return measurements;
}

QList<std::shared_ptr<QBPDFViewport>> QBPDFMeasurements::viewportsAtPoint(QPointF point) const
{
    QList<std::shared_ptr<QBPDFViewport>> found;
    for (const auto &viewport : m_viewports) {
        if (viewport->containsPoint(point))
            found.append(viewport);
    }
    return found;
}

std::shared_ptr<QBPDFViewport> QBPDFMeasurements::viewportForPoint(QPointF point) const
{
    // Where viewports overlap, the later one in the array wins.
    const auto found = viewportsAtPoint(point);
    return found.isEmpty() ? nullptr : found.last();
}

QString QBPDFMeasurements::distanceStringFrom(QPointF start, QPointF end) const
{
    // The start point alone picks the viewport; the end may lie outside it and is still measured
    // in that viewport's units.
    const auto viewport = viewportForPoint(start);
    return viewport ? viewport->distanceStringFrom(start, end) : QString();
}
