/*
 * Builds stroke objects for the library and draws their icons. Built-in shapes and proofreader's
 * marks both end in imprintFromPaths(), which moves a drawing to the origin; marks pass through
 * proofreaderCell() first to be turned upright. The grid is filled sheet by sheet through
 * addMarks(), and icon() draws any of these objects at the scale iconLayout() picks.
 */
#include "model/library/LibraryContents.h"

#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/ImprintStoredForm.h"
#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZPDFStrokeImprint.h"

#include <QFile>
#include <QPainter>
#include <cmath>

namespace {

// The scale beyond which a drawing counts as long and thin.
constexpr double kThinRatio = 8;

Qt::PenCapStyle capStyle(const RZBezierPath &path)
{
    switch (path.lineCapStyle()) {
    case RZBezierPath::RoundCap: return Qt::RoundCap;
    case RZBezierPath::SquareCap: return Qt::SquareCap;
    default: return Qt::FlatCap;
    }
}

} // namespace

// The object starts with a provisional 72-point box that is replaced once the bounds are known.
// Paths spanning x 10 to 40 and y 20 to 60 move by -10 and -20 and get a box from (0, 0) to (30,
// 40). sizeToFit() comes last, when paths and line width are final.
std::shared_ptr<RZPDFStrokeImprint> LibraryContents::imprintFromPaths(const Drawing &paths)
{
    const auto stroke = RZPDFStrokeImprint::imprintWith(nullptr, nullptr);
    stroke->setBeingCreated(true);
    stroke->geometry().setRectControlPointsOrigin({0, 0}, {72, 72}, 0);
    stroke->storedForm().setColor(QBPDFColor::colorWithWhite(0));
    stroke->setFillColor(std::nullopt);
    stroke->setStrokeWidthF(1.0f);
    stroke->geometry().normalizeRectangle();
    // The 0 stands where icon() passes the stroke width, so the shift follows the outlines alone.
    const QRectF bounds = RZPDFStrokeImprint::boundsForPaths(paths, 0);
    Drawing moved = paths;
    for (RZBezierPath &path : moved)
        path.applyTransform(QTransform::fromTranslate(-bounds.x(), -bounds.y()));
    stroke->setBezierPaths(moved);
    stroke->geometry().setRectControlPointsOrigin({0, 0}, QPointF(bounds.width(), bounds.height()), 0);
    stroke->setBeingCreated(false);
    stroke->sizeToFit();
    return stroke;
}

QList<std::shared_ptr<RZPDFStrokeImprint>> LibraryContents::builtinShapes()
{
    QList<std::shared_ptr<RZPDFStrokeImprint>> shapes;
    for (int index = 0; index < RZBezierShapes::kBuiltInCount; ++index)
        shapes.append(imprintFromPaths({RZBezierShapes::builtInShape(RZBezierShapes::BuiltIn(index))}));
    return shapes;
}

LibraryContents::IconLayout LibraryContents::iconLayout(const QRectF &bounds, int size, float yOffset)
{
    // At size 48 without offset, 46 points are left for the drawing. A 100 by 92 drawing gets
    // scale 0.5 and an icon 52 wide; 100 by 23 would get 2 but is held at 1; 100 by 2 is thin
    // enough to be enlarged, up to 2. A height of 0 gives scale 1, which also keeps the ratio
    // below from dividing by zero.
    double scale = bounds.height() > 0 ? ((size - 2) - yOffset) / bounds.height() : 1;
    if (scale > 1)
        scale = bounds.width() / bounds.height() > kThinRatio ? std::min(scale, 2.0) : 1;
    return {scale, QSizeF(std::floor(bounds.width() * scale) + 2, size)};
}

QImage LibraryContents::icon(RZPDFStrokeImprint &imprint, int size, float yOffset, double pixelRatio)
{
    const QList<RZBezierPath> paths = imprint.bezierPaths();
    const IconLayout layout = iconLayout(RZPDFStrokeImprint::boundsForPaths(paths, imprint.strokeWidthF()), size, yOffset);
    // The buffer is sized in device pixels, while the painting below uses points through the
    // device pixel ratio.
    QImage image((layout.size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Icons are drawn with y up, as the paths are.
    painter.translate(0, layout.size.height());
    painter.scale(1, -1);
    painter.translate(1, yOffset + 1);
    painter.scale(0.9 * layout.scale, 0.9 * layout.scale);
    // The painter also scales the pen, so dividing by the scale cancels that: a width of 1 comes
    // out as 1.3 * 0.9 = 1.17 points in large and small drawings alike.
    const double lineScale = 1.3 / layout.scale;
    for (const RZBezierPath &path : paths) {
        const QPainterPath drawn = path.painterPath();
        if (path.filled())
            painter.fillPath(drawn, Qt::black);
        if (path.stroked()) {
            const double width = path.isSVG() ? path.lineWidth() : imprint.strokeWidthF();
            painter.strokePath(drawn, QPen(Qt::black, width * lineScale, Qt::SolidLine, capStyle(path)));
        }
    }
    return image;
}

std::shared_ptr<RZPDFStrokeImprint> LibraryContents::proofreaderCell(Drawing drawing)
{
    QRectF united;
    // Empty paths are left out, as their bounds would not describe anything drawn.
    for (const RZBezierPath &path : std::as_const(drawing))
        if (!path.isEmpty())
            united = united.isNull() ? path.bounds() : united.united(path.bounds());
    // Maps y to bottom minus y and x to x minus left: in a drawing from y 10 to 30, y 10 becomes
    // 20 and y 30 becomes 0.
    const QTransform flip(1, 0, 0, -1, -united.x(), united.y() + united.height());
    for (RZBezierPath &path : drawing)
        path.applyTransform(flip);
    return imprintFromPaths(drawing);
}

// Each row adds exactly three cells and one tool tip, which keeps rowCount() and rowToolTips in
// step. `left` counts drawings not yet placed: with 2 editing, 1 proofreading and 0 margin
// drawings it falls from 3 to 1, so a second row follows with only its first cell filled. A mark
// without drawings still gets one row of null cells.
void LibraryContents::addMarks(ProofreaderGrid &grid, const QList<SvgMarks::Mark> &marks)
{
    for (const SvgMarks::Mark &mark : marks) {
        const QList<Drawing> *groups[] = {&mark.editing, &mark.proofreading, &mark.margin};
        qsizetype left = mark.editing.size() + mark.proofreading.size() + mark.margin.size();
        for (const QList<Drawing> *group : groups) {
            grid.cells.append(group->isEmpty() ? nullptr : proofreaderCell(group->first()));
            left -= group->isEmpty() ? 0 : 1;
        }
        grid.rowToolTips.append(mark.name);
        if (left <= 0)
            continue;
        for (const QList<Drawing> *group : groups)
            grid.cells.append(group->size() > 1 ? proofreaderCell(group->at(1)) : nullptr);
        grid.rowToolTips.append(mark.name);
    }
}

LibraryContents::ProofreaderGrid LibraryContents::proofreaderGrid(const QString &dataFolder)
{
    ProofreaderGrid grid;
    for (const char *name : {"marks1.svg", "marks2.svg"}) {
        QFile file(dataFolder + u'/' + QString::fromLatin1(name));
        // A fresh reader for each sheet, while the grid is shared, so rows of the first sheet
        // precede those of the second.
        SvgMarks marks;
        if (file.open(QIODevice::ReadOnly) && marks.importData(file.readAll()))
            addMarks(grid, marks.marks());
    }
    return grid;
}
