/*
 * Drives an image operation over a list of pictures inside the undo group that the constructor
 * opens. Each step takes a picture's pixels if they are within the budget, runs the operation and
 * records the object now showing the result. The group is closed once, by whichever of finish and
 * cancel comes first.
 */
#include "model/commands/ImageToolRun.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/UndoManager.h>

ImageToolRun::ImageToolRun(qbpdf::UndoManager &undo, Items targets, ImageToolCommands::Operation operation,
                           QString name, QPointer<ObjectSelection> selection, int jpegQuality, qint64 pixelBudget)
    : m_undo(undo), m_targets(std::move(targets)), m_operation(std::move(operation)), m_name(std::move(name)),
      m_selection(std::move(selection)), m_jpegQuality(jpegQuality), m_pixelBudget(pixelBudget)
{
    const auto page = m_targets.isEmpty() ? nullptr : m_targets.first()->page();
    if (const auto document = page ? page->document() : nullptr) {
        m_document = document;
        m_wasEdited = document->isDocumentEdited();
    }
    m_undo.beginUndoGrouping();
}

ImageToolRun::~ImageToolRun()
{
    cancel();
}

void ImageToolRun::step()
{
    if (!m_open || atEnd())
        return;
    // The index moves on before the early return below, so a picture skipped for its size still
    // counts as done.
    const auto &target = m_targets.at(m_next++);
    const std::optional<QImage> pixels = ImageToolCommands::pixelsWithin(target, m_pixelBudget);
    if (!pixels) {
        ++m_tooLarge;
        return;
    }
    if (const auto picture =
            ImageToolCommands::applyTo(m_undo, target, m_operation(*pixels), m_selection, m_jpegQuality))
        m_changed.append(picture);
}

ImageToolRun::Items ImageToolRun::finish()
{
    if (m_open) {
        m_open = false;
        m_undo.setActionName(m_name);
        m_undo.endUndoGrouping();
    }
    return m_changed;
}

void ImageToolRun::cancel()
{
    // Clearing the flag here makes the destructor do nothing after finish or an earlier cancel.
    if (!std::exchange(m_open, false))
        return;
    m_undo.rollBackOpenGroup();
    m_changed.clear();
    if (const auto document = m_document.lock())
        document->setDocumentEdited(m_wasEdited);
}
