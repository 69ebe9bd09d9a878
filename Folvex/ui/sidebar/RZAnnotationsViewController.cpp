/*
 * Builds the pane's widgets once and binds them to one document at a time. attach() lets go of the
 * previous document, makes a new AnnotationListModel from the stored filters and gathers at once
 * if the pane is visible, otherwise at its next Show event. Model signals refresh the summary, and
 * a change of the current row moves the page view. The filter choice lives in the user defaults
 * and, while a document is attached, in the model too; filterNoteType() updates both. Copying and
 * deleting work on the list's selected rows.
 */
#include "ui/sidebar/RZAnnotationsViewController.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/sidebar/AnnotationListModel.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectNavigation.h"
#include "platform/RZLocalizedString.h"
#include "platform/UserDefaults.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/PaneKeys.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString filterTitle(const char *key)
{
    // A key missing from this table is used as its own title, so a filter added to the model alone
    // appears in the menu under its raw key.
    static const QHash<QByteArray, const char *> titles{
        {"showTexts", "Text Boxes"},         {"showNotes", "Notes and Drawings"}, {"showComments", "Comments"},
        {"showCallouts", "Callouts"},        {"showLinks", "Links"},              {"showHighlights", "Highlights"},
        {"showAttachments", "Attachments"}, {"showSounds", "Sounds"},            {"showScribbles", "Scribbles"},
    };
    return QCoreApplication::translate("RZAnnotationsViewController", titles.value(key, key));
}

AnnotationListModel::FilterSet storedFilters()
{
    const UserDefaults &defaults = UserDefaults::standard();
    // A filter with nothing stored is passed on as nullopt, not as false, so that filtersFrom()
    // can tell a kind never set from one the user has hidden.
    return AnnotationListModel::filtersFrom([&defaults](const char *key) -> std::optional<bool> {
        const QString name = QString::fromLatin1(key);
        return defaults.hasStoredValue(name) ? std::optional(defaults.boolForKey(name)) : std::nullopt;
    });
}

} // namespace

RZAnnotationsViewController::RZAnnotationsViewController() = default;

RZAnnotationsViewController::~RZAnnotationsViewController()
{
    detach();
}

QString RZAnnotationsViewController::title() const
{
    return QCoreApplication::translate("SidebarController", "Annotations");
}

QListView *RZAnnotationsViewController::list() const
{
    return m_list;
}

QWidget *RZAnnotationsViewController::widget()
{
    if (m_widget)
        return m_widget;
    m_widget = new QWidget;
    m_widget->setObjectName(title());
    // eventFilter() needs the pane's Show event to start a gathering that attach() put off.
    m_widget->installEventFilter(this);
    m_summary = new QLabel(m_widget);
    m_summary->setObjectName(u"annotationsSummary"_s);
    auto *filterButton = new QToolButton(m_widget);
    filterButton->setObjectName(u"annotationsFilter"_s);
    filterButton->setText(QCoreApplication::translate("RZAnnotationsViewController", "Show"));
    filterButton->setPopupMode(QToolButton::InstantPopup);
    m_filterMenu = new QMenu(filterButton);
    makeFilterMenu(m_filterMenu);
    filterButton->setMenu(m_filterMenu);
    m_list = new QListView(m_widget);
    m_list->setObjectName(u"annotationsList"_s);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *header = new QHBoxLayout;
    header->addWidget(m_summary, 1);
    header->addWidget(filterButton);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_list);
    auto *copyAction = new QAction(RZLocalizedString("Copy as Text"), m_list);
    copyAction->setShortcut(QKeySequence::Copy);
    // The shortcut counts only while the list itself has the focus. PaneKeys finds it through the
    // list's actions, so the action must be added to m_list.
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction, &QAction::triggered, this, &RZAnnotationsViewController::copy);
    m_list->addAction(copyAction);
    auto *deleteAction = new QAction(QCoreApplication::translate("RZAnnotationsViewController", "Delete"), m_list);
    deleteAction->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    deleteAction->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction, &QAction::triggered, this, &RZAnnotationsViewController::deleteSelected);
    m_list->addAction(deleteAction);
    PaneKeys::install(m_list);
    // Activating a row hands the keyboard to the page view; merely moving to a row, connected in
    // attach(), does not.
    connect(m_list, &QAbstractItemView::activated, this, [this] { showSelected(true); });
    return m_widget;
}

void RZAnnotationsViewController::makeFilterMenu(QMenu *menu)
{
    for (const AnnotationListModel::Filter &filter : AnnotationListModel::filters()) {
        QAction *item = menu->addAction(filterTitle(filter.key));
        item->setCheckable(true);
        // The tag is also the filter's bit position in a FilterSet: a filter with tag 3 is shown
        // when the bit 1 << 3 = 8 is set.
        item->setData(filter.tag);
    }
    menu->addSeparator();
    menu->addAction(QCoreApplication::translate("RZAnnotationsViewController", "Hide All"))->setData(AnnotationListModel::kHideAllTag);
    menu->addAction(QCoreApplication::translate("RZAnnotationsViewController", "Show All"))->setData(AnnotationListModel::kShowAllTag);
    connect(menu, &QMenu::triggered, this, [this](QAction *item) { filterNoteType(item->data().toInt()); });
    updateFilterMenu();
}

void RZAnnotationsViewController::updateFilterMenu()
{
    // Before a document is attached there is no model to ask, so the menu reflects the stored
    // choice.
    const AnnotationListModel::FilterSet shown = m_model ? m_model->shownFilters() : storedFilters();
    // Just one of the two items is visible: Hide All while every kind is shown, Show All as soon
    // as a single kind is hidden.
    const bool allShown = shown == AnnotationListModel::allFilters();
    for (QAction *item : m_filterMenu->actions()) {
        const int tag = item->data().toInt();
        if (tag == AnnotationListModel::kHideAllTag)
            item->setVisible(allShown);
        else if (tag == AnnotationListModel::kShowAllTag)
            item->setVisible(!allShown);
        else if (item->isCheckable())
            item->setChecked(shown & (AnnotationListModel::FilterSet(1) << tag));
    }
}

void RZAnnotationsViewController::filterNoteType(int tag)
{
    // The complete new set is worked out first, so a single kind, Hide All and Show All are stored
    // and applied in the same way.
    const AnnotationListModel::FilterSet shown = AnnotationListModel::afterChoosing(
        m_model ? m_model->shownFilters() : storedFilters(), tag);
    UserDefaults &defaults = UserDefaults::standard();
    // Every filter is written, not just the one chosen; from then on each has a stored value.
    for (const AnnotationListModel::Filter &filter : AnnotationListModel::filters())
        defaults.setObject(QString::fromLatin1(filter.key), bool(shown & (AnnotationListModel::FilterSet(1) << filter.tag)));
    defaults.synchronize();
    if (m_model)
        m_model->setShownFilters(shown);
    updateFilterMenu();
}

void RZAnnotationsViewController::attach(const SidebarContext &context)
{
    // The old model must be off the list before it is replaced, and widget() must have made the
    // list before setModel() below.
    detach();
    widget();
    m_document = context.document;
    m_pageView = context.pageView;
    m_objects = context.objects;
    m_model = std::make_unique<AnnotationListModel>(m_document, storedFilters());
    m_list->setModel(m_model.get());
    const auto update = [this] { updateSummary(); };
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, update);
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, update);
    connect(m_model.get(), &QAbstractItemModel::headerDataChanged, this, update);
    // setModel() gives the list a new selection model, so this connection has to come after it and
    // be made again for each document.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showSelected(false); });
    updateFilterMenu();
    // A hidden pane gathers when it is shown.
    m_outOfDate = !m_widget->isVisible();
    // Gathering comes after the connections, so that signals it causes reach updateSummary().
    if (!m_outOfDate)
        m_model->gather();
}

void RZAnnotationsViewController::detach()
{
    // The list lets go of the model before the model is destroyed. m_list is null if the pane was
    // never built or its widgets are already deleted.
    if (m_list)
        m_list->setModel(nullptr);
    m_model.reset();
    m_document.reset();
    m_pageView = nullptr;
    m_objects = nullptr;
}

bool RZAnnotationsViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The flag is cleared here, so hiding and showing the pane again does not gather a second time
    // for the same document.
    if (watched == m_widget && event->type() == QEvent::Show && m_model && m_outOfDate) {
        m_outOfDate = false;
        m_model->gather();
    }
    return QObject::eventFilter(watched, event);
}

QString RZAnnotationsViewController::summary() const
{
    return m_summary ? m_summary->text() : QString();
}

void RZAnnotationsViewController::updateSummary()
{
    if (m_summary && m_model)
        m_summary->setText(m_model->summary());
}

void RZAnnotationsViewController::showSelected(bool switchFocus)
{
    const QModelIndex current = m_list->currentIndex();
    if (!m_model || !m_pageView || !current.isValid() || current.row() >= m_model->rowCount())
        return;
    const AnnotationListModel::Row &row = m_model->row(current.row());
    // The row's object is selected on its page, as the editing tools would select it.
    PageViewEditing *editing = m_pageView->findChild<PageViewEditing *>();
    // Without an editing child in the page view, or for a row without an imprint, only the page is
    // shown and nothing is selected.
    if (editing && row.imprint)
        ObjectNavigation(editing->dispatch()).goToObject(row.page, row.imprint);
    else
        m_pageView->goToPage(row.page);
    // Focus stays in the list when the current row merely changes, so the arrow keys can go on
    // through the rows.
    if (switchFocus)
        m_pageView->setFocus();
}

void RZAnnotationsViewController::copy()
{
    // Nothing reaches the clipboard when the document's permissions forbid copying.
    if (!m_model || !m_document || !m_document->permissions().canCopy())
        return;
    QModelIndexList selected = m_list->selectionModel()->selectedRows();
    // The selection model does not promise list order. Rows picked as 5, 2, 3 are copied as 2, 3,
    // 5.
    std::sort(selected.begin(), selected.end());
    std::vector<const AnnotationListModel::Row *> rows;
    // These pointers lead into the model's own rows, so the model must not change before
    // copyText() has used them.
    for (const QModelIndex &index : selected)
        rows.push_back(&m_model->row(index.row()));
    if (AnnotationListModel::canCopy(rows))
        QGuiApplication::clipboard()->setText(AnnotationListModel::copyText(rows));
}

void RZAnnotationsViewController::deleteSelected()
{
    if (!m_model || !m_objects)
        return;
    ObjectEditCommands::Items items;
    // Rows without an imprint are left out, as there is no object to hand over for them.
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        if (const auto &imprint = m_model->row(index.row()).imprint)
            items.append(imprint);
    // All objects go in one call, which is what makes the deletion a single undo step.
    m_objects->deleteObjects(items);
}
