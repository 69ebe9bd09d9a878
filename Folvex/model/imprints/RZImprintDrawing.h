#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <memory>

class QBPDFDocument;

// What a page object draws, as a list of steps recorded on the main thread (draw) and played
// back by the render layer on any thread: page 0 of a one-page PDF mapped into imprint space by
// a transform, or a picture drawn upright into a rectangle. Never changed once published.
struct RZImprintDrawing
{
    struct Step
    {
        // The PDF to draw, or none for the picture.
        std::shared_ptr<QBPDFDocument> pdf;
        // From the PDF page's default user space to imprint space.
        QTransform placement;
        QImage image;
        // Where the picture goes, in imprint space.
        QRectF imageRect;
        double alpha = 1;
        QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    };

    void addPDF(const std::shared_ptr<QBPDFDocument> &pdf, const QTransform &placement, double alpha = 1,
                QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver)
    {
        steps.append({pdf, placement, {}, {}, alpha, composition});
    }
    void addImage(const QImage &image, const QRectF &rect, double alpha = 1)
    {
        steps.append({nullptr, {}, image, rect, alpha, QPainter::CompositionMode_SourceOver});
    }
    bool isEmpty() const { return steps.isEmpty(); }
    // How the object's drawing as a whole goes onto the page: that of its first step that does
    // not simply cover what lies beneath.
    QPainter::CompositionMode composition() const
    {
        for (const Step &step : steps)
            if (step.composition != QPainter::CompositionMode_SourceOver)
                return step.composition;
        return QPainter::CompositionMode_SourceOver;
    }

    QList<Step> steps;
};
