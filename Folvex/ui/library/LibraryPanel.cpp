/*
 * Runs a floating palette whose cells can be inserted into, or dragged onto, a page. Construction
 * builds only the widgets; setUp later creates the stores, the cell model and the table model, and
 * most public entry points call it first. Category, family and row size changes all end in reload,
 * which lays the table out again and refreshes the buttons. Separately, selection reports keep
 * track of the page view that Insert acts on and the objects that Add Selection takes. Failures
 * from the model appear in a label at the bottom.
 */
#include "ui/library/LibraryPanel.h"

#include "model/library/LegacyLibraryImport.h"
#include "model/library/LibraryPanelModel.h"
#include "model/library/LibraryStore.h"
#include "model/library/StampStore.h"
#include "platform/ApplicationInfo.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/editing/InsertImagePanel.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/library/LibraryPreviewWindow.h"
#include "ui/library/LibraryTableModel.h"
#include "ui/library/StampEditorDialog.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Height in device-independent pixels; togglePreview multiplies it by the screen's ratio.
constexpr int kPreviewHeight = 240;

// Maps each living panel's token to the panel, so that a drag can carry plain bytes instead of a
// pointer. The pointers are guarded and read null once their panel is destroyed.
QHash<QByteArray, QPointer<LibraryPanel>> &registry()
{
    static QHash<QByteArray, QPointer<LibraryPanel>> panels;
    return panels;
}

} // namespace

LibraryPanel::LibraryPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus), m_token(QUuid::createUuid().toRfc4122())
{
    registry().insert(m_token, this);
    setObjectName(u"libraryPanel"_s);
    setWindowTitle(tr("Library"));
    // An open Library panel does not keep the application running after its last ordinary window
    // closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFocusPolicy(Qt::NoFocus);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(0);
    m_categories = new QButtonGroup(this);
    // The position in this array becomes the button's id and so the category number. The order has
    // to match the category constants of LibraryPanelModel, and kCategoryCount may not exceed the
    // number of entries.
    const std::pair<QString, QStyle::StandardPixmap> categories[] = {
        {tr("Shapes"), QStyle::SP_TitleBarNormalButton},
        {tr("Library Items"), QStyle::SP_DirIcon},
        {tr("Proofreader's Marks"), QStyle::SP_FileDialogDetailedView},
        {tr("Stamps"), QStyle::SP_DialogApplyButton}};
    for (int index = 0; index < LibraryPanelModel::kCategoryCount; ++index) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setFixedSize(32, 22);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(categories[index].first);
        button->setIcon(style()->standardIcon(categories[index].second));
        bar->addWidget(button);
        m_categories->addButton(button, index);
    }
    bar->addStretch();
    column->addLayout(bar);

    m_table = new QTableView(this);
    m_table->setObjectName(u"libraryTable"_s);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setDragEnabled(true);
    // Copy onto pages; within the table the user's own rows move.
    m_table->setDragDropMode(QAbstractItemView::DragDrop);
    m_table->setDragDropOverwriteMode(true);
    m_table->setDefaultDropAction(Qt::CopyAction);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_table, 1);

    auto *controls = new QHBoxLayout;
    m_family = new QComboBox(this);
    m_family->setFocusPolicy(Qt::NoFocus);
    // The number travels as item data and is what family() returns, so entries can be reordered
    // without changing which family is meant.
    const std::pair<QString, int> families[] = {{tr("Dynamic"), 1}, {tr("Sign Here"), 2},
                                               {tr("Standard Business"), 3}, {tr("My Stamps"), StampStore::kUserFamily}};
    for (const auto &[title, tag] : families)
        m_family->addItem(title, tag);
    m_family->setCurrentIndex(m_family->findData(LibraryPanelModel::kStandardBusinessFamily));
    m_largeRows = new QToolButton(this);
    m_largeRows->setText(tr("Large"));
    m_largeRows->setToolTip(tr("Large Rows"));
    m_largeRows->setCheckable(true);
    m_largeRows->setFocusPolicy(Qt::NoFocus);
    m_insert = new QPushButton(tr("Insert"), this);
    m_add = new QPushButton(tr("Add"), this);
    m_add->setObjectName(u"libraryAdd"_s);
    auto *addMenu = new QMenu(m_add);
    m_addSelection = addMenu->addAction(tr("Add Selection"), this, &LibraryPanel::addSelection);
    m_addSelection->setToolTip(tr("Add the selected objects to the library"));
    addMenu->addAction(tr("Add from File…"), this, &LibraryPanel::addFromFile);
    m_add->setMenu(addMenu);
    m_remove = new QPushButton(tr("Remove"), this);
    m_newStamp = new QPushButton(tr("New Stamp…"), this);
    m_newStamp->setObjectName(u"newStamp"_s);
    for (QPushButton *button : {m_insert, m_add, m_remove, m_newStamp})
        button->setFocusPolicy(Qt::NoFocus);
    controls->addWidget(m_family);
    controls->addWidget(m_largeRows);
    controls->addWidget(m_newStamp);
    column->addLayout(controls);
    auto *commands = new QHBoxLayout;
    commands->addWidget(m_insert);
    commands->addWidget(m_add);
    commands->addWidget(m_remove);
    column->addLayout(commands);
    m_problem = new QLabel(this);
    m_problem->setObjectName(u"libraryProblem"_s);
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);

    // Connected here rather than in setUp, so a selection made before the panel is first shown is
    // already known when it appears.
    NotificationCenter &center = NotificationCenter::shared();
    connect(&center, &NotificationCenter::docSelectionChanged, this, &LibraryPanel::selectionChanged);
    connect(&center, &NotificationCenter::docDisplayDocumentClosed, this, &LibraryPanel::documentClosed);
}

LibraryPanel::~LibraryPanel()
{
    registry().remove(m_token);
}

// An unknown token gives a null pointer, because the hash answers with an empty QPointer.
LibraryPanel *LibraryPanel::panelForToken(const QByteArray &token)
{
    return registry().value(token);
}

// The cell is named entirely by the arguments, so the result does not depend on the category or
// family now on show. setUp makes this work for a panel that was never shown.
QList<std::shared_ptr<RZPDFImprint>> LibraryPanel::cellObjects(int category, qsizetype row, int column, int family)
{
    setUp();
    return m_model->cellObjects(category, row, column, family);
}

// Uses the caller's commands, that is, those of the drop target, and not the followed view as
// insertCell does.
std::optional<QString> LibraryPanel::placeDragged(ObjectEditCommands &commands, int category, qsizetype row,
                                                  int column, int family)
{
    setUp();
    return m_model->insert(commands, category, row, column, family,
                           QBPreferencesManager::sharedManager().nameToAddToAnnotation());
}

// Creates the stores and models once, on first need; model() may be used only after this has run.
// The model refers to both stores, so they come first, and the legacy import runs before the
// stores' update signals are connected to reload.
void LibraryPanel::setUp()
{
    if (m_setUp)
        return;
    // Set before the work starts, because setCategory at the end calls setUp again and would
    // otherwise recurse without end.
    m_setUp = true;
    UserDefaults &defaults = UserDefaults::standard();
    m_library = std::make_unique<LibraryStore>(LibraryStore::configuredFolder(defaults));
    LegacyLibraryImport::upgradeLibrary(*m_library, defaults, LegacyLibraryImport::legacyFolder());
    m_stamps = std::make_unique<StampStore>(StampStore::defaultFolder());
    m_stamps->setTitle(QBPreferencesManager::sharedManager().nameToAddToAnnotation());
    m_model = std::make_unique<LibraryPanelModel>(*m_library, *m_stamps, ApplicationInfo::bundledDataPath());
    m_tableModel = new LibraryTableModel(*m_model, m_token, this);
    m_table->setModel(m_tableModel);
    // Restored before toggled is connected, so reading the setting neither writes it back nor
    // reloads the table.
    m_largeRows->setChecked(defaults.objectForKey(LibraryPanelModel::tableSizeKey).toBool());

    connect(m_library.get(), &LibraryStore::libraryDidUpdate, this, &LibraryPanel::reload);
    connect(m_stamps.get(), &StampStore::stampsDidUpdate, this, &LibraryPanel::reload);
    connect(m_categories, &QButtonGroup::idClicked, this, &LibraryPanel::setCategory);
    connect(m_family, &QComboBox::currentIndexChanged, this, &LibraryPanel::reload);
    connect(m_largeRows, &QToolButton::toggled, this, [this](bool large) {
        UserDefaults::standard().setObject(LibraryPanelModel::tableSizeKey, large);
        reload();
    });
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { insertCell(index.row(), index.column()); });
    // The selection model exists only once setModel has been called on the table, so these
    // connections cannot move to the constructor.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibraryPanel::updateButtons);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, &NotificationCenter::shared(),
            &NotificationCenter::libraryPreviewChoiceChanged);
    connect(m_insert, &QPushButton::clicked, this, [this] {
        const QModelIndex index = m_table->currentIndex();
        if (index.isValid())
            insertCell(index.row(), index.column());
    });
    connect(m_tableModel, &LibraryTableModel::filesDropped, this, &LibraryPanel::addFiles);
    connect(m_table, &QWidget::customContextMenuRequested, this, &LibraryPanel::showCellMenu);
    connect(m_remove, &QPushButton::clicked, this, &LibraryPanel::removeSelectedRow);
    connect(m_newStamp, &QPushButton::clicked, this, &LibraryPanel::newStamp);

    setCategory(LibraryPanelModel::validCategory(defaults.objectForKey(LibraryPanelModel::categoryKey).toString()));
}

// Answers shapes until setUp has made the table model, which lets updateButtons run earlier.
int LibraryPanel::category() const
{
    return m_tableModel ? m_tableModel->category() : LibraryPanelModel::shapes;
}

// The combo box is only hidden outside Stamps, so it still gives a value there, and that value is
// passed along for the other categories too.
int LibraryPanel::family() const
{
    return m_family->currentData().toInt();
}

// Shows a category and stores it as the one to open with next time. The corrected number is what
// gets stored: 7 is out of range, so shapes is shown and saved. Checking the button from code does
// not emit idClicked, so this does not call itself again.
void LibraryPanel::setCategory(int category)
{
    setUp();
    if (category < 0 || category >= LibraryPanelModel::kCategoryCount)
        category = LibraryPanelModel::shapes;
    m_categories->button(category)->setChecked(true);
    UserDefaults::standard().setObject(LibraryPanelModel::categoryKey, QString::number(category));
    // Stamps are rendered on a worker, the first time they are asked for.
    if (category == LibraryPanelModel::stamps && !m_stampsLoaded) {
        // Nothing resets the flag, so loadStamps is called once at most in a panel's life, however
        // often Stamps is chosen.
        m_stampsLoaded = true;
        m_stamps->loadStamps();
    }
    m_table->clearSelection();
    // reload reads the category back from the table model, so the new one has to be put there
    // first.
    m_tableModel->show(category, family(), devicePixelRatioF());
    reload();
}

// Rebuilds the table for the category the table model already holds and puts the current cell
// back. It is the shared answer to store updates, family changes and the row size switch, and does
// nothing before setUp.
void LibraryPanel::reload()
{
    if (!m_tableModel)
        return;
    const int shown = m_tableModel->category();
    // Taken before show() renews the contents; afterwards only its row and column numbers are
    // used.
    const QModelIndex selected = m_table->currentIndex();
    m_tableModel->show(shown, family(), devicePixelRatioF());
    const auto layout = LibraryPanelModel::layout(shown, m_largeRows->isChecked());
    m_table->verticalHeader()->setDefaultSectionSize(layout.rowHeight);
    // Pictures fill their row rather than the style's small icon size.
    m_table->setIconSize(QSize(layout.width / layout.columns, layout.rowHeight - 2));
    m_family->setVisible(shown == LibraryPanelModel::stamps);
    m_newStamp->setVisible(shown == LibraryPanelModel::stamps);
    // Each category needs its width at least; switching keeps a wider panel as it is.
    setMinimumWidth(layout.width);
    if (width() < layout.width)
        resize(layout.width, height());
    setMinimumHeight(140);
    setMaximumHeight(800);
    const int rows = m_tableModel->rowCount();
    // The row is clamped to what is left: if row 4 was current and 4 rows remain, row 3 becomes
    // current. An empty table gets no current cell.
    if (selected.isValid() && rows > 0)
        m_table->setCurrentIndex(m_tableModel->index(std::min(selected.row(), rows - 1), selected.column()));
    updateButtons();
}

// Insert needs both a chosen cell and a followed view, while Remove works without an open
// document. A selection report can arrive before setUp, when the table has no selection model yet,
// hence the null test.
void LibraryPanel::updateButtons()
{
    const bool hasRow = m_table->selectionModel() && m_table->selectionModel()->hasSelection();
    m_insert->setEnabled(hasRow && m_followed);
    m_addSelection->setEnabled(m_followed && !m_selection.isEmpty());
    m_remove->setEnabled(hasRow && LibraryPanelModel::removable(category(), family()));
}

bool LibraryPanel::insertCell(int row, int column)
{
    if (!m_followed || !m_model)
        return false;
    // The commands belong to a PageObjectActions found among the view's children; a view without
    // one cannot be inserted into.
    auto *actions = m_followed->findChild<PageObjectActions *>();
    if (!actions)
        return false;
    const auto problem = m_model->insert(actions->commands(), category(), row, column, family(),
                                         QBPreferencesManager::sharedManager().nameToAddToAnnotation());
    // An empty text hides the label, so a successful insert also clears the message of an earlier
    // failure.
    showProblem(problem.value_or(QString()));
    return !problem;
}

// Takes the objects last reported by selectionChanged. On failure the category on show stays as it
// is and the model's reason is displayed.
void LibraryPanel::addSelection()
{
    if (!m_model)
        return;
    QString error;
    if (!m_model->addSelection(m_selection, &error)) {
        showProblem(error);
        return;
    }
    showProblem({});
    showAddedItems();
}

// Items and Stamps stay on show after an addition; from Shapes or Proofreader's Marks the panel
// switches to the items.
void LibraryPanel::showAddedItems()
{
    if (category() != LibraryPanelModel::items && category() != LibraryPanelModel::stamps)
        setCategory(LibraryPanelModel::items);
}

void LibraryPanel::addFromFile()
{
    addFiles(InsertImagePanel::chooseFiles(this, tr("Add from File")));
}

// Serves both the file dialog and drops on the table. An empty list returns early and leaves the
// current message alone. Refused files do not stop the others: with three files and one refused,
// the message names the refusal and the panel still moves on to show the two added.
void LibraryPanel::addFiles(const QStringList &paths)
{
    setUp();
    if (paths.isEmpty())
        return;
    const auto result = m_model->addFiles(paths);
    showProblem(LibraryPanelModel::refusalMessage(result.refused));
    if (result.added > 0)
        showAddedItems();
}

void LibraryPanel::showCellMenu(const QPoint &at)
{
    const QModelIndex index = m_table->indexAt(at);
    if (!index.isValid())
        return;
    QMenu menu(this);
    menu.addAction(tr("Quick Look"), this, [this, index] { togglePreview(index.row(), index.column()); });
    // The position is relative to the table's viewport, not to the panel, so the viewport has to
    // map it.
    menu.exec(m_table->viewport()->mapToGlobal(at));
}

// A visible preview is closed whichever cell is asked for, so looking at another cell takes a
// second call. The window is made on first use and then kept for later pictures.
void LibraryPanel::togglePreview(int row, int column)
{
    setUp();
    if (m_preview && m_preview->isVisible()) {
        m_preview->hide();
        return;
    }
    // Rounded up so the picture has enough pixels on fractional scales. At 1.5 the ratio becomes
    // 2, the model is asked for 480 pixels, and marking the image with ratio 2 brings it back to
    // 240 on screen.
    const int ratio = std::max(1, int(std::ceil(devicePixelRatioF())));
    QImage picture = m_model->preview(category(), row, column, family(), kPreviewHeight * ratio);
    picture.setDevicePixelRatio(ratio);
    if (!m_preview)
        m_preview = new LibraryPreviewWindow(this);
    m_preview->showPicture(picture);
}

// Looks through the registered panels for one that is visible and has a selected cell. Hash order
// is unspecified, so callers cannot count on which one comes back if several qualify.
LibraryPanel *LibraryPanel::quickLookPanel()
{
    for (const QPointer<LibraryPanel> &panel : std::as_const(registry()))
        if (panel && panel->isVisible() && panel->m_table->selectionModel() && panel->m_table->selectionModel()->hasSelection())
            return panel;
    return nullptr;
}

void LibraryPanel::toggleChosenPreview()
{
    const QModelIndex index = m_table->currentIndex();
    if (index.isValid())
        togglePreview(index.row(), index.column());
}

// Does not refresh the table itself; reload is connected to the update signals of both stores.
void LibraryPanel::removeSelectedRow()
{
    const QModelIndex index = m_table->currentIndex();
    if (m_model && index.isValid())
        m_model->remove(category(), index.row(), family());
}

void LibraryPanel::newStamp()
{
    setUp();
    // One editor at a time. The dialog deletes itself on closing, which clears the guarded pointer
    // and allows the next one.
    if (m_stampEditor)
        return;
    m_stampEditor = new StampEditorDialog(QBPreferencesManager::sharedManager().nameToAddToAnnotation(), this);
    m_stampEditor->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_stampEditor, &QDialog::accepted, this, [this] {
        QString error;
        // The dialog has already been accepted at this point, so a failure to store is reported in
        // the panel. Its deletion is deferred, which keeps the editor readable here.
        if (!m_stampEditor->editor().store(*m_stamps, &error)) {
            showProblem(error);
            return;
        }
        showProblem({});
        // The category comes first, so the stamps are being loaded before the family switches to
        // the user's own.
        setCategory(LibraryPanelModel::stamps);
        m_family->setCurrentIndex(m_family->findData(StampStore::kUserFamily));
    });
    // open() returns at once, so the outcome is handled in the accepted connection above.
    m_stampEditor->open();
}

void LibraryPanel::showProblem(const QString &message)
{
    m_problem->setText(message);
    m_problem->setVisible(!message.isEmpty());
}

// The view is followed even when the selection is empty: a cell can then still be inserted, but
// Add Selection is disabled. The list shares ownership of the objects until the next report or
// until the document closes.
void LibraryPanel::selectionChanged(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection)
{
    m_followed = view;
    m_selection = selection;
    updateButtons();
}

// Another view's closing is ignored. For the followed one, the shared objects are released along
// with the view.
void LibraryPanel::documentClosed(RZPDFDocDisplay *view)
{
    if (view != m_followed)
        return;
    m_followed = nullptr;
    m_selection.clear();
    updateButtons();
}

void LibraryPanel::setIsVisible(bool visible)
{
    if (!visible) {
        // hide() raises no close event, so closeEvent would not save the frame on this path.
        saveFrame();
        hide();
        return;
    }
    // Runs before the frame is restored, since its reload may widen the panel.
    setUp();
    const QByteArray frame = UserDefaults::standard().objectForKey(frameKey).toByteArray();
    if (!frame.isEmpty())
        restoreGeometry(frame);
    // A frame left on a screen that is gone comes back on the primary one.
    if (!QGuiApplication::screenAt(geometry().center()) && QGuiApplication::primaryScreen())
        move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    show();
}

// quickLookPanel depends on visibility as well as on a chosen cell, so showing and hiding send the
// same signal that setUp connects to selection changes.
void LibraryPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Q_EMIT NotificationCenter::shared().libraryPreviewChoiceChanged();
}

void LibraryPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    Q_EMIT NotificationCenter::shared().libraryPreviewChoiceChanged();
}

// Covers closing by the window's own button, which does not pass through setIsVisible.
void LibraryPanel::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QWidget::closeEvent(event);
}

void LibraryPanel::saveFrame() const
{
    UserDefaults::standard().setObject(frameKey, saveGeometry());
}
