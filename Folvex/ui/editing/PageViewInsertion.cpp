/*
 * Brings outside data into the document, from the clipboard or from a drag over the viewport. Both
 * ways build a fresh InsertionRouter, let it try, and on failure show the refusal it holds. The
 * event filter turns Qt's drag events into calls of drop, which first separates pages dragged from
 * a grid from everything else. Page and library drags name their source by a token, which must
 * lead to a live object before anything is taken from it.
 */
#include "ui/editing/PageViewInsertion.h"

#include "model/commands/InsertionRouter.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageDragCodec.h"
#include "model/commands/PageListCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/library/LibraryDragCodec.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"
#include "ui/editing/DocDisplayContext.h"
#include "ui/library/LibraryPanel.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/ThumbView.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>

using namespace Qt::StringLiterals;

// Drag events arrive at the viewport, not at the view around it, so the viewport accepts the drops
// and carries the filter.
PageViewInsertion::PageViewInsertion(RZPDFDocDisplay &display, DocDisplayContext &context, ObjectEditCommands &commands)
    : QObject(&display), m_display(display), m_context(context), m_commands(commands)
{
    display.viewport()->setAcceptDrops(true);
    display.viewport()->installEventFilter(this);
}

// Returns false every time, so that callers can show the reason and report the failure in one
// return statement.
bool PageViewInsertion::refuse(const QString &message)
{
    if (!message.isEmpty())
        m_context.showMessage(message);
    return false;
}

void PageViewInsertion::pasteClipboard()
{
    // The clipboard can have no data object. The result of paste is not needed, as it has already
    // shown any refusal.
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        paste(*data);
}

InsertionRouter PageViewInsertion::router() const
{
    // A router is made for each paste or drop, so it gets the view state of that moment and holds
    // no refusal from an earlier one.
    InsertionRouter router(m_context, m_commands, m_display.viewSettings().viewState == 1);
    router.setCellPlacer([](const QMimeData &data, ObjectEditCommands &commands) -> std::optional<QString> {
        // Only cells of a panel alive in this process are placed.
        const auto cell = LibraryDragCodec::decode(data);
        // Stays null when the data cannot be decoded or no panel has the token; both end in the
        // log line.
        LibraryPanel *panel = cell ? LibraryPanel::panelForToken(cell->token) : nullptr;
        if (!panel) {
            QBLogging::write(u"Library data ignored: it names no library panel of this program"_s);
            return QString();
        }
        return panel->placeDragged(commands, cell->category, cell->row, cell->column, cell->family);
    });
    return router;
}

bool PageViewInsertion::paste(const QMimeData &data)
{
    InsertionRouter insertion = router();
    // Pages a grid copied go in as pages; anything else is pasted onto the page.
    const auto pages = ThumbView::copiedPagesIn(data);
    const bool pasted = pages ? insertion.pastePages(*pages) : insertion.pasteStep(data);
    // The refusal is read from the router that made the attempt, and only after it failed.
    return pasted || refuse(insertion.refusal());
}

bool PageViewInsertion::drop(const QMimeData &data, QPointF viewPoint)
{
    InsertionRouter insertion = router();
    const qsizetype pageIndex = m_context.pageAtViewPoint(viewPoint);
    bool dropped = false;
    // Data in the page format is handled in this branch alone: if its payload or source is no
    // good, the drop fails without a message and its other formats are not tried.
    if (data.hasFormat(PageDragCodec::mimeType)) {
        // Only pages of a grid alive in this process are taken.
        const auto payload = PageDragCodec::decode(data.data(PageDragCodec::mimeType));
        ThumbView *source = payload ? ThumbView::viewForToken(payload->token) : nullptr;
        const auto sourceDocument = source ? source->document() : nullptr;
        if (!sourceDocument)
            return false;
        dropped = insertion.dropPages(*sourceDocument, payload->indexes, pageIndex);
    } else {
        dropped = insertion.drop(data, pageIndex, pagePoint(pageIndex, viewPoint));
    }
    if (!dropped)
        return refuse(insertion.refusal());
    m_display.viewport()->update();
    m_display.setFocus(Qt::OtherFocusReason);
    return true;
}

// Beside the pages the index is negative and has no page space, so the point is (0, 0); the router
// still gets the negative index.
QPointF PageViewInsertion::pagePoint(qsizetype pageIndex, QPointF viewPoint) const
{
    return pageIndex >= 0 ? m_context.pagePoint(pageIndex, viewPoint) : QPointF();
}

bool PageViewInsertion::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // The kind of data is not tested during the drag: with a document open every drag is
        // accepted, and a refusal comes only at the drop.
        const bool ours = m_display.document() != nullptr;
        if (ours) {
            const auto location = m_display.locate(drag->position());
            // The page under the pointer becomes the current one as the drag moves. Between pages
            // the last one stays.
            if (location.pageIndex >= 0)
                m_context.setFirstPageInView(location.pageIndex);
            // Always a copy, whatever the source proposed, so the source is not told to remove
            // what it gave. Set before accept, which keeps the action chosen here.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *dropEvent = static_cast<QDropEvent *>(event);
        // The event's position is in the viewport; locate converts it to the view space that drop
        // expects.
        const bool dropped = drop(*dropEvent->mimeData(), m_display.locate(dropEvent->position()).view);
        dropEvent->setDropAction(Qt::CopyAction);
        dropped ? dropEvent->accept() : dropEvent->ignore();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
