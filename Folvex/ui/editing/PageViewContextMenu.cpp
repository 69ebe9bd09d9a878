#include "ui/editing/PageViewContextMenu.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QAction>
#include <QMenu>

PageViewContextMenu::PageViewContextMenu(RZPDFDocDisplay &display, MouseDispatch &dispatch, PageViewCommands &commands,
                                         ObjectEditCommands &objectCommands)
    : QObject(&display),
      m_display(display),
      m_dispatch(dispatch),
      m_commands(commands),
      m_objectCommands(objectCommands),
      m_menu(new QMenu(&display))
{
    m_delete = m_menu->addAction(tr("Delete"), this, [this] { m_commands.deleteSelection(); });
    m_menu->addSeparator();
    QMenu *arrange = m_menu->addMenu(tr("Arrange"));
    using Arrangement = ObjectEditCommands::Arrangement;
    for (const Arrangement arrangement :
         {Arrangement::forward, Arrangement::toFront, Arrangement::backward, Arrangement::toBack})
        m_arrange.append(arrange->addAction(PageObjectActions::arrangementTitle(arrangement), this,
                                            [this, arrangement] { m_objectCommands.arrangeSelection(arrangement); }));
    arrange->addSeparator();
    m_lock = arrange->addAction(tr("Lock"), this, [this] { m_objectCommands.lockSelection(); });
    m_unlockAll = arrange->addAction(tr("Unlock All"), this, [this] { m_objectCommands.unlockAll(); });
    m_menu->addSeparator();
    m_rotateLeft = m_menu->addAction(tr("Rotate Left"), this, [this] { rotate(PageCommands::left); });
    m_rotateRight = m_menu->addAction(tr("Rotate Right"), this, [this] { rotate(PageCommands::right); });
    connect(m_menu, &QMenu::aboutToShow, this, &PageViewContextMenu::validate);
    auto *key = new QAction(this);
    key->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    // The view's own keys: a field typed in opens its own menu.
    key->setShortcutContext(Qt::WidgetShortcut);
    connect(key, &QAction::triggered, this, &PageViewContextMenu::popupAtSelection);
    m_display.addAction(key);
}

void PageViewContextMenu::popup(const QPoint &globalPosition)
{
    m_menu->popup(globalPosition);
}

void PageViewContextMenu::popupAtSelection()
{
    const QRect sight = m_display.viewport()->rect();
    QPoint at = sight.center();
    if (const std::optional<QRectF> selected = selectionInView()) {
        const QPoint middle = m_display.viewToViewport().map(selected->center()).toPoint();
        if (sight.contains(middle))
            at = middle;
    }
    popup(m_display.viewport()->mapToGlobal(at));
}

std::optional<QRectF> PageViewContextMenu::selectionInView() const
{
    qsizetype page = m_dispatch.editingPage();
    QRectF inPage;
    if (m_dispatch.selection().hasSelection()) {
        inPage = m_dispatch.selection().selectionBoundsRectanglePrecise();
    } else {
        const TextSelection &text = m_dispatch.textSelection();
        page = text.normalized().startPage;
        const auto range = page >= 0 ? text.selectedCharRangeInPage(int(page)) : std::nullopt;
        if (!range)
            return std::nullopt;
        inPage = text.boundsForCharRange(*range, int(page));
        // A range on no line has no bounds.
        if (inPage.width() < 0)
            return std::nullopt;
    }
    if (!m_dispatch.context().page(page))
        return std::nullopt;
    return inPage.translated(m_dispatch.context().viewRectForPage(page).topLeft());
}

void PageViewContextMenu::validate()
{
    const auto document = m_display.document();
    const bool fine = m_dispatch.toolState().paletteItemSelectsFine();
    const auto &selection = m_dispatch.selection();
    m_delete->setEnabled(m_commands.canDelete());
    const bool selected = document && !fine && selection.hasSelection();
    for (QAction *action : std::as_const(m_arrange))
        action->setEnabled(selected);
    m_lock->setEnabled(selected);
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

void PageViewContextMenu::rotate(qint64 degrees)
{
    if (const auto document = m_display.document())
        PageCommands::rotatePages(*document, {m_dispatch.editingPage()}, degrees);
}
