/*
 * Builds the portfolio window and keeps its three views, folder trail, selection and actions in
 * step. User input arrives through QActions, the pop-up or view signals, and changes to the tree
 * are handed to PortfolioCommands. When that reports treeChanged, refreshAfterChange reloads the
 * model, lets the trail drop or rename folders, and shows the current folder again. Both that path
 * and navigation end in selectionChanged, which refills the shared selection fields and then
 * enables or disables the actions. The constructor's order matters: actions first, then views,
 * then the tool bar, and only then the view mode and folder.
 */
#include "ui/portfolio/PortfolioWindow.h"

#include "model/document/RZPDFDocument.h"
#include "model/portfolio/PortfolioCommands.h"
#include "model/portfolio/PortfolioModel.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/portfolio/FileIcons.h"
#include "ui/portfolio/PortfolioPreview.h"
#include "ui/window/DocumentFileCommands.h"

#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColumnView>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Icon view size, also used for the file icon in the "already exists" question. The list and the
// columns use the small size.
constexpr int kLargeIcon = 64;
constexpr int kSmallIcon = 16;

} // namespace

// The initialisers lean on the order of the members: rootTitle() reads m_document, so the document
// has to be set before the trail is built. The autosave callback holds a reference to the
// preferences, which must therefore outlive the window.
PortfolioWindow::PortfolioWindow(std::shared_ptr<RZPDFDocument> document, RZPDFBackgroundPageRenderer &renderer,
                                 QBPreferencesManager &preferences)
    : m_document(std::move(document)), m_renderer(renderer), m_preferences(preferences),
      m_commands(new PortfolioCommands(m_document, this)), m_model(new PortfolioModel(m_document, this)),
      m_fileCommands(new DocumentFileCommands(this, m_document, [&preferences] { return preferences.enableAutosaves(); })),
      m_trail(rootTitle())
{
    setObjectName(u"portfolio-window"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    m_model->setIconProvider([](const QBPDFFSNode &node) { return QVariant(FileIcons::shared().iconForNode(node)); });
    // The view's editor is still closing when the name comes: the tree changes a turn later.
    m_model->setRenameHandler([this](const std::shared_ptr<QBPDFFolder> &folder, const QString &name) {
        // The folder is captured as a shared pointer, so it stays alive until the timer fires.
        // With the window as context, the call is dropped if the window is gone by then.
        QTimer::singleShot(0, this, [this, folder, name] { m_commands->renameFolder(folder, name); });
    });
    connect(m_commands, &PortfolioCommands::treeChanged, this, &PortfolioWindow::refreshAfterChange);
    connect(m_commands, &PortfolioCommands::folderAdded, this, &PortfolioWindow::folderAdded);
    // Saving under another name can change the title of the root, which the trail and the pop-up
    // both show, so a save takes the same full refresh as a change to the tree.
    connect(m_fileCommands, &DocumentFileCommands::saved, this, &PortfolioWindow::refreshAfterChange);
    connect(m_fileCommands, &DocumentFileCommands::unsavedChangesMayHaveChanged, this, &PortfolioWindow::updateTitle);
    // makeToolBar puts the finished actions on the bar, and setViewMode needs the stack, the views
    // and the checkable mode actions. showCurrentFolder also fills the pop-up, so it cannot run
    // before the bar exists.
    makeActions();
    makeViews();
    makeToolBar();
    // The stored number may be out of range; setViewMode corrects it and writes the corrected
    // value back.
    setViewMode(int(m_preferences.userDefaults().integerForKey(viewModeKey)));
    showCurrentFolder();
    updateTitle();
    resize(780, 540);
}

PortfolioWindow::~PortfolioWindow() = default;

void PortfolioWindow::makeActions()
{
    // Adding the action to the window itself makes its shortcut work even when no menu or tool bar
    // shows it, as with Enclosing Folder before addMenusTo is called.
    const auto make = [this](const QString &title, const QKeySequence &keys, std::function<void()> run) {
        auto *action = new QAction(title, this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
        return action;
    };
    // Wraps a member function without arguments as a plain callable, so that commands and lambdas
    // go through the same std::function parameter of make.
    const auto command = [this](void (PortfolioWindow::*slot)()) { return [this, slot] { (this->*slot)(); }; };
    m_actions.save = make(tr("&Save"), QKeySequence::Save, [this] { m_fileCommands->save(); });
    m_actions.saveAs = make(tr("Save &As…"), QKeySequence::SaveAs, [this] { m_fileCommands->saveAs(); });
    // Undo and redo may leave the selection as it was, so the actions are brought up to date here
    // rather than left to selectionChanged.
    m_actions.undo = make(tr("&Undo"), QKeySequence::Undo, [this] {
        m_document->undoManager().undo();
        updateActions();
    });
    m_actions.redo = make(tr("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] {
        m_document->undoManager().redo();
        updateActions();
    });
    m_actions.back = make(tr("Back"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), command(&PortfolioWindow::navigateBack));
    m_actions.forward = make(tr("Forward"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
                             command(&PortfolioWindow::navigateForward));
    m_actions.enclosingFolder = make(tr("Enclosing Folder"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                                     command(&PortfolioWindow::navigateToParentFolder));
    m_actions.addFiles = make(tr("Add Files…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                              command(&PortfolioWindow::openAddFilesPanel));
    m_actions.newFolder = make(tr("New Folder"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
                               command(&PortfolioWindow::addNewFolder));
    m_actions.remove = make(tr("Remove"), QKeySequence::Delete, command(&PortfolioWindow::removeSelection));
    m_actions.renameFolder = make(tr("Rename Folder"), {}, command(&PortfolioWindow::renameSelectedFolder));
    m_actions.extractAs = make(tr("Extract As…"), QKeySequence(Qt::CTRL | Qt::Key_E), command(&PortfolioWindow::extractAs));
    m_actions.extractTo = make(tr("Extract To…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                               command(&PortfolioWindow::extractTo));
    m_actions.openAsNew = make(tr("Open as New Document"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                               command(&PortfolioWindow::openAsNew));
    m_actions.preview = make(tr("Preview"), QKeySequence(Qt::Key_Space), command(&PortfolioWindow::togglePreview));
    // The group is exclusive by default, so checking one mode unchecks the other two.
    auto *modes = new QActionGroup(this);
    // The titles follow the order of the ViewMode enum, since the loop uses the mode as the index.
    // Mode 0 gets Ctrl+1 and "as Icons", mode 2 gets Ctrl+3 and "as Columns".
    const QString titles[] = {tr("as Icons"), tr("as List"), tr("as Columns")};
    for (int mode = 0; mode < viewModeCount; ++mode) {
        QAction *action = make(titles[mode], QKeySequence(Qt::CTRL | (Qt::Key_1 + mode)), [this, mode] { setViewMode(mode); });
        action->setCheckable(true);
        modes->addAction(action);
        m_actions.viewModes[std::size_t(mode)] = action;
    }
}

// Creates the three views over the one model. They share its data but have separate selection
// models, which is why selectionChanged has to know which view is speaking.
void PortfolioWindow::makeViews()
{
    m_iconView = new QListView;
    m_iconView->setViewMode(QListView::IconMode);
    m_iconView->setIconSize({kLargeIcon, kLargeIcon});
    // Each cell is 128 by 108 pixels: twice the icon's width, and 44 pixels below the icon's
    // height for the wrapped name.
    m_iconView->setGridSize({kLargeIcon * 2, kLargeIcon + 44});
    m_iconView->setResizeMode(QListView::Adjust);
    // Items keep their place in the grid and cannot be dragged about.
    m_iconView->setMovement(QListView::Static);
    m_iconView->setWordWrap(true);
    m_iconView->setUniformItemSizes(true);
    m_listView = new QTreeView;
    m_listView->setIconSize({kSmallIcon, kSmallIcon});
    m_listView->setUniformRowHeights(true);
    m_columnView = new QColumnView;
    m_columnView->setIconSize({kSmallIcon, kSmallIcon});
    m_stack = new QStackedWidget(this);
    const std::pair<QAbstractItemView *, QString> views[] = {
        {m_iconView, u"portfolio-icons"_s}, {m_listView, u"portfolio-list"_s}, {m_columnView, u"portfolio-columns"_s}};
    for (const auto &[view, name] : views) {
        view->setObjectName(name);
        // The model is set before the connection below, because setModel gives the view a new
        // selection model and a connection to an earlier one would hear nothing.
        view->setModel(m_model);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Double click is left out of the edit triggers, as it opens files and enters folders. A
        // rename starts with the platform's edit key or a click on an item already selected.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        // The capture makes its own copy of the pointer, since capturing a structured binding by
        // name is not allowed before C++20.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, view = view] { selectionChanged(view); });
        connect(view, &QAbstractItemView::doubleClicked, this, &PortfolioWindow::itemDoubleClicked);
        // The stack becomes the parent of the view, which was created without one.
        m_stack->addWidget(view);
    }
    // Only the icon view is filtered: there Return starts a rename, see eventFilter.
    m_iconView->installEventFilter(this);
    // The name column takes the spare width, so the last section must not stretch as well.
    m_listView->header()->setSectionResizeMode(PortfolioModel::name, QHeaderView::Stretch);
    m_listView->header()->setStretchLastSection(false);
    // A click on a folder in the columns goes into it, as a double click does elsewhere.
    connect(m_columnView, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // Clicking the folder that is already current does nothing, which keeps the trail from
        // gaining a step that leads nowhere.
        const auto folder = m_model->sharedNode(index)->asFolder();
        if (folder && folder != currentFolder())
            switchToFolder(folder);
    });
    setCentralWidget(m_stack);
}

void PortfolioWindow::makeToolBar()
{
    QToolBar *bar = addToolBar(tr("Portfolio"));
    bar->setObjectName(u"portfolio-toolbar"_s);
    bar->setMovable(false);
    for (QAction *mode : m_actions.viewModes)
        bar->addAction(mode);
    bar->addSeparator();
    bar->addAction(m_actions.back);
    bar->addAction(m_actions.forward);
    m_foldersPopup = new QComboBox(bar);
    m_foldersPopup->setObjectName(u"portfolio-folders"_s);
    m_foldersPopup->setMinimumContentsLength(16);
    m_foldersPopup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // rebuilding the pop-up does not navigate.
    connect(m_foldersPopup, &QComboBox::activated, this, &PortfolioWindow::changeFolder);
    bar->addWidget(m_foldersPopup);
    bar->addSeparator();
    for (QAction *action : {m_actions.addFiles, m_actions.newFolder, m_actions.remove, m_actions.extractTo})
        bar->addAction(action);
}

// The menu shares its QActions with the tool bar, so enabled and checked states agree in both.
// Close is the exception: it is created here and goes through closeEvent like any other way of
// closing.
void PortfolioWindow::addMenusTo(QMenuBar *bar)
{
    QMenu *menu = bar->addMenu(tr("&Portfolio"));
    menu->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);
    for (QAction *action : {m_actions.save, m_actions.saveAs}) menu->addAction(action);
    menu->addSeparator();
    for (QAction *action : {m_actions.undo, m_actions.redo}) menu->addAction(action);
    menu->addSeparator();
    for (QAction *action : {m_actions.addFiles, m_actions.newFolder, m_actions.renameFolder, m_actions.remove})
        menu->addAction(action);
    menu->addSeparator();
    for (QAction *action : {m_actions.extractAs, m_actions.extractTo, m_actions.openAsNew, m_actions.preview})
        menu->addAction(action);
    menu->addSeparator();
    for (QAction *action : m_actions.viewModes) menu->addAction(action);
    menu->addSeparator();
    for (QAction *action : {m_actions.back, m_actions.forward, m_actions.enclosingFolder}) menu->addAction(action);
    // The undo state can change without the selection changing, so the actions are checked again
    // just before the menu appears.
    connect(menu, &QMenu::aboutToShow, this, &PortfolioWindow::updateActions);
}

// Values other than list and columns, viewModeCount included, give the icon view, so the result is
// one of the three views.
QAbstractItemView *PortfolioWindow::view(ViewMode mode) const
{
    switch (mode) {
    case list:
        return m_listView;
    case columns:
        return m_columnView;
    default:
        return m_iconView;
    }
}

QAbstractItemView *PortfolioWindow::currentView() const
{
    return view(ViewMode(m_viewMode));
}

void PortfolioWindow::setViewMode(int mode)
{
    // A mode of 2 is kept as columns, while -1 or 7 becomes icons. The array access below depends
    // on this check.
    m_viewMode = mode >= 0 && mode < viewModeCount ? mode : icons;
    m_stack->setCurrentWidget(currentView());
    // setChecked emits toggled but not triggered, so this does not call setViewMode again.
    m_actions.viewModes[std::size_t(m_viewMode)]->setChecked(true);
    if (m_preview)
        m_preview->setKeyTarget(currentView());
    m_preferences.userDefaults().setObject(viewModeKey, m_viewMode);
    currentView()->setFocus();
    // The view now shown has a selection of its own. Reading it replaces the items and flags that
    // came from the previous view.
    selectionChanged(currentView());
}

// Falls back to the root when the trail's folder can no longer be found by its id, for instance
// after the folder has been removed. Callers use the result without a null check in several
// places.
std::shared_ptr<QBPDFFolder> PortfolioWindow::currentFolder() const
{
    const auto folder = m_commands->folderWithId(m_trail.currentFolderId());
    return folder ? folder : m_commands->rootFolder();
}

QString PortfolioWindow::rootTitle() const
{
    return DocumentFileCommands::displayName(*m_document);
}

// Points all three views at the current folder, hidden ones too, so that changing the mode needs
// no further navigation. It ends by reading the selection again, as the old one may belong to
// another folder.
void PortfolioWindow::showCurrentFolder()
{
    const auto folder = currentFolder();
    const QModelIndex index = m_model->indexOfNode(folder.get());
    m_iconView->setRootIndex(index);
    m_listView->setRootIndex(index);
    // An invalid index stands for the top level. The columns then go back to the model's root and
    // lose their current item, since there is no row to make current; otherwise the folder's row
    // is made current so that its contents open beside it.
    if (index.isValid()) {
        m_columnView->setCurrentIndex(index);
    } else {
        m_columnView->setRootIndex({});
        m_columnView->selectionModel()->clear();
    }
    rebuildPopup();
    selectionChanged(currentView());
}

void PortfolioWindow::rebuildPopup()
{
    // Clearing and refilling move the combo box's current index; the blocker keeps those passing
    // states from being signalled.
    const QSignalBlocker blocker(m_foldersPopup);
    m_foldersPopup->clear();
    for (const FolderTrail::Item &item : m_trail.items()) {
        // Id 0 is the root, which has the portfolio's own file icon, chosen by the suffix in its
        // title. The others get the folder icon.
        const QIcon icon = item.folderId == 0 ? FileIcons::shared().iconForExtension(QFileInfo(item.title).suffix())
                                              : FileIcons::shared().folderIcon();
        m_foldersPopup->addItem(icon, item.title);
    }
    // Entry 0 is the one displayed. The entries must keep the order of m_trail.items(), because
    // changeFolder passes the chosen position straight to the trail.
    m_foldersPopup->setCurrentIndex(0);
}

void PortfolioWindow::switchToFolder(const std::shared_ptr<QBPDFFolder> &folder)
{
    // A null folder is ignored, which lets navigateToParentFolder pass on whatever parentFolder()
    // gives at the root.
    if (!folder)
        return;
    // The root goes by the document's display name rather than its own folder name.
    m_trail.switchToFolder(folder->folderId(), folder->folderId() == 0 ? rootTitle() : folder->name());
    showCurrentFolder();
}

void PortfolioWindow::changeFolder(int popupIndex)
{
    m_trail.changeFolder(popupIndex);
    showCurrentFolder();
}

void PortfolioWindow::navigateBack()
{
    m_trail.navigateBack();
    showCurrentFolder();
}

void PortfolioWindow::navigateForward()
{
    m_trail.navigateForward();
    showCurrentFolder();
}

void PortfolioWindow::navigateToParentFolder()
{
    switchToFolder(currentFolder()->parentFolder());
}

// Works in a fixed order: the model is reloaded first because showCurrentFolder looks up indexes
// in it, and the trail is refreshed next because currentFolder reads its id.
void PortfolioWindow::refreshAfterChange()
{
    m_model->reload();
    m_trail.refresh(
        [this](quint64 folderId) -> std::optional<QString> {
            // Answers with the folder's present name, or with nothing when the id no longer
            // exists, so the trail learns of renames and removals from one lookup.
            const auto folder = m_commands->folderWithId(folderId);
            return folder ? std::optional(folder->name()) : std::nullopt;
        },
        rootTitle());
    showCurrentFolder();
    updateTitle();
}

QList<std::shared_ptr<QBPDFFile>> PortfolioWindow::selectedFiles() const
{
    QList<std::shared_ptr<QBPDFFile>> files;
    for (const auto &node : m_selectedItems)
        if (const auto file = node->asFile())
            files.append(file);
    return files;
}

void PortfolioWindow::selectionChanged(QAbstractItemView *view)
{
    // Hidden views also send selection signals, for example when showCurrentFolder clears the
    // columns. They are ignored so that they cannot overwrite the visible view's selection.
    if (view != currentView())
        return;
    m_selectedItems.clear();
    // These plain pointers are just for working out the flags; the shared pointers in
    // m_selectedItems keep the nodes alive meanwhile.
    QList<const QBPDFFSNode *> nodes;
    // The icons and columns select a row's name only, the list the whole row: names count once.
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes()) {
        if (index.column() != PortfolioModel::name)
            continue;
        m_selectedItems.append(m_model->sharedNode(index));
        nodes.append(m_selectedItems.last().get());
    }
    m_flags = FolderTrail::selectionFlags(nodes);
    updateActions();
    // A visible preview follows the selection and shows the first selected file, or null when
    // there is none. A hidden one is left alone, as togglePreview sets its file before showing it.
    if (m_preview && m_preview->isVisible()) {
        const auto files = selectedFiles();
        m_preview->showFile(files.isEmpty() ? nullptr : files.first());
    }
}

void PortfolioWindow::selectNode(const QBPDFFSNode *node)
{
    const QModelIndex index = m_model->indexOfNode(node);
    // A node the model does not know leaves the selection unchanged.
    if (!index.isValid())
        return;
    currentView()->setCurrentIndex(index);
    currentView()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

// Derives the enabled states from the undo manager, the trail and the last selection read. It does
// not read the views, so selectionChanged must have run first for m_flags and m_selectedItems to
// be current.
void PortfolioWindow::updateActions()
{
    m_actions.undo->setEnabled(m_document->undoManager().canUndo());
    m_actions.redo->setEnabled(m_document->undoManager().canRedo());
    m_actions.back->setEnabled(m_trail.canGoBack());
    m_actions.forward->setEnabled(m_trail.canGoForward());
    m_actions.enclosingFolder->setEnabled(currentFolder() && currentFolder()->parentFolder());
    m_actions.remove->setEnabled(m_flags.hasAtLeastOneSelection);
    m_actions.renameFolder->setEnabled(m_selectedItems.size() == 1 && m_selectedItems.first()->isFolder());
    m_actions.extractAs->setEnabled(m_flags.hasAtLeastOneFileSelection);
    m_actions.extractTo->setEnabled(m_flags.hasAtLeastOneFileSelection);
    m_actions.openAsNew->setEnabled(m_flags.selectionCanBeOpenedAsNew);
}

void PortfolioWindow::itemDoubleClicked(const QModelIndex &index)
{
    const auto node = m_model->sharedNode(index);
    if (const auto folder = node->asFolder()) {
        // As with a click in the columns, entering the folder already shown would add a needless
        // step to the trail.
        if (folder != currentFolder())
            switchToFolder(folder);
        return;
    }
    // The file double-clicked is among those opened, selected or not.
    if (!m_selectedItems.contains(node))
        selectNode(node.get());
    // Opens the whole selection: a double click on one of three selected files opens all three.
    openAsNew();
}

// Selects a newly added folder and starts editing its name. The model must already hold the
// folder, since both steps find it through its index. The name typed comes back through the rename
// handler set in the constructor.
void PortfolioWindow::folderAdded(const std::shared_ptr<QBPDFFolder> &folder)
{
    // A folder that undo or redo brings back is not renamed again.
    const qbpdf::UndoManager &undo = m_document->undoManager();
    if (undo.isUndoing() || undo.isRedoing())
        return;
    // The columns show a folder's contents beside it: the window goes into the new folder first.
    if (m_viewMode == columns)
        switchToFolder(folder);
    selectNode(folder.get());
    currentView()->edit(m_model->indexOfNode(folder.get()));
}

void PortfolioWindow::updateTitle()
{
    // Qt replaces "[*]" with its modified marker while windowModified is true and leaves it out
    // otherwise, so the placeholder has to be in the title.
    setWindowTitle(rootTitle() + u"[*]"_s);
    setWindowModified(m_document->isDocumentEdited());
}

void PortfolioWindow::rememberFolder(const QString &folder)
{
    m_preferences.setLocalDocumentsPath(folder);
}

void PortfolioWindow::showAlert(const QString &message, const QString &informativeText)
{
    // The box is shown with open(), which returns at once, so it has to live on the heap and
    // delete itself on closing. Code after showAlert runs before the user has answered.
    auto *box = new QMessageBox(QMessageBox::Critical, rootTitle(), message, QMessageBox::Ok, this);
    box->setInformativeText(informativeText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void PortfolioWindow::openAddFilesPanel()
{
    QFileDialog panel(this, tr("Add Files"), m_preferences.localDocumentsFolder());
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setLabelText(QFileDialog::Accept, tr("Add Selected"));
    if (panel.exec() == QDialog::Accepted)
        addFilesAtPaths(panel.selectedFiles());
}

void PortfolioWindow::addFilesAtPaths(const QStringList &paths)
{
    // The commands return the names they refused. The rest have been added by then, so the message
    // reports a partial result and does not undo anything.
    const QStringList refused = m_commands->addFilesAtPaths(paths, currentFolder());
    if (refused.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, rootTitle(), tr("These files were not added: %1").arg(refused.join(u", "_s)),
                                QMessageBox::Ok, this);
    box->setInformativeText(tr("Folders, files that cannot be read, and files whose name the folder holds already "
                               "(whatever the case of its letters) are not added."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void PortfolioWindow::addNewFolder()
{
    m_commands->addNewFolder(currentFolder());
}

void PortfolioWindow::removeSelection()
{
    m_commands->removeFiles(m_selectedItems);
    // The step is complete only once the removal is over.
    updateActions();
}

void PortfolioWindow::renameSelectedFolder()
{
    // The same test that enables the action is made again, because the function is public and can
    // be called without it.
    if (m_selectedItems.size() == 1 && m_selectedItems.first()->isFolder())
        currentView()->edit(m_model->indexOfNode(m_selectedItems.first().get()));
}

void PortfolioWindow::extractAs()
{
    const auto files = selectedFiles();
    if (files.isEmpty())
        return;
    // With several files selected, just the first is written, as the panel asks for a single name.
    const QBPDFFile &file = *files.first();
    QFileDialog panel(this, tr("Extract"), m_preferences.localDocumentsFolder());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    // Proposes the name without its last suffix: "report.v2.pdf" is offered as "report.v2".
    panel.selectFile(QFileInfo(PortfolioCommands::extractionName(file)).completeBaseName());
    // The check box is added just for a file that can be opened. Without it, the panel keeps its
    // default options and may be the desktop's own. The panel owns the box, so the pointer is
    // valid as long as the panel is in scope.
    const QCheckBox *autoOpen = FolderTrail::isOpenable(file.name()) ? addAutoOpenBox(panel) : nullptr;
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    // Remembered as soon as the user accepts, so a failed extraction still keeps the folder.
    rememberFolder(panel.directory().absolutePath());
    QString error;
    const std::optional<QString> written = PortfolioCommands::extractAs(file, panel.selectedFiles().first(), &error);
    if (!written)
        showAlert(tr("The file could not be extracted."), error);
    else if (autoOpen && autoOpen->isChecked() && m_openFile)
        m_openFile(*written);
}

QCheckBox *PortfolioWindow::addAutoOpenBox(QFileDialog &panel)
{
    // The box joins the panel's own layout: the panel is Qt's, not the desktop's.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setLabelText(QFileDialog::Accept, tr("Extract"));
    auto *box = new QCheckBox(tr("Open extracted files"), &panel);
    box->setObjectName(u"portfolio-auto-open"_s);
    // Adds the box as a new row across the full width: in a grid of four rows, numbered 0 to 3, it
    // takes row 4. If the layout is not a grid, the box still exists but is not placed in it.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void PortfolioWindow::extractTo()
{
    const auto files = selectedFiles();
    if (files.isEmpty())
        return;
    QFileDialog panel(this, tr("Extract To"), m_preferences.localDocumentsFolder());
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    const QCheckBox *autoOpen = addAutoOpenBox(panel);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    const QString folder = panel.selectedFiles().first();
    rememberFolder(folder);
    const bool several = m_selectedItems.size() > 1;
    // Called back by the extraction when a name is taken. It blocks until answered, so the copying
    // waits for the decision. "Stop" and "Apply to All" appear when more than one item is
    // selected.
    const auto ask = [this, several](const QString &name) {
        QMessageBox box(QMessageBox::Critical, rootTitle(), tr("\u201c%1\u201d already exists in the folder.").arg(name),
                        QMessageBox::NoButton, this);
        box.setInformativeText(tr("Replacing it overwrites what it holds."));
        // The file type's icon takes the place of the critical symbol.
        box.setIconPixmap(FileIcons::shared().iconForExtension(QFileInfo(name).suffix()).pixmap(kLargeIcon));
        QPushButton *keep = box.addButton(tr("Don't Replace"), QMessageBox::RejectRole);
        QPushButton *replace = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
        QPushButton *stop = several ? box.addButton(tr("Stop"), QMessageBox::DestructiveRole) : nullptr;
        // Return picks the answer that overwrites nothing.
        box.setDefaultButton(keep);
        if (several)
            box.setCheckBox(new QCheckBox(tr("Apply to All")));
        box.exec();
        PortfolioCommands::Conflict conflict;
        // Anything other than Replace or Stop, such as Escape, counts as not replacing. The extra
        // test of stop matters for a single item, where that pointer is null and must not match a
        // null clickedButton().
        conflict.answer = box.clickedButton() == replace ? PortfolioCommands::ConflictAnswer::replace
                          : box.clickedButton() == stop && stop ? PortfolioCommands::ConflictAnswer::stop
                                                                : PortfolioCommands::ConflictAnswer::dontReplace;
        conflict.applyToAll = box.checkBox() && box.checkBox()->isChecked();
        return conflict;
    };
    const PortfolioCommands::Extraction extraction = PortfolioCommands::extractTo(files, folder, ask);
    // The files written are opened even if others failed. The folder may receive files of many
    // types, so each path is tested here, whereas extractAs tests its one file before showing the
    // panel.
    if (autoOpen->isChecked() && m_openFile)
        for (const QString &path : extraction.written)
            if (FolderTrail::isOpenable(path))
                m_openFile(path);
    if (!extraction.errors.isEmpty())
        showAlert(tr("Some files could not be extracted."), extraction.errors.join(u'\n'));
}

// Goes through the selection item by item, so one failure does not hold back the rest. A folder
// gets the "not openable" alert, and each failure shows a message of its own.
void PortfolioWindow::openAsNew()
{
    for (const auto &node : std::as_const(m_selectedItems)) {
        DocumentAlert error;
        const auto file = node->asFile();
        const auto opened = file ? PortfolioCommands::openAsNew(*file, &error) : nullptr;
        if (!file)
            error = PortfolioCommands::notOpenableAlert(node->name());
        if (opened && m_showDocument)
            m_showDocument(opened);
        else if (!opened)
            showAlert(error.message, error.informativeText);
    }
}

PortfolioPreview *PortfolioWindow::preview() const
{
    return m_preview;
}

// Creates the preview on first use, or again if it has been destroyed, since the QPointer is then
// null. Later calls hide and show the same one.
void PortfolioWindow::togglePreview()
{
    if (!m_preview) {
        m_preview = new PortfolioPreview(m_renderer, this);
        // Gives the new preview the shown view as its key target; setViewMode passes on the new
        // view whenever the mode changes.
        m_preview->setKeyTarget(currentView());
    }
    if (m_preview->isVisible()) {
        m_preview->hide();
        return;
    }
    const auto files = selectedFiles();
    m_preview->showFile(files.isEmpty() ? nullptr : files.first());
    m_preview->show();
    m_preview->raise();
}

bool PortfolioWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_iconView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // With no single folder selected the action is disabled, and Return goes on to the base
        // class. Returning true keeps the icon view from handling the key as well.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_actions.renameFolder->isEnabled()) {
            renameSelectedFolder();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Closing a changed portfolio takes two passes. The first is refused while the user is asked; if
// the answer allows it, the callback sets m_closeAnswered and calls close() again, which now
// reaches the base class. The flag is needed because a user who discards the changes leaves the
// document still unsaved, and the question would come back. Cancelling leaves the flag false, so
// the next attempt asks again.
void PortfolioWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeAnswered && m_fileCommands->hasUnsavedChanges()) {
        event->ignore();
        m_fileCommands->askToClose([this](bool mayClose) {
            if (!mayClose) {
                Q_EMIT closeCancelled();
                return;
            }
            m_closeAnswered = true;
            close();
        });
        return;
    }
    QMainWindow::closeEvent(event);
}

#include "moc_PortfolioWindow.cpp"
