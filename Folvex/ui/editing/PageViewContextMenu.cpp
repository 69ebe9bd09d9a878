#include "ui/editing/PageViewContextMenu.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/PageRotation.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/editing/PageViewContext.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QMenu>

PageViewContextMenu::PageViewContextMenu(RZPDFDocDisplay &display, MouseDispatch &dispatch, PageViewCommands &commands)
    : QObject(&display), m_display(display), m_dispatch(dispatch), m_commands(commands), m_menu(new QMenu(&display))
{
    m_delete = m_menu->addAction(tr("Delete"), this, [this] { m_commands.deleteSelection(); });
    m_menu->addSeparator();
    QMenu *arrange = m_menu->addMenu(tr("Arrange"));
    m_lock = arrange->addAction(tr("Lock"), this, &PageViewContextMenu::lockSelection);
    m_unlockAll = arrange->addAction(tr("Unlock All"), this, &PageViewContextMenu::unlockAll);
    m_menu->addSeparator();
    m_rotateLeft = m_menu->addAction(tr("Rotate Left"), this, [this] { rotate(PageRotation::left); });
    m_rotateRight = m_menu->addAction(tr("Rotate Right"), this, [this] { rotate(PageRotation::right); });
    connect(m_menu, &QMenu::aboutToShow, this, &PageViewContextMenu::validate);
}

void PageViewContextMenu::popup(const QPoint &globalPosition)
{
    m_menu->popup(globalPosition);
}

void PageViewContextMenu::validate()
{
    const auto document = m_display.document();
    const bool fine = m_dispatch.toolState().paletteItemSelectsFine();
    const auto &selection = m_dispatch.selection();
    m_delete->setEnabled(m_commands.canDelete());
    m_lock->setEnabled(document && !fine && selection.hasSelection());
    const auto page = editingPage();
    m_unlockAll->setEnabled(page && !page->lockedItemsInLayer(0).isEmpty());
    const bool turnable = page && document->permissions().canAssembleDocument();
    m_rotateLeft->setEnabled(turnable);
    m_rotateRight->setEnabled(turnable);
}

std::shared_ptr<RZPDFPage> PageViewContextMenu::editingPage() const
{
    return m_dispatch.context().page(m_dispatch.editingPage());
}

void PageViewContextMenu::lockSelection()
{
    ObjectSelection &selection = m_dispatch.selection();
    PageObjectEdits::toggleLockItems(m_dispatch.context().undoManager(), selection.items(), &selection);
}

void PageViewContextMenu::unlockAll()
{
    if (const auto page = editingPage()) {
        PageObjectEdits::toggleLockItems(m_dispatch.context().undoManager(), page->lockedItemsInLayer(0),
                                         &m_dispatch.selection());
    }
}

void PageViewContextMenu::rotate(qint64 degrees)
{
    if (const auto document = m_display.document())
        PageRotation::rotatePage(*document, m_dispatch.editingPage(), degrees);
}
