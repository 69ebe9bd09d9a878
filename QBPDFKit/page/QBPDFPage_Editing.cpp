/*
 * Finds the content under a point of the page and starts the edits made to it. Each change to the
 * content goes to a PageContentWriter or PageRotationRemover built on this page for that one call,
 * so no editing state stays behind here. What does last between calls is the undo manager, kept in
 * the page's seldom-used state.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "content/ContentHitTest.h"
#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/page/QBPDFPageInteractables.h>
#include <QBPDFKit/support/UndoManager.h>
#include "page/PageContentWriter.h"
#include "page/PageSeldomState.h"
#include "page/PageRotationRemover.h"

qbpdf::UndoManager &QBPDFPage::undoManager()
{
    qbpdf::PageSeldomState &seldom = d->seldom();
    // The giver owns the manager and the page, and the page is edited on the giver's thread.
    if (const auto given = seldom.givenUndoManager.lock())
        return *given;
    // The page's own manager is made on first need and then kept. A manager given later hides it
    // without removing it, so undos registered here come back into reach once the given one is
    // gone.
    if (!seldom.undoManager)
        seldom.undoManager = std::make_shared<qbpdf::UndoManager>();
    return *seldom.undoManager;
}

void QBPDFPage::setUndoManager(const std::weak_ptr<qbpdf::UndoManager> &manager)
{
    // Only a weak reference is stored, so the page does not keep the manager alive. An empty or
    // expired pointer makes undoManager() fall back to the page's own.
    d->seldom().givenUndoManager = manager;
}

std::shared_ptr<qbpdf::Interactable> QBPDFPage::interactable(QPointF point)
{
    // Text runs have their extent once their glyphs are measured.
    prepareForSelection();
    const auto structure = streamStructure();
    if (!structure)
        return nullptr;
    const auto group = qbpdf::ContentHitTest::groupAt(*structure, point);
    if (group.isEmpty())
        return nullptr;
    return QBPDFPageInteractables::inPageSpace(*this, std::make_shared<qbpdf::Interactable>(group));
}

void QBPDFPage::remove(const std::shared_ptr<qbpdf::Interactable> &interactable)
{
    qbpdf::PageContentWriter(*this).remove(interactable);
}

bool QBPDFPage::apply(const QTransform &transform, const std::shared_ptr<qbpdf::Interactable> &interactable)
{
    return qbpdf::PageContentWriter(*this).apply(transform, interactable);
}

bool QBPDFPage::position(const std::shared_ptr<qbpdf::Interactable> &interactable, const QRectF &rect)
{
    return qbpdf::PageContentWriter(*this).position(interactable, rect);
}

void QBPDFPage::setStreamFromStructure()
{
    qbpdf::PageContentWriter(*this).setStreamFromStructure();
}

bool QBPDFPage::removePageRotation()
{
    return qbpdf::PageRotationRemover(*this).removeRotation();
}
