/*
 * Builds the outline tree with its actions and menu once, then binds them to a document in attach
 * and lets go of it in detach. Row and page changes restart a timer that collects the displayed
 * items with their destination pages and heights; scrolling only tests the items already collected
 * against the visible area. A selection change is first cut down to what the model allows, then
 * sets the actions, then moves the page view. Two flags, m_pruning and m_skipNavigation, hold back
 * parts of that path while the controller itself changes the selection.
 */
#include "ui/sidebar/RZBookmarksViewController.h"

#include "model/document/RZPDFDocument.h"
#include "model/sidebar/OutlineModel.h"
#include "platform/RZLocalizedString.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/PaneKeys.h"
#include "ui/sidebar/RZBookmarksOutlineView.h"
#include "ui/window/CommandIcons.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A destination that fits the page (or its height) has no top of its own: it shows the page's.
double destinationTop(const QBPDFOutline &item, qint64 page, double pageHeight)
{
    const auto destination = item.destination();
    // Without a destination or a page there is no height to read, so 0 stands in and the fit mode
    // is not asked.
    if (!destination || page < 0)
        return 0;
    const QBPDFFitMode fit = destination->fit();
    if (fit == QBPDFFitModeFit || fit == QBPDFFitModeFitB || fit == QBPDFFitModeFitV)
        return pageHeight;
    // Other fit modes give their own top. On a page 792 high, a destination that fits the page
    // yields 792, one with a top of 500 yields 500.
    return destination->top();
}

} // namespace

RZBookmarksViewController::RZBookmarksViewController()
{
    m_cacheTimer.setSingleShot(true);
    m_cacheTimer.setInterval(kCacheDelayMs);
    connect(&m_cacheTimer, &QTimer::timeout, this, &RZBookmarksViewController::performCacheDestinations);
}

RZBookmarksViewController::~RZBookmarksViewController()
{
    // The widget is not deleted here and may outlive the controller, so the tree has to lose its
    // model before m_model is destroyed with the other members.
    detach();
}

RZBookmarksOutlineView *RZBookmarksViewController::outlineView() const
{
    // Null until widget() has run, and again once the tree is destroyed, because m_tree is a
    // QPointer.
    return m_tree;
}

QString RZBookmarksViewController::title() const
{
    return QCoreApplication::translate("SidebarController", "Bookmarks");
}

QWidget *RZBookmarksViewController::widget()
{
    // The QPointer turns null if the widget's owner deletes it; the next call then builds a new
    // one.
    if (m_widget)
        return m_widget;
    m_widget = new QWidget;
    m_widget->setObjectName(title());
    // The filter watches for the Show event, since marks are not worked out while the tree is
    // hidden.
    m_widget->installEventFilter(this);
    m_tree = new RZBookmarksOutlineView(m_widget);
    m_tree->setObjectName(u"bookmarksOutline"_s);
    auto *button = new QToolButton(m_widget);
    button->setObjectName(u"bookmarksActions"_s);
    button->setText(QCoreApplication::translate("RZBookmarksViewController", "Actions"));
    button->setIcon(CommandIcons::forCommand(u"moreCommands:"_s));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(button->text());
    button->setAccessibleName(button->text());
    button->setPopupMode(QToolButton::InstantPopup);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    layout->addWidget(button, 0, Qt::AlignLeft);
    // The actions take the tree as their parent, so it must exist by now, and the menu below needs
    // the finished actions.
    makeActions();
    auto *menu = new QMenu(button);
    menu->addActions({m_actions.add, m_actions.remove, m_actions.copy});
    menu->addSeparator();
    menu->addActions({m_actions.expandSelected, m_actions.collapseSelected, m_actions.expandAll, m_actions.collapseAll});
    // One menu serves the button and the context menu. The enabled states are set as it opens,
    // because expanding a row, for one, changes them without a change of selection.
    connect(menu, &QMenu::aboutToShow, this, &RZBookmarksViewController::updateActions);
    button->setMenu(menu);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so it is mapped through
    // the viewport and not through the tree.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(m_tree->viewport()->mapToGlobal(at)); });
    connect(m_tree, &RZBookmarksOutlineView::visibleRowsChanged, this, &RZBookmarksViewController::cacheDestinations);
    return m_widget;
}

void RZBookmarksViewController::makeActions()
{
    // The slot may be a member function or a lambda. With this as the context object, the
    // connection ends when the controller goes.
    auto action = [this](const QString &text, const QList<QKeySequence> &keys, auto slot) {
        auto *made = new QAction(text, m_tree);
        made->setShortcuts(keys);
        // The keys work while the tree has the focus; the menus carry the window's own items.
        made->setShortcutContext(Qt::WidgetShortcut);
        connect(made, &QAction::triggered, this, slot);
        // A widget shortcut works only on a widget that holds the action, so being the action's
        // parent is not enough.
        m_tree->addAction(made);
        return made;
    };
    m_actions.add = action(RZLocalizedString("Add Bookmark"), {}, &RZBookmarksViewController::addBookmark);
    m_actions.remove = action(QCoreApplication::translate("RZBookmarksViewController", "Remove Bookmark"),
                              {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)},
                              &RZBookmarksViewController::removeBookmarkEntry);
    m_actions.copy = action(RZLocalizedString("Copy as Text"), {QKeySequence::Copy}, &RZBookmarksViewController::copy);
    m_actions.expandSelected = action(QCoreApplication::translate("RZBookmarksViewController", "Expand Selected Items"), {},
                                      [this] { m_tree->expandSelectedItems(); });
    m_actions.collapseSelected = action(QCoreApplication::translate("RZBookmarksViewController", "Collapse Selected Items"),
                                        {}, [this] { m_tree->collapseSelectedItems(); });
    m_actions.expandAll = action(QCoreApplication::translate("RZBookmarksViewController", "Expand All"), {},
                                 [this] { m_tree->expandAll(); });
    m_actions.collapseAll = action(QCoreApplication::translate("RZBookmarksViewController", "Collapse All"), {},
                                   [this] { m_tree->collapseAll(); });
    PaneKeys::install(m_tree);
}

void RZBookmarksViewController::updateActions()
{
    const auto selected = m_tree->selectedItems();
    // With no document this is false, which disables adding and removing; copying depends on the
    // selection alone.
    const bool canAssemble = m_document && m_document->permissions().canAssembleDocument();
    m_actions.add->setEnabled(m_model && canAssemble);
    // The first selected item decides for the whole selection, and it is tested for null before it
    // is dereferenced.
    m_actions.remove->setEnabled(canAssemble && !selected.isEmpty() && selected.first()
                                 && OutlineModel::isRemovable(*selected.first()));
    m_actions.copy->setEnabled(!selected.isEmpty());
    m_actions.expandSelected->setEnabled(m_tree->canExpandSelectedItems());
    m_actions.collapseSelected->setEnabled(m_tree->canCollapseSelectedItems());
}

void RZBookmarksViewController::attach(const SidebarContext &context)
{
    // Ends an earlier binding, so that a second attach does not leave two sets of connections.
    detach();
    widget();
    m_document = context.document;
    m_pageView = context.pageView;
    m_model = std::make_unique<OutlineModel>(m_document);
    m_tree->setModel(m_model.get());
    // setModel gives the tree a new selection model, so this connection must follow it and is made
    // again at each attach.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RZBookmarksViewController::selectionChanged);
    RZPDFDocument *document = m_document.get();
    // A read, a save that adopted what it wrote and a revert bring another outline.
    m_connections << connect(document, &RZPDFDocument::pagesWereSavedOrReverted, this, &RZBookmarksViewController::refresh);
    // Page edits move destinations to other page numbers; removed pages take their items along.
    m_connections << connect(document, &RZPDFDocument::pagesChanged, this, &RZBookmarksViewController::pagesChanged);
    m_connections << connect(document, &RZPDFDocument::pagesWereReordered, this, &RZBookmarksViewController::refresh);
    // The count that pagesChanged compares with to tell a page edit from added or removed pages.
    m_pageCount = document->pageCount();
    if (m_pageView) {
        // Scrolling alters only what is in sight, not where destinations lie, so it uses the
        // entries already collected and leaves the timer alone.
        for (QScrollBar *bar : {m_pageView->verticalScrollBar(), m_pageView->horizontalScrollBar()})
            m_connections << connect(bar, &QScrollBar::valueChanged, this, &RZBookmarksViewController::updateHighlightedOutlines);
        m_connections << connect(m_pageView, &RZPDFDocDisplay::startingPageInViewChanged, this,
                                 &RZBookmarksViewController::updateHighlightedOutlines);
    }
    // If the pane is still hidden when the timer fires, nothing is computed; the Show event makes
    // up for it.
    cacheDestinations();
}

void RZBookmarksViewController::detach()
{
    // Signals are cut before the members they use are cleared. The whole method can run twice in a
    // row, as attach and the destructor may cause.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_cacheTimer.stop();
    m_lastSelection.clear();
    // The tree holds a plain pointer to the model, so it is told to drop it before the reset below
    // destroys it.
    if (m_tree)
        m_tree->setModel(nullptr);
    m_model.reset();
    m_document.reset();
    m_pageView = nullptr;
    m_marks = {};
}

bool RZBookmarksViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The zero timer waits for the event loop, so the widget has handled its Show event when the
    // rows are read. The event itself is passed on as usual.
    if (watched == m_widget && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &RZBookmarksViewController::performCacheDestinations);
    return QObject::eventFilter(watched, event);
}

void RZBookmarksViewController::refresh()
{
    if (m_model)
        m_model->refresh();
    // The entries still hold items of the outline as it was, so they are collected again after the
    // model has been read anew.
    cacheDestinations();
}

void RZBookmarksViewController::pagesChanged()
{
    const qint64 count = m_document ? m_document->pageCount() : 0;
    // exchange stores the new count and returns the old one. Going from 10 pages to 9 compares 10
    // with 9 and reads the outline again; a further edit that keeps 9 pages only renews the marks.
    if (std::exchange(m_pageCount, count) != count)
        refresh();
    else
        cacheDestinations();
}

bool RZBookmarksViewController::isVisible() const
{
    // A widget counts as visible only if its ancestors are too, so a pane inside a hidden parent
    // is treated as hidden.
    return m_tree && m_tree->isVisible();
}

void RZBookmarksViewController::addBookmark()
{
    if (!m_model || !m_pageView)
        return;
    // A negative answer from the page view is raised to 0, the first page.
    const qint64 page = std::max<qint64>(m_pageView->pageClosestToCenter(), 0);
    const OutlineModel::Added added = m_model->addBookmarkToPage(page);
    if (added.result == OutlineModel::AddResult::refused) {
        QApplication::beep();
        return;
    }
    // Selecting calls selectionChanged before selectItem returns. The flag stops it from going to
    // the bookmark's destination, which would move a view that already shows the page.
    m_skipNavigation = true;
    selectItem(m_model->indexOf(added.bookmark));
    m_skipNavigation = false;
}

void RZBookmarksViewController::selectItem(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_tree->expand(index.parent());
    // Whole rows are selected because the selection is read back with selectedRows(), which
    // reports only rows selected across their columns.
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
}

void RZBookmarksViewController::removeBookmarkEntry()
{
    if (m_model)
        m_model->removeBookmarks(m_tree->selectedItems());
}

void RZBookmarksViewController::copy()
{
    const QString text = OutlineModel::textOf(m_tree->selectedItems());
    // With no text to copy, the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void RZBookmarksViewController::selectionChanged()
{
    // Pruning comes first so that the steps below see the allowed rows. Deselecting a row there
    // enters this method again before the outer call goes on.
    keepAllowedSelection();
    // The pane's keys act on the selection at once.
    updateActions();
    if (m_skipNavigation || !m_model || !m_pageView || !m_document)
        return;
    const auto &undo = m_document->undoManager();
    // Undo and redo can change the selection as rows come and go; that should not move the page
    // view.
    if (undo.isUndoing() || undo.isRedoing())
        return;
    const auto selected = m_tree->selectedItems();
    // Only the first selected item is followed. An empty selection, a null item or an item without
    // a destination leaves the page where it is.
    const auto destination = selected.isEmpty() || !selected.first() ? nullptr : selected.first()->destination();
    // Through the link history, at the destination's height; the list keeps the keyboard.
    if (destination)
        m_pageView->gotoDestination(*destination);
}

void RZBookmarksViewController::keepAllowedSelection()
{
    // The deselections below bring the call back here; the flag ends that nested call before it
    // judges a half-pruned selection.
    if (m_pruning || !m_model)
        return;
    QItemSelectionModel *selection = m_tree->selectionModel();
    const QModelIndexList proposed = selection->selectedRows();
    QModelIndexList current;
    // Persistent indexes follow their rows through inserts and removals. A row that has been
    // removed becomes invalid and is left out.
    for (const QPersistentModelIndex &row : std::as_const(m_lastSelection))
        if (row.isValid())
            current.append(row);
    const QModelIndexList allowed = m_model->allowedSelection(current, proposed);
    m_lastSelection = QList<QPersistentModelIndex>(allowed.begin(), allowed.end());
    // The sizes are enough to tell whether a row was refused. With five rows proposed and three
    // allowed, the loop below deselects the other two.
    if (allowed.size() == proposed.size())
        return;
    m_pruning = true;
    for (const QModelIndex &row : proposed)
        if (!allowed.contains(row))
            selection->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    m_pruning = false;
}

void RZBookmarksViewController::cacheDestinations()
{
    // Starting a running timer begins its wait again. Changes at 0, 100 and 150 ms thus lead to
    // one computation, at about 350 ms.
    m_cacheTimer.start();
}

void RZBookmarksViewController::performCacheDestinations()
{
    if (!isVisible() || !m_model || !m_pageView)
        return;
    std::vector<OutlineScreenMarks::Entry> entries;
    // indexBelow walks the rows as the tree displays them, scrolled out of view or not, so
    // children of collapsed items get no entry. An empty model gives an invalid first index and an
    // empty list, which clears the marks.
    for (QModelIndex row = m_model->index(0, 0); row.isValid(); row = m_tree->indexBelow(row)) {
        const auto item = m_model->itemAt(row);
        const qint64 page = m_model->pageIndexOf(*item);
        entries.push_back({item, page, destinationTop(*item, page, m_pageView->layout().viewRectForPageNo(page).height())});
    }
    m_marks.setEntries(std::move(entries));
    updateHighlightedOutlines();
}

void RZBookmarksViewController::updateHighlightedOutlines()
{
    if (!isVisible() || !m_pageView)
        return;
    const PageLayout &layout = m_pageView->layout();
    // The sight holds a reference to the page view's layout through its lambda, so it is built
    // afresh for each call and not kept.
    const OutlineScreenMarks::Sight sight{m_pageView->visibleRect(), m_pageView->pagesInSight(),
                                          [&layout](qint64 page) { return layout.viewRectForPageNo(page); }};
    m_tree->setOutlinesToHighlight(m_marks.itemsOnScreen(sight));
}
