/*
 * Changes the picture, points or size of an image object and registers the way back with the undo
 * manager. changeImageRepForImprint only builds an ImageChange; changeImageRep applies it and
 * registers the inverse change through itself, so undoing runs the same code. expandImage instead
 * changes the geometry directly and registers the positions of the whole selection before and
 * after.
 */
#include "model/commands/ImageObjectCommands.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"

#include <QBPDFKit/support/UndoManager.h>

#include <algorithm>

namespace {

// Where a span of `size` starting at `position` starts once pushed back inside [start, start + length].
double pushedInside(double position, double size, double start, double length)
{
    // The start is corrected before the end. A span of 50 at 100 in a range from 0 to 120
    // overflows by 30 and moves to 70. A span longer than the range ends at its far end and so
    // begins before its start.
    double at = std::max(position, start);
    const float overflow = float(size + at - (start + length));
    if (overflow > 0)
        at -= overflow;
    return at;
}

} // namespace

QString ImageObjectCommands::actionName()
{
    return tr("Edit Image");
}

void ImageObjectCommands::markEdited(const RZPDFImprint &imprint)
{
    const auto page = imprint.page();
    if (const auto document = page ? page->document() : nullptr)
        document->setDocumentEdited(true);
}

void ImageObjectCommands::changeImageRepForImprint(qbpdf::UndoManager &undo,
                                                   const std::shared_ptr<RZPDFImprint> &imprint,
                                                   const std::shared_ptr<const RZImageRep> &rep, const QRectF &bounds,
                                                   const std::optional<Filter> &filter)
{
    ImageChange change{imprint, rep, imprint->geometry().controlPoints(), filter};
    if (bounds != imprint->geometry().bounds())
        change.points = RZControlPoints::rectangle(bounds.topLeft(), bounds.bottomRight());
    changeImageRep(undo, change);
}

void ImageObjectCommands::changeImageRep(qbpdf::UndoManager &undo, const ImageChange &change)
{
    RZPDFImprint &imprint = *change.imprint;
    markEdited(imprint);
    // Must be taken before the lines below change the object, or undo would lead back to the new
    // state. Its shared pointers keep the object and the earlier picture alive while the step is
    // held.
    const ImageChange inverse{change.imprint, imprint.content().imageRep(), imprint.geometry().controlPoints(),
                              change.filter};
    imprint.geometry().setControlPoints(change.points);
    // A change without a picture keeps the present one, so it can move or filter the object alone.
    if (change.rep)
        imprint.content().setImageRep(change.rep);
    // Undo puts the unfiltered picture back as it was; redo filters it again.
    if (change.filter && !undo.isUndoing()) {
        const QImage filtered =
            RZImageEditing::applyFilter(imprint.content().computeImageRep(), change.filter->kind, change.filter->amount);
        if (!filtered.isNull())
            imprint.content().setImageRep(RZImageRep::fromImage(filtered));
    }
    undo.registerUndo([&undo, inverse] { changeImageRep(undo, inverse); });
    undo.setActionName(actionName());
}

bool ImageObjectCommands::expandImage(qbpdf::UndoManager &undo, const ObjectSelection &selection, const QRectF &area,
                                      const QString &title)
{
    if (!selection.hasSelection())
        return false;
    const auto imprint = selection.items().last();
    ImprintGeometry &geometry = imprint->geometry();
    const ObjectSelection::Positions before = selection.positionsOfSelection();
    const QRectF drawn = geometry.drawnBounds();
    // Rules out a division by zero below, and nothing has been changed yet.
    if (drawn.width() <= 0 || drawn.height() <= 0 || area.isEmpty())
        return false;
    // The smaller ratio keeps both sides inside: 100 by 50 in an area of 200 by 200 gives 2, not
    // 4. An object larger than the area gets a factor below 1 and shrinks.
    const double factor = std::min(float(area.width() / drawn.width()), float(area.height() / drawn.height()));
    geometry.scaleAroundTranslation(QTransform::fromTranslate(-drawn.center().x(), -drawn.center().y()),
                                    QTransform::fromScale(factor, factor));
    // Measured again because scaling about the centre can cross an edge. An object 100 wide
    // centred at 50, doubled, runs from -50 to 150 and is moved by 50.
    const QRectF scaled = geometry.drawnBounds();
    const double x = pushedInside(scaled.x(), scaled.width(), area.x(), area.width());
    const double y = pushedInside(scaled.y(), scaled.height(), area.y(), area.height());
    PageObjectEdits::moveBy(imprint, QTransform::fromTranslate(x - scaled.x(), y - scaled.y()));
    markEdited(*imprint);
    PageObjectEdits::registerReposition(undo, selection.items(), before, selection.positionsOfSelection());
    undo.setActionName(title);
    return true;
}
