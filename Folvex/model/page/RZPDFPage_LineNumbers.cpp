// Numbering text lines with a column of numbers placed as an ordinary, locked page object.
#include "model/page/RZPDFPage.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/LineNumberColumn.h"

#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

namespace {

// Null for a baseline without blobs; callers must check.
std::shared_ptr<QBPDFTextBlob> firstBlobOf(QBPDFBaseline &baseline)
{
    return baseline.blobs().isEmpty() ? nullptr : baseline.blobs().first();
}

} // namespace

// Returns null, leaving the page unchanged, when no column can be laid out or its PDF data gives
// no engine object. Otherwise the new object is already on the page, with its undo registered.
std::shared_ptr<RZPDFImprint> RZPDFPage::insertLineNumbersForBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines,
                                                                       const QFont &font)
{
    // Baselines are in page space; the column is placed in imprint space.
    const QPointF origin = croppedMediaBox().topLeft();
    // One entry per baseline, in the same order: the sameLine callback below uses the layout's
    // line indexes to look up the baselines.
    QList<LineNumberColumn::Line> lines;
    for (const auto &baseline : baselines) {
        const auto blob = firstBlobOf(*baseline);
        // With the box origin at (20, 30), a baseline at (120, 530) is laid out at (100, 500). A
        // baseline without a blob is passed with font size 0.
        lines.append({baseline->bounds().translated(-origin), blob ? blob->gstate().TfontSize() : 0.0});
    }
    const auto sameLine = [&baselines](qsizetype numbered, qsizetype line) {
        const auto numberedBlob = firstBlobOf(*baselines.at(numbered));
        const auto blob = firstBlobOf(*baselines.at(line));
        return numberedBlob && blob && blob->onSameLineAs(*numberedBlob);
    };
    const std::optional<LineNumberColumn> column = LineNumberColumn::layout(lines, sameLine);
    if (!column)
        return nullptr;
    const QRectF pageBounds = bounds();
    // The column reaches from 0 to the far edge of the page's bounds, so an offset counts too: y
    // 10 and height 800 give 810.
    const double height = pageBounds.y() + pageBounds.height();
    const auto pdfImprint = QBPDFImprint::imprintWithData(column->pdfData(height, font), {0, 0});
    if (!pdfImprint)
        return nullptr;
    pdfImprint->setSize({column->edge, height});
    const auto imprint = RZPDFImprint::imprintWith(pdfImprint, shared_from_this());
    imprint->storedForm().setLocked(true);
    addLineNumbersImprint(imprint);
    return imprint;
}

void RZPDFPage::addLineNumbersImprint(const std::shared_ptr<RZPDFImprint> &imprint)
{
    // Called for its effect alone, before the new object is added; the result is not used.
    imprints();
    addImprintsFromArray({imprint});
    registerLineNumbersUndo(&RZPDFPage::clearLineNumbersImprint, imprint);
}

void RZPDFPage::clearLineNumbersImprint(const std::shared_ptr<RZPDFImprint> &imprint)
{
    removeImprint(imprint);
    registerLineNumbersUndo(&RZPDFPage::addLineNumbersImprint, imprint);
}

// Takes the method that reverses the step just made. That method registers its own opposite when
// it runs, so undo and redo keep alternating between adding and clearing.
void RZPDFPage::registerLineNumbersUndo(void (RZPDFPage::*undo)(const std::shared_ptr<RZPDFImprint> &),
                                        const std::shared_ptr<RZPDFImprint> &imprint)
{
    const auto owner = m_document.lock();
    if (!owner)
        return;
    // Adding, undoing and redoing alike leave the document changed from its file.
    owner->markEdited();
    // The page is held weakly, so the undo entry does not keep it alive and does nothing once it
    // is gone. The object is held strongly, because after clearing the entry may be all that still
    // owns it.
    owner->documentUndoManager().registerUndo([page = weak_from_this(), undo, imprint] {
        if (const auto held = page.lock())
            (held.get()->*undo)(imprint);
    });
}
