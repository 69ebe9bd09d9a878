/*
 * Paints one page's selection state as a stack of layers, reading everything from the mouse
 * dispatcher and changing nothing in it. drawPage is the entry: it puts the text highlight lowest,
 * then the band or the object outlines and the object being created, then the grid, the
 * measurement and the guides on top. Coordinates are page units with y up, so sizes meant to stay
 * constant on screen are divided by the zoom, and text goes through drawLabel, which flips it
 * upright. The helpers set pens, brushes and fonts freely because drawPage saves and restores the
 * painter around them all.
 */
#include "model/view/editing/SelectionPainter.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/SnapEngine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Outlines are at least this wide in page units.
constexpr double kOutlineWidth = 0.2;
// Divided by the zoom where it is used: at zoom 2 the font is 4.5 page units, which is 9 on
// screen.
constexpr int kLabelPointSize = 9;

const QColor kKeyOutline = QColor::fromRgbF(0.48f, 0.75f, 0.93f, 0.9f);
const QColor kOtherOutline = QColor::fromRgbF(0.75f, 0.75f, 0.75f, 0.6f);
const QColor kBandInterior = QColor::fromRgbF(0.95f, 0.95f, 0.95f, 0.6f);
const QColor kBandOutside = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.6f);
const QColor kBandOutline = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f);
const QColor kGrid = QColor::fromRgbF(0.5f, 0.7f, 1.0f, 0.35f);
const QColor kMeasurementLabel = QColor::fromRgbF(1.0f, 1.0f, 0.8f, 0.9f);
const QColor kGuide = QColor::fromRgbF(0.0f, 0.6f, 1.0f, 0.9f);

QPen outlinePen(const QColor &color, double width)
{
    QPen pen(color);
    pen.setWidthF(width);
    return pen;
}

// Outlines are at least one screen point wide.
double outlineWidth(float zoom)
{
    // At zoom 2 this is 0.5 page units, one screen point. Above zoom 5 the fixed 0.2 takes over,
    // so outlines then grow with the page.
    return std::max(kOutlineWidth, 1.0 / zoom);
}

QString formatted(double length)
{
    return QString::number(length, 'f', 1);
}

} // namespace

QString SelectionPainter::sizeLabel(double length)
{
    // A length of 123.456 reads ←123.5→.
    return u"←%1→"_s.arg(formatted(length));
}

void SelectionPainter::drawPage(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom,
                                const Look &look)
{
    painter.save();
    if (dispatch.toolState().selectsText())
        drawTextSelection(painter, dispatch, page, look);
    // The band, the object outlines and the object being created belong to the editing page alone;
    // the other layers check for themselves whether they concern this page. A band takes the place
    // of the plain object outlines, as drawSelectionRect draws what has to show with it.
    if (page == dispatch.editingPage()) {
        const auto onPage = dispatch.context().page(page);
        if (dispatch.band().hasSelectionRect())
            drawSelectionRect(painter, dispatch, onPage ? onPage->bounds() : QRectF(), zoom, look);
        else if (!dispatch.toolState().selectsText())
            drawObjectSelection(painter, dispatch, zoom, look);
        drawCreation(painter, dispatch, zoom);
    }
    drawGrid(painter, dispatch, page, zoom);
    drawMeasurement(painter, dispatch, page, zoom);
    drawGuides(painter, dispatch, page, zoom);
    painter.restore();
}

void SelectionPainter::drawGrid(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom)
{
    const EditingSettings settings = dispatch.context().settings();
    const auto onPage = dispatch.context().page(page);
    if (!settings.viewGrid || !onPage)
        return;
    // The lines objects snap to; at small zooms every so many, at least 4 screen points apart.
    double step = settings.gridlineEvery > 0 ? settings.gridlineEvery : SnapEngine::kDefaultGridSpacing;
    // Doubling keeps each drawn line on a line of the finer grid. With a spacing of 5 at zoom
    // 0.25, 5 and 10 are too dense (1.25 and 2.5 screen points), so 20 is used.
    while (step * zoom < 4)
        step *= 2;
    const QRectF bounds = onPage->bounds();
    QList<QLineF> lines;
    // Lines lie at multiples of the step counted from page-space zero, not from the page's edge:
    // with a left edge of 7 and a step of 5 the first line is at 10.
    for (double x = std::ceil(bounds.left() / step) * step; x <= bounds.right(); x += step)
        lines.append(QLineF(x, bounds.top(), x, bounds.bottom()));
    for (double y = std::ceil(bounds.top() / step) * step; y <= bounds.bottom(); y += step)
        lines.append(QLineF(bounds.left(), y, bounds.right(), y));
    painter.setPen(outlinePen(kGrid, 1.0 / zoom));
    painter.drawLines(lines);
}

void SelectionPainter::drawGuides(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom)
{
    const SnapEngine::ShownGuides &shown = dispatch.snap().shownGuides();
    const auto onPage = dispatch.context().page(page);
    if (shown.page != page || !onPage)
        return;
    // One screen point wide, across the page.
    painter.setPen(outlinePen(kGuide, 1.0 / zoom));
    const QRectF bounds = onPage->bounds();
    // The two directions are independent: a drag may show one guide, both or neither.
    if (shown.vertical)
        painter.drawLine(QPointF(*shown.vertical, bounds.top()), QPointF(*shown.vertical, bounds.bottom()));
    if (shown.horizontal)
        painter.drawLine(QPointF(bounds.left(), *shown.horizontal), QPointF(bounds.right(), *shown.horizontal));
}

void SelectionPainter::drawObjectSelection(QPainter &painter, const MouseDispatch &dispatch, float zoom,
                                           const Look &look)
{
    // With such a tool the selected object only limits the rectangle, as drawSelectionRect does,
    // so its outline and handles are left out.
    if (dispatch.toolState().paletteItemSelectsRect())
        return;
    drawSelectionOf(painter, dispatch.selection().items(), zoom, look);
}

void SelectionPainter::drawSelectionOf(QPainter &painter, const ObjectSelection::Items &items, float zoom,
                                       const Look &look)
{
    // Each object draws its own selection look, its handles framed in the pen's colour.
    painter.setPen(outlinePen(look.keyWindow ? kKeyOutline : kOtherOutline, outlineWidth(zoom)));
    for (const auto &item : items)
        item->drawSelection(painter, zoom);
}

void SelectionPainter::drawSelectionRect(QPainter &painter, const MouseDispatch &dispatch, const QRectF &pageBounds,
                                         float zoom, const Look &look)
{
    QRectF r = dispatch.band().selectionRect();
    const ToolState &tool = dispatch.toolState();
    // Two looks share this method: a band that picks objects gets a light fill, while a rectangle
    // that marks an area gets darkened surroundings and labels. Both end with the same outline.
    if (tool.paletteItemSelects()) {
        // What the band would select shows as selected while it is drawn.
        drawSelectionOf(painter, dispatch.bandSelection(), zoom, look);
        painter.fillRect(r, kBandInterior);
    } else {
        const auto last = dispatch.selection().lastSelected();
        if (tool.paletteItemSelectsRect() && last)
            r = r.intersected(last->geometry().bounds());
        // Everything outside the rectangle is darkened.
        QPainterPath outside;
        // With the odd-even rule a point inside both rectangles counts twice and stays clear,
        // while a point inside the page alone counts once and is filled.
        outside.setFillRule(Qt::OddEvenFill);
        // Without page bounds the darkening reaches 10,000 units beyond the rectangle on each side
        // instead.
        outside.addRect(pageBounds.isNull() ? r.adjusted(-1e4, -1e4, 1e4, 1e4) : pageBounds);
        outside.addRect(r);
        painter.fillPath(outside, kBandOutside);
        QFont font;
        font.setPointSizeF(kLabelPointSize / zoom);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString width = sizeLabel(r.width());
        const QString height = sizeLabel(r.height());
        const double th = metrics.height();
        // Distances to the page's edges show only while no object is selected.
        if (!dispatch.selection().hasSelection())
            drawDistanceLabels(painter, r, pageBounds.size(), metrics, zoom);
        // The label is left out when it is as wide as the rectangle or wider. Its box hangs from
        // the top edge, and the descent lifts the baseline off the box's bottom: with the top at
        // 350, a text height of 12 and a descent of 3, the baseline is at 341.
        if (r.width() > metrics.horizontalAdvance(width))
            drawLabel(painter, width, {r.x(), r.y() + r.height() - th + metrics.descent()}, zoom);
        // Turned by 90 degrees the text runs up the left edge, so its length is compared with the
        // rectangle's height.
        if (r.height() > metrics.horizontalAdvance(height))
            drawLabel(painter, height, {r.x() + th - metrics.descent(), r.y()}, zoom, 90);
    }
    // The labels and the objects' own drawing change the pen, so it is set again here. Without
    // NoBrush a brush left by them would fill the rectangle.
    painter.setPen(outlinePen(kBandOutline, outlineWidth(zoom)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

void SelectionPainter::drawDistanceLabels(QPainter &painter, const QRectF &r, QSizeF page,
                                          const QFontMetricsF &metrics, float zoom)
{
    const double th = metrics.height();
    const double descent = metrics.descent();
    const auto label = [](const char *arrow, double distance) { return QString::fromUtf8(arrow) + formatted(distance); };
    // Outside the rectangle when the distance leaves room for the label, else inside when the
    // rectangle does, else not at all.
    const auto place = [th](double distance, double room, double outside, double inside) -> std::optional<double> {
        // With a text height of 12, a distance of 8 and a rectangle 100 high, the label goes
        // inside; with a rectangle only 10 high there is none.
        if (distance >= th)
            return outside;
        if (room >= th)
            return inside;
        return std::nullopt;
    };
    // As y points up, the top distance is what remains above the rectangle: page height 792, y 100
    // and height 200 leave 492.
    const double top = page.height() - (r.y() + r.height());
    const QString topText = label("↑ ", top);
    // place gives the bottom of the label's box; adding the descent turns that into the baseline
    // drawLabel expects.
    if (const auto y = place(top, r.height(), r.y() + r.height(), r.y() + r.height() - th))
        drawLabel(painter, topText, {r.x() + (r.width() - metrics.horizontalAdvance(topText)) / 2, *y + descent}, zoom);
    const QString bottomText = label("↓ ", r.y());
    if (const auto y = place(r.y(), r.height(), r.y() - th, r.y()))
        drawLabel(painter, bottomText,
                  {r.x() + (r.width() - metrics.horizontalAdvance(bottomText)) / 2, *y + descent}, zoom);
    // The side labels run along the edges, their arrows pointing outwards.
    const QString leftText = label("↑ ", r.x());
    // Turned by 90 degrees the letters' tops face left, so the descent lies on the right of the
    // baseline. Outside, the box therefore ends exactly at the rectangle's left edge.
    if (const auto x = place(r.x(), r.width(), r.x() - descent, r.x() + th - descent))
        drawLabel(painter, leftText, {*x, r.y() + (r.height() - metrics.horizontalAdvance(leftText)) / 2}, zoom, 90);
    const double right = page.width() - (r.x() + r.width());
    const QString rightText = label("↑ ", right);
    // Turned by -90 degrees the text runs downwards, so it starts at its upper end: for a height
    // of 100 and a text length of 40 it runs from 70 down to 30 above the rectangle's bottom.
    if (const auto x = place(right, r.width(), r.x() + r.width() + descent, r.x() + r.width() - th + descent))
        drawLabel(painter, rightText, {*x, r.y() + (r.height() + metrics.horizontalAdvance(rightText)) / 2}, zoom, -90);
}

void SelectionPainter::drawTextSelection(QPainter &painter, const MouseDispatch &dispatch, qsizetype page,
                                         const Look &look)
{
    const TextSelection &text = dispatch.textSelection();
    // A drag step redraws a few lines: a highlight of many thousands is drawn only where the
    // redraw can change pixels.
    const std::optional<QRectF> area = paintableArea(painter);
    const QPainterPath path = area ? text.pathForCharSelectionInPage(int(page), *area)
                                   : text.pathForCharSelectionInPage(int(page));
    if (!path.isEmpty()) {
        painter.save();
        // Multiplying leaves black text black under the highlight. The save and restore around it
        // keep this mode from the layers drawn later.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillPath(path, look.textSelection);
        painter.restore();
    }
    if (text.rectangle().page == page) {
        QColor outline = look.textSelection;
        // The outline is the highlight's colour made more opaque: an alpha of 0.5 becomes 0.75,
        // and the sum is capped at 1.
        outline.setAlphaF(std::min(1.0f, outline.alphaF() + 0.25f));
        painter.setPen(outlinePen(outline, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(text.rectangle().rect);
    }
}

std::optional<QRectF> SelectionPainter::paintableArea(const QPainter &painter)
{
    bool invertible = false;
    const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    // The system clip is in device pixels.
    const QPaintEngine *engine = painter.paintEngine();
    const QRegion system = engine ? engine->systemClip() : QRegion();
    std::optional<QRectF> device;
    // An empty system region means that no system clip is set, not that nothing can be painted.
    if (!system.isEmpty())
        device = QRectF(system.boundingRect());
    if (painter.hasClipping()) {
        // Both clips are compared in device pixels, so the painter's own is mapped there first.
        // Clips of 0 to 100 and 50 to 150 leave 50 to 100.
        const QRectF clip = painter.deviceTransform().mapRect(painter.clipBoundingRect());
        device = device ? device->intersected(clip) : clip;
    }
    if (!device)
        return std::nullopt;
    // The margin is added before mapping back, so it is two device pixels at any zoom.
    return toLogical.mapRect(device->adjusted(-2, -2, 2, 2));
}

void SelectionPainter::drawCreation(QPainter &painter, const MouseDispatch &dispatch, float zoom)
{
    const auto item = dispatch.creation().newCreateItem();
    const auto stroke = std::dynamic_pointer_cast<RZPDFStrokeImprint>(item);
    // A free-hand stroke has a layer of its own in the page view while it is drawn.
    if (!stroke || dispatch.creation().isFreeHand())
        return;
    // Rendering waits until the object is finished: its paths are drawn live meanwhile.
    QPen pen(Qt::black);
    // A stroke width of 0.1 at zoom 2 is drawn 0.5 wide, one screen point, so thin strokes stay
    // visible.
    pen.setWidthF(std::max<double>(stroke->strokeWidthF(), 1.0 / zoom));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Polygons are drawn in page space already; shapes are fitted to their box.
    const QList<RZBezierPath> paths =
        dispatch.creation().isPolygon() ? stroke->bezierPaths() : stroke->renderedPaths();
    for (const auto &path : paths)
        painter.drawPath(path.painterPath());
}

void SelectionPainter::drawMeasurement(QPainter &painter, const MouseDispatch &dispatch, qsizetype page, float zoom)
{
    const auto &measurement = dispatch.band().measurement();
    const auto onPage = dispatch.context().page(page);
    if (!measurement || measurement->page() != page || !measurement->hasEndPoint() || !onPage)
        return;
    const QString label = measurement->labelString(dispatch.context().settings().measurementUnits);
    QFont font;
    font.setPointSizeF(12.0 / zoom);
    const QFontMetricsF metrics(font);
    // The label is measured before the drawing is worked out, because its size decides where it
    // fits beside the end point.
    const QSizeF labelSize(metrics.horizontalAdvance(label), metrics.height());
    const RZPDFMeasurement::Drawing drawn = measurement->drawing(zoom, labelSize, onPage->bounds());
    painter.save();
    painter.setPen(outlinePen(Qt::red, drawn.lineWidth));
    painter.setBrush(Qt::red);
    painter.drawLines({drawn.dimension, drawn.startWitness, drawn.endWitness});
    painter.drawPolygon(drawn.startArrow);
    painter.drawPolygon(drawn.endArrow);
    // Units that formatUnits does not know give an empty label; the lines and arrowheads are drawn
    // all the same.
    if (!label.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMeasurementLabel);
        painter.drawRect(QRectF(drawn.labelAt, labelSize));
        painter.setPen(Qt::black);
        painter.setFont(font);
        // labelAt is the bottom-left corner of the box, so the baseline is raised by the descent.
        drawLabel(painter, label, drawn.labelAt + QPointF(0, metrics.descent()), zoom);
    }
    painter.restore();
}

void SelectionPainter::drawLabel(QPainter &painter, const QString &text, QPointF at, float, double degrees)
{
    painter.save();
    // The text passes through these steps in reverse: it is flipped, then turned, then moved.
    // Turning before the move makes it pivot on its own baseline start instead of the page's
    // origin.
    painter.translate(at);
    painter.rotate(degrees);
    // The painter's y points up: the text is drawn flipped back.
    painter.scale(1, -1);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}
