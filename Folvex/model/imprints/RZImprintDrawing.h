#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <memory>

class QBPDFDocument;

// What a page object draws, as a list of steps recorded on the main thread (draw) and played
// back by the render layer on any thread: page 0 of a one-page PDF mapped into imprint space by
// a transform, a picture drawn upright into a rectangle, or a path filled and stroked in imprint
// space. Never changed once published.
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
        // The path to draw when there is neither PDF nor picture.
        QPainterPath path;
        QBrush brush;
        QPen pen = Qt::NoPen;
    };

    void addPDF(const std::shared_ptr<QBPDFDocument> &pdf, const QTransform &placement, double alpha = 1,
                QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver)
    {
        Step step;
        step.pdf = pdf;
        step.placement = placement;
        step.alpha = alpha;
        step.composition = composition;
        steps.append(step);
    }
    void addImage(const QImage &image, const QRectF &rect, double alpha = 1)
    {
        Step step;
        step.image = image;
        step.imageRect = rect;
        step.alpha = alpha;
        steps.append(step);
    }
    void addPath(const QPainterPath &path, const QBrush &brush, const QPen &pen, double alpha,
                 QPainter::CompositionMode composition)
    {
        Step step;
        step.alpha = alpha;
        step.composition = composition;
        step.path = path;
        step.brush = brush;
        step.pen = pen;
        steps.append(step);
    }
    bool isEmpty() const { return steps.isEmpty(); }
    // The steps drawn off the screen (print, PDF output).
    const QList<Step> &stepsOffScreen() const { return printSteps.isEmpty() ? steps : printSteps; }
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
    // What is drawn off the screen when that differs from the screen's steps; empty otherwise.
    QList<Step> printSteps;
};
