#include "ui/editing/PageViewInsertion.h"

#include "model/commands/InsertionRouter.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageDragCodec.h"
#include "model/commands/PageListCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/CopyBuffer.h"
#include "ui/editing/DocDisplayContext.h"
#include "ui/editing/PageViewClipboard.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/ThumbView.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>

using namespace Qt::StringLiterals;

PageViewInsertion::PageViewInsertion(RZPDFDocDisplay &display, DocDisplayContext &context, ObjectEditCommands &commands)
    : QObject(&display), m_display(display), m_context(context), m_commands(commands)
{
    display.viewport()->setAcceptDrops(true);
    display.viewport()->installEventFilter(this);
}

bool PageViewInsertion::refuse(const QString &message)
{
    if (!message.isEmpty())
        m_context.showMessage(message);
    return false;
}

void PageViewInsertion::pasteClipboard()
{
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        paste(*data);
}

bool PageViewInsertion::insert(const QMimeData &data)
{
    const auto document = m_display.document();
    if (!document)
        return false;
    if (!document->permissions().canModify())
        return refuse(PageListCommands::modifyRefusal());
    const CopyBuffer &buffer = CopyBuffer::shared();
    if (data.hasFormat(PageViewClipboard::imprintsType) && !buffer.items().isEmpty() && m_commands.editingPage()) {
        // The buffer keeps its objects: every paste adds copies of its own.
        ObjectEditCommands::Items copies;
        for (const auto &item : buffer.items()) {
            auto copy = item->copy();
            copy->geometry().fixTransform();
            copies.append(copy);
        }
        m_commands.addItems(copies);
        return true;
    }
    InsertionRouter router(m_context, m_commands, m_display.viewSettings().viewState == 1);
    if (router.insert(data))
        return true;
    return refuse(router.refusal());
}

bool PageViewInsertion::paste(const QMimeData &data)
{
    const auto document = m_display.document();
    if (!document)
        return false;
    document->undoManager().beginUndoGrouping();
    const bool pasted = insert(data);
    document->undoManager().endUndoGrouping();
    if (pasted)
        document->undoManager().setActionName(PageListCommands::pasteActionName);
    m_display.viewport()->update();
    return pasted;
}

bool PageViewInsertion::drop(const QMimeData &data, QPointF viewPoint)
{
    const auto document = m_display.document();
    if (!document)
        return false;
    if (!document->permissions().canAssembleDocument())
        return refuse(PageListCommands::assemblyRefusal());
    const qsizetype pageIndex = m_context.pageAtViewPoint(viewPoint);
    if (pageIndex >= 0)
        m_context.setFirstPageInView(pageIndex);
    if (data.hasFormat(PageDragCodec::mimeType)) {
        // Pages of a grid of this process are copied in before the page pointed at.
        const auto payload = PageDragCodec::decode(data.data(PageDragCodec::mimeType));
        ThumbView *source = payload ? ThumbView::viewForToken(payload->token) : nullptr;
        const auto sourceDocument = source ? source->document() : nullptr;
        if (!sourceDocument)
            return false;
        const auto outcome = PageListCommands::copyPagesInto(*sourceDocument, payload->indexes, *document,
                                                             std::max<qsizetype>(pageIndex, 0) - 1);
        return outcome ? true : refuse(*outcome.refusal);
    }
    if (!paste(data))
        return false;
    const auto page = m_commands.editingPage();
    const ObjectEditCommands::Items selected = m_commands.selectedNonFormImprints();
    if (page && !selected.isEmpty() && pageIndex == m_context.firstPageInView()) {
        QRectF group;
        for (const auto &item : selected)
            group = group.united(item->geometry().drawnBounds());
        const QPointF point = m_context.pagePoint(pageIndex, viewPoint);
        for (const auto &item : selected)
            item->geometry().fixCenterOfRect(group, point, page->bounds());
    }
    m_display.setFocus(Qt::OtherFocusReason);
    return true;
}

bool PageViewInsertion::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        const bool ours = m_display.document() != nullptr;
        if (ours) {
            const auto location = m_display.locate(drag->position());
            if (location.pageIndex >= 0)
                m_context.setFirstPageInView(location.pageIndex);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *dropEvent = static_cast<QDropEvent *>(event);
        const bool dropped = drop(*dropEvent->mimeData(), m_display.locate(dropEvent->position()).view);
        dropEvent->setDropAction(Qt::CopyAction);
        dropped ? dropEvent->accept() : dropEvent->ignore();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
