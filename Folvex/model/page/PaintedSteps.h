#pragma once

#include "model/imprints/RZImprintDrawing.h"

#include <QPaintDevice>
#include <QSizeF>
#include <memory>

// A paint device that keeps what is painted on it as path steps, in its own space (top-left
// origin, y down, one unit a point): the fills and strokes of paths, rectangles and polygons,
// each with its brush, pen and transform. Pictures and clipping are not kept, so text is painted
// as outlines. Cheaper than a PDF for drawings made only of paths.
class PaintedSteps : public QPaintDevice
{
public:
    explicit PaintedSteps(QSizeF size);
    ~PaintedSteps() override;

    QPaintEngine *paintEngine() const override;
    // What was painted, once the painter is done.
    QList<RZImprintDrawing::Step> steps() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
    QSizeF m_size;
};
