#include "ui/editing/PageViewContextMenu.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/PageRotation.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageObjectEdits.h"
#include "services/pageview/FineSelectionTool.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QMenu>

PageViewContextMenu::PageViewContextMenu(RZPDFDocDisplay &display, MouseDispatch &dispatch, FineSelectionTool &fine)
    : QObject(&display), m_display(display), m_dispatch(dispatch), m_fine(fine), m_menu(new QMenu(&display))
{
    m_delete = m_menu->addAction(tr("Delete"), this, &PageViewContextMenu::deleteSelection);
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
    m_delete->setEnabled(document && (fine ? m_fine.selectedInteractable() != nullptr
                                           : selection.hasSelection() && !selection.containsLockedItem()));
    const bool turnable = document && document->pageCount() > 0 && document->permissions().canAssembleDocument();
    m_rotateLeft->setEnabled(turnable);
    m_rotateRight->setEnabled(turnable);
}

void PageViewContextMenu::deleteSelection()
{
    if (m_dispatch.toolState().paletteItemSelectsFine()) {
        m_fine.deleteSelected();
        return;
    }
    ObjectSelection &selection = m_dispatch.selection();
    PageObjectEdits::deleteItems(m_dispatch.context().undoManager(), selection.items(), &selection);
}

void PageViewContextMenu::rotate(qint64 degrees)
{
    const auto document = m_display.document();
    if (!document || !PageRotation::rotatePage(*document, m_display.layout().startingPageInView(), degrees))
        return;
    // The page may now be landscape: the pages are laid out anew.
    m_display.reloadPages();
}
