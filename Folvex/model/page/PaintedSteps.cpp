/*
 * Records painting as a list of path steps by means of a paint engine that draws nothing. QPainter
 * hands the engine its state changes, which are remembered, and then shapes; rectangles and
 * polygons are turned into paths so that drawPath is the one place where steps are made. Read
 * steps() after painting, as it returns the list as it stands at that moment.
 */
#include "model/page/PaintedSteps.h"

#include <QPaintEngine>

#include <cmath>

class PaintedSteps::Engine : public QPaintEngine
{
public:
    // Paths and transforms come here as painted.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) { }

    // Earlier steps are not cleared, so a second painter on the same device adds to them.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        // The state holds fresh values just for the parts flagged as changed; the others keep what
        // an earlier call set.
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
    }

    void drawPath(const QPainterPath &path) override
    {
        // Without fill or stroke the path would show nothing.
        if (m_brush.style() == Qt::NoBrush && m_pen.style() == Qt::NoPen)
            return;
        RZImprintDrawing::Step step;
        step.path = m_transform.map(path);
        step.brush = m_brush;
        step.pen = m_pen;
        // The path is already mapped, so the pen must be scaled to match. Scaling by 2 and 3 has
        // determinant 6, so a width of 1 becomes about 2.45; abs() covers mirrored transforms,
        // whose determinant is negative. Cosmetic pens keep their width under any transform.
        if (m_pen.style() != Qt::NoPen && !m_pen.isCosmetic())
            step.pen.setWidthF(m_pen.widthF() * std::sqrt(std::abs(m_transform.determinant())));
        steps.append(step);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            drawPath(path);
        }
    }

    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        // Closing makes the stroke include the edge from the last point back to the first; a
        // polyline stays open.
        if (mode != PolylineMode)
            path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(path);
    }

    // QPaintEngine leaves this pure virtual, so it must exist even to drop pictures.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }

    QList<RZImprintDrawing::Step> steps;

private:
    QTransform m_transform;
    QBrush m_brush;
    QPen m_pen;
};

PaintedSteps::PaintedSteps(QSizeF size) : m_engine(std::make_unique<Engine>()), m_size(size)
{
}

PaintedSteps::~PaintedSteps() = default;

QPaintEngine *PaintedSteps::paintEngine() const
{
    return m_engine.get();
}

QList<RZImprintDrawing::Step> PaintedSteps::steps() const
{
    return m_engine->steps;
}

int PaintedSteps::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return int(std::ceil(m_size.width()));
    case PdmHeight:
        return int(std::ceil(m_size.height()));
    case PdmWidthMM:
        // Points to millimetres, rounded up: a width of 612 gives 215.9, so 216.
        return int(std::ceil(m_size.width() * 25.4 / 72));
    case PdmHeightMM:
        return int(std::ceil(m_size.height() * 25.4 / 72));
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        // At 72 dots an inch one unit is one point, so fonts sized in points keep their size in
        // the steps.
        return 72;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    case PdmNumColors:
        return 0;
    case PdmDepth:
        return 32;
    }
    return QPaintDevice::metric(metric);
}
