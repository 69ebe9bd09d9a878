/*
 * Runs the main window of one open document: page views, sidebar, toolbars and commands around a
 * shared document. The constructor wires everything in dependency order; the opener then calls
 * placeOnScreen(), shows the window and calls documentOpened(), which queues the zoom and starting
 * page until the window has its size. Commands go through activePageView(), so with a split they
 * reach the view that has the focus, while the toolbars and menus read one commandSnapshot(). View
 * settings loaded at construction steer layout, placement and starting page, and are written back
 * before a save and on closing. A close with unsaved changes is refused first and repeated once
 * the user has answered.
 */
#include "ui/document/DocumentWindow.h"

#include "model/document/DocumentWindowGeometry.h"
#include "model/document/EditingNotice.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/TiffSaveWriter.h"
#include "model/view/DocSpecificSettingsStore.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/TextSelection.h"
#include "model/view/editing/ToolState.h"
#include "model/view/tools/ToolRegistry.h"
#include "model/view/style/StrokeControls.h"
#include "platform/RZLocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/TiffPageImages.h"
#include "services/pageview/SignatureStatus.h"
#include "services/pageview/TrustedCertificates.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/editing/InPlaceEditor.h"
#include "ui/editing/DocDisplayContext.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/editing/PageViewContextMenu.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/find/FindCommands.h"
#include "ui/ocr/OcrCommands.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/forms/FormSubmitSheets.h"
#include "ui/forms/SignatureIndicator.h"
#include "ui/sidebar/RZBookmarksViewController.h"
#include "ui/sidebar/RZThumbnailsViewController.h"
#include "ui/sidebar/SidebarPane.h"
#include "ui/sidebar/ThumbView.h"
#include "ui/style/ColorInspectorButton.h"
#include "ui/style/FontBar.h"
#include "ui/style/StrokeStylePopUp.h"
#include "ui/style/StrokeWidthPopUp.h"
#include "ui/window/CommandItems.h"
#include "ui/window/DocDisplaySeam.h"
#include "ui/window/DocumentExportCommands.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/window/RequiredFieldsCheck.h"
#include "ui/window/DocumentFileCommands.h"
#include "ui/window/DocumentToolbar.h"
#include "ui/window/EditingBar.h"
#include "ui/window/HighlightPopUpButton.h"
#include "ui/window/FramePlacement.h"
#include "ui/window/PDFArchiveLock.h"
#include "ui/window/PageLayoutCommands.h"
#include "ui/window/SidebarController.h"
#include "ui/window/SplitController.h"
#include "ui/window/TitleFormatter.h"
#include "ui/window/ViewCommands.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

namespace {

// The catalog's PageMode UseAttachments, as the engine numbers it.
constexpr int pageModeUseAttachments = 1;

QList<QRect> screenGeometries()
{
    // These are the full screen areas, panels included; placeOnScreen() passes the primary
    // screen's available area beside them.
    QList<QRect> geometries;
    for (const QScreen *screen : QGuiApplication::screens())
        geometries.append(screen->geometry());
    return geometries;
}

} // namespace

DocumentWindow::DocumentWindow(const std::shared_ptr<RZPDFDocument> &document, RZPDFBackgroundPageRenderer &renderer,
                               QBPreferencesManager &preferences, DocSpecificSettingsStore &settingsStore)
    : m_document(document), m_renderer(renderer), m_preferences(preferences), m_settingsStore(settingsStore),
      m_pageView(new RZPDFDocDisplay(renderer)), m_seam(std::make_unique<DocDisplaySeam>(m_pageView)),
      m_outer(new QSplitter(Qt::Horizontal, this)), m_canvas(new QSplitter(Qt::Horizontal, m_outer)),
      m_sidebar(new SidebarController(m_outer, preferences.userDefaults(), this)),
      m_split(new SplitController(m_canvas, *m_seam,
                                  [this] {
                                      // Makes the second view when the window is split. It uses
                                      // m_editing, m_toolbar and m_layoutCommands, which do not
                                      // exist yet while this initializer list runs, so no split
                                      // may be made before the constructor body has set them.
                                      auto *view = new RZPDFDocDisplay(m_renderer);
                                      // The second view shows the same document object as the main
                                      // one, so both work on the same pages.
                                      view->setDocument(m_document);
                                      view->setLinkedFileOpener(m_linkedFileOpener);
                                      // The second view's Alt-clicked links show in the main one.
                                      view->setSplitPageShower([this](qint64 index) { m_pageView->followLinkToPage(index); });
                                      // The stored layout goes first and the main view's present
                                      // zoom after it, so the new half opens at the zoom the user
                                      // sees now, not at the one the document was loaded with.
                                      m_layoutCommands->applyStartingLayout(*view, m_loadedSettings);
                                      view->takeZoomOf(*m_pageView);
                                      m_toolbar->watchView(view);
                                      auto *menu = new PageViewContextMenu(*view, m_editing->dispatch(), true);
                                      // The menu asks for a fresh snapshot through the window,
                                      // whose commandSnapshot() tells by its child flag whether
                                      // the second view is the active one.
                                      menu->setSnapshot([this] { return commandSnapshot(); });
                                      auto seam = std::make_unique<DocDisplaySeam>(view);
                                      // Scrolling the second view updates the title too; the last
                                      // view to report a page is the one the title names.
                                      seam->setCurrentPageObserver([this](qint64 page) { showPageInTitle(page); });
                                      return seam;
                                  },
                                  this)),
      m_fileCommands(new DocumentFileCommands(this, document, [&preferences] { return preferences.enableAutosaves(); })),
      m_exportCommands(new DocumentExportCommands(this, document, preferences.userDefaults(), renderer)),
      m_viewCommands(new ViewCommands(this, [this] { return activeDocDisplay(); })),
      m_trustedCertificates(std::make_unique<TrustedCertificates>()),
      m_signatureStatus(new SignatureStatus(document, *m_trustedCertificates, this)),
      m_signatureIndicator(new SignatureIndicator(*m_signatureStatus, *m_trustedCertificates, m_pageView)),
      m_layoutCommands(new PageLayoutCommands(this, preferences,
                                              [this]() -> RZPDFDocDisplay & {
                                                  // The active widget may be of another type than
                                                  // RZPDFDocDisplay; layout commands then act on the
                                                  // main view, so this never returns a dangling or
                                                  // null view.
                                                  auto *view = qobject_cast<RZPDFDocDisplay *>(activePageView().widget());
                                                  return view ? *view : *m_pageView;
                                              })),
      m_archiveLock(new PDFArchiveLock(this, document, preferences)),
      m_ownerPassword(new OwnerPasswordCommand(this, document))
{
    // Closing deletes the window, so whoever keeps a pointer to it needs one that notices, as
    // DocumentOpener does with QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Loaded once and before any layout: the starting layout, the highlighting, placeOnScreen()
    // and setInitialWindowState() all read m_loadedSettings. When it stays empty they fall back to
    // the preferences.
    if (remembersDocument())
        m_loadedSettings = loadDocSpecificSettings();
    // makeCentralColumn() puts m_outer into its layout and connects to m_signatureStatus, so both
    // have to exist by now.
    setCentralWidget(makeCentralColumn());
    m_pageView->setDocument(document);
    m_pageView->setSplitPageShower([this](qint64 index) {
        // A split is made only when there is no second view, so an existing horizontal split keeps
        // its direction. The view is fetched again afterwards because splitting has just created
        // it.
        if (!m_split->childView())
            m_split->splitVertically();
        if (PageViewSeam *child = m_split->childView())
            child->goToPage(index);
    });
    m_layoutCommands->applyStartingLayout(*m_pageView, m_loadedSettings);
    // The document's own highlighting goes before the one last chosen.
    if (m_loadedSettings && m_loadedSettings->highlightLinks)
        m_pageView->setHighlightLinks(*m_loadedSettings->highlightLinks);
    // Each highlighting switch is optional on its own: an entry that lacks one leaves that switch
    // as the view already has it.
    if (m_loadedSettings && m_loadedSettings->highlightFormFields)
        m_pageView->setHighlightFormFields(*m_loadedSettings->highlightFormFields);
    // Made once the view has its document. The find commands, sidebar, bars, snapshots and grid
    // actions below all reach into m_editing, so it has to come before them.
    m_editing = new PageViewEditing(*m_pageView);
    m_findCommands = new FindCommands(this, document, findHooks());
    m_sidebar->attach({document, m_pageView, &m_renderer, &m_editing->objectActions().commands()});
    m_seam->setCurrentPageObserver([this](qint64 page) { showPageInTitle(page); });
    // The view settings are written through this hook as well as on closing, so they are kept even
    // if the window does not end by a normal close.
    m_fileCommands->setBeforeSave([this] { saveDocSpecificSettings(); });
    // TIFF pages are drawn by the shared renderer, which is why the writer is handed over here
    // instead of being made by the file commands.
    m_fileCommands->setTiffWriter(std::make_shared<TiffSaveWriter>(std::make_shared<TiffPageImages>(m_renderer)));
    connect(m_fileCommands, &DocumentFileCommands::unsavedChangesMayHaveChanged, this, &DocumentWindow::refreshTitle);
    connect(m_fileCommands, &DocumentFileCommands::moved, this, &DocumentWindow::refreshTitle);
    // The actions come before the bars, since the toolbar is given the previous and next page
    // actions when it is built.
    makeActions();
    connectFormActions();
    makeBars();
    m_commandItems = new CommandItems([this] { return commandSnapshot(); }, this);
    m_editing->contextMenu().setSnapshot([this] { return commandSnapshot(); });
    makeGridActions();
    announceToFollowers();
    // The engine document may be null, for which the page mode counts as not asking for
    // attachments and the preferred sidebar is used.
    const auto pdfDocument = m_document->pdfDocument();
    m_sidebar->selectBasedOnDocAndPreferences(pdfDocument && pdfDocument->pageMode() == pageModeUseAttachments,
                                              m_preferences.defaultSidebar());
    // Before a revert, typing in progress is ended and the remembered objects are dropped; both
    // refer to page content the revert may replace.
    connect(m_fileCommands, &DocumentFileCommands::aboutToRevert, this, [this] {
        m_editing->dispatch().context().resignViews();
        m_editing->dispatch().forgetObjects();
    });
    connect(document.get(), &RZPDFDocument::pagesWereSavedOrReverted, this, &DocumentWindow::reloadPages);
    // A save or a revert may have changed what the signatures cover.
    connect(document.get(), &RZPDFDocument::pagesWereSavedOrReverted, m_signatureStatus,
            &SignatureStatus::updateForDigitalSignatures);
    connect(document.get(), &RZPDFDocument::pagesWereReordered, this, &DocumentWindow::reloadPages);
    // Object edits report page changes too: only another list of pages changes the column.
    connect(document.get(), &RZPDFDocument::pagesChanged, this, [this] {
        // Without this test each object edit would rebuild the whole column of pages.
        if (pageListChanged())
            reloadPages();
    });
    // The baseline for pageListChanged(). Left empty, it would make the first object edit look
    // like a new list of pages and reload them all.
    m_shownPages = pageList();
    refreshTitle();
}

DocumentWindow::~DocumentWindow()
{
    // An open text box ends while the window that hears of its last change is still whole.
    m_editing->inPlaceEditor().close();
    // Sent while m_pageView still exists, because followers know the document by that pointer.
    Q_EMIT NotificationCenter::shared().docDisplayDocumentClosed(m_pageView);
    // The sidebar was attached to the document, the main view and the object commands, so it lets
    // go of them before the window's members and children are destroyed.
    m_sidebar->detach();
    // The shared cache would keep the pages' images until they were evicted, and nothing could
    // ever show them again.
    for (const auto &page : m_document->pages())
        m_renderer.cache().removePage(PageDrawing::pageImageKey(*page).page);
}

PageViewSeam &DocumentWindow::pageViewSeam() const
{
    return *m_seam;
}

// Runs the required-fields check before saving. The check is handed three ways to go on: the save
// that was asked for, a Save As, and a jump to a page, so nothing is written here directly.
void DocumentWindow::saveCheckingFields(bool asNewFile)
{
    // What is being typed into a field belongs to the form that is checked.
    m_editing->dispatch().context().resignViews();
    RequiredFieldsCheck::run(this, *m_document,
                             {[this, asNewFile] { asNewFile ? m_fileCommands->saveAs() : m_fileCommands->save(); },
                              [this] { m_fileCommands->saveAs(); }, [this](qint64 page) { m_pageView->goToPage(page); }});
}

void DocumentWindow::connectFormActions()
{
    // A named Print action opens the print dialog after the click that ran it.
    // A submit button's form goes out through the window's sheets.
    m_submitSheets = new FormSubmitSheets(m_document, *this, [this](qint64 page) { m_pageView->goToPage(page); }, this);
    // The hooks are positional. The first is left empty; then come print, submitting a form
    // object, and redrawing after a script.
    m_pageView->formScripts().setActionHooks(
        {{},
         [this] { QTimer::singleShot(0, m_exportCommands->actions().print, &QAction::trigger); },
         [this](const std::shared_ptr<RZPDFImprint> &object) { m_submitSheets->submit(object); },
         [this] {
             // The zoomed images still show the fields as they were, so they are dropped before
             // the repaint; a repaint alone could draw the old images again.
             m_pageView->removeZoomedCache();
             m_pageView->viewport()->update();
         }});
    // The export commands call this when they need the owner password; `granted` carries on with
    // the interrupted command and is moved along because the answer comes later.
    m_exportCommands->setOwnerPasswordAsker([this](std::function<void()> granted) { m_ownerPassword->ask(std::move(granted)); });
}

void DocumentWindow::makeActions()
{
    // Each action is a child of the window and is also added to it: the first gives it its
    // lifetime and lets commandAction() find it, the second makes its shortcut work without a menu
    // showing it.
    auto action = [this](const QString &text, const QKeySequence &shortcut, auto slot) {
        auto *made = new QAction(text, this);
        made->setShortcut(shortcut);
        connect(made, &QAction::triggered, this, slot);
        addAction(made);
        return made;
    };
    m_actions.save = action(tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveCheckingFields(false); });
    m_actions.saveAs = action(tr("Save &As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveCheckingFields(true); });
    m_actions.revert = action(tr("Last Saved Version"), {}, [this] { m_fileCommands->revert(); });
    m_actions.revertToOpened = action(tr("Last Opened"), {}, [this] { m_fileCommands->revertToOpened(); });
    // The page views take Page Down and Page Up themselves, each for its own pages.
    m_actions.nextPage = action(tr("Next Page"), {}, [this] { activePageView().pageDown(); });
    // The active view is looked up at the click, not here, so after a split the same action turns
    // the pages of whichever half has the focus.
    m_actions.previousPage = action(tr("Previous Page"), {}, [this] { activePageView().pageUp(); });
    // The text is only a starting value; updateActions() swaps it between Show and Hide. The keys
    // held at that moment are passed on, so setCollapsed() can act on them.
    m_actions.toggleSidebar = action(RZLocalizedString("FolvexHideSidebar"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [this] {
        m_sidebar->setCollapsed(!m_sidebar->isCollapsed(), QGuiApplication::queryKeyboardModifiers());
    });
    m_actions.toggleEditingBar = action(RZLocalizedString("MainMenuHideEditingBar"),
                                        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), [this] { toggleEditingBar(); });
    m_actions.toggleFontBar = action(RZLocalizedString("MainMenuShowFontBar"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F),
                                     [this] { toggleFontBar(); });
    // One checkable action for each tab shown now. The tab number is kept as the action's data,
    // which updateActions() compares with the selected tab.
    for (const int tab : m_sidebar->shownTabs()) {
        QAction *item = action(m_sidebar->tabTitle(tab), {}, [this, tab] {
            // Choosing a tab from the menu also opens a collapsed sidebar, as the choice would
            // otherwise have no visible effect.
            if (m_sidebar->isCollapsed())
                m_sidebar->setCollapsed(false);
            m_sidebar->selectTab(tab);
        });
        item->setData(tab);
        item->setCheckable(true);
        m_actions.sidebarTabs.append(item);
    }
    m_actions.addBookmark = action(RZLocalizedString("Add Bookmark"), QKeySequence(Qt::CTRL | Qt::Key_B), [this] {
        // Without a bookmarks pane nothing happens, and the sidebar is left as it is.
        auto *bookmarks = dynamic_cast<RZBookmarksViewController *>(m_sidebar->paneAt(SidebarController::bookmarks));
        if (!bookmarks)
            return;
        // The sidebar is opened and the tab selected first, so the new bookmark appears where the
        // user can see it.
        m_sidebar->setCollapsed(false);
        m_sidebar->selectTab(SidebarController::bookmarks);
        bookmarks->addBookmark();
    });
    // These names are the command strings by which bars look up actions; see commandAction(). A
    // renamed or missing entry leaves its command without an action.
    CommandItems::name({{m_actions.save, "saveDocument:"}, {m_actions.saveAs, "saveDocumentAs:"},
                        {m_actions.revert, "revertDocumentToSaved:"}, {m_actions.nextPage, "pageDown:"},
                        {m_actions.previousPage, "pageUp:"}, {m_actions.addBookmark, "addBookmark:"}});
    m_actions.splitVertically = action(tr("Split Vertically"), {}, [this] { m_split->splitVertically(); });
    m_actions.splitHorizontally = action(tr("Split Horizontally"), {}, [this] { m_split->splitHorizontally(); });
    m_actions.removeSplit = action(tr("Remove Split"), {}, [this] {
        // Removing the split may take away the view that had the focus, so the main view gets it
        // and keyboard input keeps going to a page.
        m_split->removeSplit();
        m_pageView->setFocus();
    });
}

// The state the menus show; a menu calls this as it opens.
void DocumentWindow::updateActions()
{
    m_actions.revert->setEnabled(m_fileCommands->canRevert());
    m_actions.revertToOpened->setEnabled(m_fileCommands->canRevertToOpened());
    // The text names what a click will do, not the present state: a collapsed sidebar reads as
    // Show.
    m_actions.toggleSidebar->setText(RZLocalizedString(m_sidebar->isCollapsed() ? "FolvexShowSidebar" : "FolvexHideSidebar"));
    m_actions.toggleEditingBar->setText(
        RZLocalizedString(m_editingBar->isHidden() ? "MainMenuShowEditingBar" : "MainMenuHideEditingBar"));
    m_actions.toggleFontBar->setText(
        RZLocalizedString(findChild<FontBar *>()->isHidden() ? "MainMenuShowFontBar" : "MainMenuHideFontBar"));
    // With the sidebar collapsed no tab is checked, even though one remains selected inside it.
    for (QAction *item : std::as_const(m_actions.sidebarTabs))
        item->setChecked(!m_sidebar->isCollapsed() && item->data().toInt() == m_sidebar->selectedTab());
    // A split can be turned but not repeated. Unsplit: both directions are enabled and Remove is
    // not. Split vertically: Horizontally and Remove are enabled, Vertically is not.
    const bool split = m_split->isShowingChildView();
    m_actions.splitVertically->setEnabled(!split || !m_split->isVerticalSplit());
    m_actions.splitHorizontally->setEnabled(!split || m_split->isVerticalSplit());
    m_actions.removeSplit->setEnabled(split);
}

void DocumentWindow::makeBars()
{
    const ViewCommands::Actions &view = m_viewCommands->actions();
    // Made before the toolbar, whose lookup finds this action by its object name.
    makeHighlightAction();
    // A shared lookup from command string to action for both bars; it gives null for a command the
    // window does not have.
    const auto lookup = [this](const QString &command) { return commandAction(command); };
    m_toolbar = new DocumentToolbar({view.back, view.forward, m_actions.previousPage, m_actions.nextPage, view.zoomOut,
                                     view.zoomIn},
                                    [this] { return activeDocDisplay(); }, lookup, [this] { return commandSnapshot(); },
                                    m_preferences.userDefaults(), this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    // The break puts the editing bar on a row of its own under the main toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    m_editingBar = new EditingBar(m_editing->dispatch(), m_preferences, lookup, [this] { return commandSnapshot(); }, this);
    addToolBar(Qt::TopToolBarArea, m_editingBar);
    // Each insertion lands directly before the bar's last item, so the calls' order is the order
    // on screen: colour button, line style, line width, context buttons.
    addColorButton();
    UserDefaults &defaults = m_preferences.userDefaults();
    // The line style and width pop-ups go before the context buttons, the bar's last item.
    auto *strokes = new StrokeControls(m_editing->objectActions().commands(), m_editing->dispatch().selection(),
                                       m_editing->dispatch().toolState(), defaults, m_editingBar);
    // The context buttons are the bar's last action. The item is taken once and used as the anchor
    // for both pop-ups, so the width lands after the style.
    QAction *contextArea = m_editingBar->actions().constLast();
    m_editingBar->insertWidget(contextArea, new StrokeStylePopUp(strokes->style(), m_editingBar));
    m_editingBar->insertWidget(contextArea, new StrokeWidthPopUp(strokes->width(), m_editingBar));
    // Registered before the first read here and in addFontBar(): without a stored choice the
    // editing bar shows and the font bar does not.
    defaults.registerDefaults({{editorBarVisibleKey, true}, {fontBarVisibleKey, false}});
    // Set directly, not through setEditingBarVisible(): the window is not on screen yet, so there
    // is no canvas height to hold.
    m_editingBar->setVisible(defaults.boolForKey(editorBarVisibleKey));
    addFontBar();
    connect(m_pageView, &RZPDFDocDisplay::startingPageInViewChanged, m_toolbar, &DocumentToolbar::refreshFields);
    connect(m_pageView, &RZPDFDocDisplay::scaleFactorInViewChanged, m_toolbar, &DocumentToolbar::refreshFields);
    // The main view is watched here; a second view is added by the split's factory when it is
    // made.
    m_toolbar->watchView(m_pageView);
    connect(m_pageView, &RZPDFDocDisplay::startingPageInViewChanged, m_viewCommands, &ViewCommands::updateHistoryActions);
    // The toolbar's command buttons follow what is selected and the tool.
    connect(&m_editing->dispatch().selection(), &ObjectSelection::selectionChanged, m_toolbar,
            &DocumentToolbar::scheduleValidation);
    // A new tool changes which buttons apply just as a new selection does, so both schedule the
    // same validation.
    connect(&m_editing->dispatch().toolState(), &ToolState::toolChanged, m_toolbar, &DocumentToolbar::scheduleValidation);
    connect(&m_editing->dispatch(), &MouseDispatch::selectionRectChanged, m_toolbar, &DocumentToolbar::scheduleValidation);
}

// Finds the action for a command string: the export commands first, then any action in the window
// whose object name is the command. Null when neither has it, which callers have to expect.
QAction *DocumentWindow::commandAction(const QString &command) const
{
    // The export commands' items keep their own rules (the document's permissions).
    const DocumentExportCommands::Actions &exports = m_exportCommands->actions();
    // These three are matched by name here because their actions belong to the export commands,
    // which enable them by their own rules.
    const std::pair<const char *, QAction *> own[] = {
        {"printDocument:", exports.print}, {"mailDocument:", exports.mail}, {"mailFlattenedDocument:", exports.mailFlattened}};
    for (const auto &[name, action] : own)
        if (command == QLatin1String(name))
            return action;
    // The search covers children at any depth. If several share the name the first one found is
    // used, so command names should stay unique within the window.
    const auto actions = findChildren<QAction *>(command);
    return actions.isEmpty() ? nullptr : actions.first();
}

// The toolbar's Highlight: marks the selected text, else chooses the highlighter.
void DocumentWindow::makeHighlightAction()
{
    // It is a child of the window but not added to it, so it has no place or shortcut of its own
    // and is reached by name through commandAction().
    auto *highlight = new QAction(tr("Highlight"), this);
    highlight->setObjectName(u"highlightSelection:"_s);
    connect(highlight, &QAction::triggered, this, [this] {
        MouseDispatch &dispatch = m_editing->dispatch();
        if (dispatch.textSelection().hasTextSelection())
            dispatch.markTextSelection();
        else
            dispatch.setPaletteItem(ToolRegistry::highlighter);
    });
}

// The colour button sits on the editing bar after the tools, before the context buttons.
void DocumentWindow::addColorButton()
{
    // The callback tells the button which highlight kind is chosen: the number in the selected
    // item's data, or 0 when there is no item or the bar is already gone. The QPointer makes the
    // second case detectable.
    auto *button = new ColorInspectorButton(
        m_editing->dispatch(), m_editing->objectActions().commands(), m_preferences.userDefaults(),
        [bar = QPointer(m_editingBar)] {
            const QAction *item = bar ? bar->highlightButton()->selectedItem() : nullptr;
            return item ? item->data().toInt() : 0;
        },
        m_editingBar);
    button->setObjectName(QStringLiteral("colorButton"));
    m_editingBar->insertWidget(m_editingBar->actions().constLast(), button);
}

// The font bar is a row of its own under the editing bar, shown as the user last left it.
void DocumentWindow::addFontBar()
{
    addToolBarBreak(Qt::TopToolBarArea);
    // The editor belongs to m_editing. The font bar asks it for the session at each use, since a
    // session comes and goes with the text being edited.
    InPlaceEditor &editor = m_editing->inPlaceEditor();
    auto *bar = new FontBar(m_editing->dispatch(), m_editing->objectActions().commands(),
                            [&editor] { return editor.session(); }, m_preferences.defaultFont(), this);
    addToolBar(Qt::TopToolBarArea, bar);
    // Reads a default that makeBars() registers, so this has to run after that registration.
    bar->setVisible(m_preferences.userDefaults().boolForKey(fontBarVisibleKey));
}

void DocumentWindow::toggleFontBar()
{
    // The font bar is not kept in a member; it is found as the window's child, which requires
    // addFontBar() to have run.
    auto *bar = findChild<FontBar *>();
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the window is not on screen, and the toggle would then go the wrong way.
    const bool show = bar->isHidden();
    bar->setVisible(show);
    // Stored at once, so the next window opened takes up the choice.
    m_preferences.userDefaults().setObject(fontBarVisibleKey, show);
}

void DocumentWindow::toggleEditingBar()
{
    const bool show = m_editingBar->isHidden();
    setEditingBarVisible(show);
    m_preferences.userDefaults().setObject(editorBarVisibleKey, show);
}

// The window grows or shrinks by the bar, so the page view keeps its size and its pages their
// images: the canvas is held at its height until the window has taken its new one.
void DocumentWindow::setEditingBarVisible(bool visible)
{
    // Nothing to do when the bar is already as wanted. For example, visible is true and isHidden()
    // is false: the two differ, so it returns. Going on would hold the canvas height with no
    // resize to release it.
    if (m_editingBar->isHidden() != visible)
        return;
    // Equal minimum and maximum heights mark the canvas as held; resizeEvent() looks for this and
    // lifts it.
    if (isVisible())
        centralWidget()->setFixedHeight(centralWidget()->height());
    m_editingBar->setVisible(visible);
    // Showing it grows the window to fit; hiding it leaves the window as tall as it was, with an
    // empty band under the canvas, unless the window is made as short as it may now be.
    if (isVisible() && !visible) {
        // The layout is recomputed at once, as minimumHeight() would otherwise still count the
        // hidden bar.
        layout()->activate();
        // With the canvas held, the minimum height is exactly the window without the bar. A canvas
        // of 700 with 40 of other bars and an editing bar of 30 makes 770; hiding the bar brings
        // the window to 740 and the canvas stays at 700.
        resize(width(), minimumHeight());
    }
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The hold put on by setEditingBarVisible() ends here and not there, because the window may
    // take its new size later than the call that asked for it.
    QWidget *central = centralWidget();
    // The window fits its held canvas: it may be resized freely again.
    if (central->minimumHeight() == central->maximumHeight() && height() == minimumHeight()) {
        // Zero and QWIDGETSIZE_MAX are Qt's values for no limit. Without this reset the user could
        // no longer change the window's height.
        central->setMinimumHeight(0);
        central->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

PageViewSeam &DocumentWindow::activePageView() const
{
    // The second view counts as active only while its own widget has the focus. With the focus
    // elsewhere, say in a toolbar field, commands go to the main view.
    PageViewSeam *child = m_split->childView();
    return child && child->widget()->hasFocus() ? *child : *m_seam;
}

CommandSnapshot DocumentWindow::commandSnapshot() const
{
    CommandSnapshot snapshot;
    RZPDFDocDisplay *view = activeDocDisplay();
    // When the active widget is no RZPDFDocDisplay the snapshot keeps its default values.
    if (!view)
        return snapshot;
    // The editing state comes from the main view's editing objects even when the second view is
    // active; layout, zoom and page numbers below come from the active view.
    snapshot.takeEditing(m_editing->dispatch());
    m_editing->objectActions().commands().takeStyleState(snapshot);
    // Tells readers that the values about the view describe the second half of a split.
    snapshot.child = view != m_pageView;
    snapshot.pasteboardOffers = m_editing->commands().canPaste();
    snapshot.typing = m_editing->commands().isTyping();
    snapshot.ownerPasswordAsked = m_ownerPassword->action()->isEnabled();
    ToolbarValidation::takeViewState(snapshot, m_toolbar->viewState());
    snapshot.zoomToFit = int(view->zoomModel().zoomToFit());
    const PageLayout &layout = view->layout();
    // Facing pages give 1 and every other view state gives 0.
    snapshot.layout = layout.viewState() == ViewState::facing ? 1 : 0;
    snapshot.continuous = layout.continuousScrolling();
    snapshot.pagesRightToLeft = layout.pagesRightToLeft();
    snapshot.facingPageOne = layout.facingPageOne();
    snapshot.showPageNumbers = view->showPageNumbers();
    snapshot.showsOCRLayer = view->showsOCRLayer();
    const DocDisplayContext::GridSwitches &grid = m_editing->context().gridSwitches();
    snapshot.viewGrid = grid.viewGrid;
    snapshot.snapToGrid = grid.snapToGrid;
    snapshot.snapToGuides = grid.snapToGuides;
    return snapshot;
}

void DocumentWindow::makeGridActions()
{
    using Switch = bool DocDisplayContext::GridSwitches::*;
    // Each row pairs a command name and title with a pointer to the switch it flips, so one loop
    // and one handler serve them all. A new switch needs a row here and a line in
    // commandSnapshot().
    const std::tuple<const char *, QString, Switch> switches[] = {
        {"toggleShowGrid:", tr("Show Grid"), &DocDisplayContext::GridSwitches::viewGrid},
        {"toggleSnapToGrid:", tr("Snap to Grid"), &DocDisplayContext::GridSwitches::snapToGrid},
        {"toggleSnapToGuides:", tr("Snap to Guides"), &DocDisplayContext::GridSwitches::snapToGuides},
    };
    for (const auto &[name, title, member] : switches) {
        auto *action = new QAction(title, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, member] {
            DocDisplayContext &context = m_editing->context();
            // The switches are copied, one is flipped and the whole set is handed back, so the
            // other two keep their values. The new value comes from the context, not from the
            // action's check mark, which could be out of step.
            DocDisplayContext::GridSwitches grid = context.gridSwitches();
            grid.*member = !(grid.*member);
            context.setGridSwitches(grid);
            // The grid is drawn over the page, so the view is repainted for the change to show.
            m_pageView->viewport()->update();
        });
        addAction(action);
        m_gridActions.append(action);
    }
}

RZPDFDocDisplay *DocumentWindow::activeDocDisplay() const
{
    // Null when the active view's widget is of another type; commandSnapshot() checks for this.
    return qobject_cast<RZPDFDocDisplay *>(activePageView().widget());
}

RZFindWindowController::Hooks DocumentWindow::findHooks()
{
    // Two hooks for the find controller: the first offers the selected text as something to search
    // for, the second shows a match. Both work on the main view.
    return {[this] { return m_editing->dispatch().textSelection().selectedText(); },
            [this](const FindResult &result) {
                // Stepping through matches is no jump to come back from: no history.
                if (m_pageView->layout().startingPageInView() != result.pageIndex)
                    m_pageView->goToPage(result.pageIndex);
                // A match inside a page object: its page shows.
                if (result.imprint < 0)
                    showTextHit(result.range, result.pageIndex);
                // Repainted in every case: a match inside an object on the page already in view
                // neither scrolls nor selects, so nothing else would ask for a redraw.
                m_pageView->viewport()->update();
            }};
}

void DocumentWindow::showTextHit(qbpdf::Range range, qint64 pageIndex)
{
    // The match becomes the ordinary text selection, so commands on selected text, such as
    // Highlight, work on it directly.
    TextSelection &selection = m_editing->dispatch().textSelection();
    selection.setSelectionRange(range, int(pageIndex));
    // The hit comes to the middle of the sight unless it is in sight already.
    const QRectF hit = selection.boundsForCharRange(range, int(pageIndex));
    // A negative width is taken to mean that the range has no place on the page. The selection
    // stays set, but there is nothing to scroll to.
    if (hit.width() < 0)
        return;
    // The hit is in page coordinates and visibleRect() in the view's, so it is converted first. A
    // hit that is only partly in sight is not contained and is centred too.
    const QRectF inView = m_pageView->layout().convertRectOnPageNoToView(hit, pageIndex);
    if (!m_pageView->visibleRect().contains(inView))
        m_pageView->scrollToCenterOnPoint(inView.center());
}

PageViewCommands &DocumentWindow::pageViewCommands() const
{
    // The reference belongs to m_editing and lasts no longer than the window; the three accessors
    // below work the same way.
    return m_editing->commands();
}

PageObjectActions &DocumentWindow::pageObjectActions() const
{
    return m_editing->objectActions();
}

PageMenuActions &DocumentWindow::pageMenuActions() const
{
    return m_editing->pageActions();
}

TextEditActions &DocumentWindow::textEditActions() const
{
    return m_editing->textActions();
}

std::vector<std::weak_ptr<RZPDFPage>> DocumentWindow::pageList() const
{
    // The pages are held weakly, so that the remembered list does not keep removed pages in
    // memory.
    const auto pages = m_document->pages();
    return {pages.cbegin(), pages.cend()};
}

bool DocumentWindow::pageListChanged() const
{
    // The form of std::equal with both ends also reports a difference when the counts differ, so
    // added and removed pages are caught as well as a new order.
    const auto pages = m_document->pages();
    // Compared by identity without keeping the pages shown alive.
    return !std::equal(pages.cbegin(), pages.cend(), m_shownPages.cbegin(), m_shownPages.cend(),
                       [](const std::shared_ptr<RZPDFPage> &page, const std::weak_ptr<RZPDFPage> &shown) {
                           // Neither owning before the other means the same owner. This holds even
                           // for a page that is gone, so a new page at a reused address is not
                           // mistaken for the old one, and no pointer has to be locked.
                           return !page.owner_before(shown) && !shown.owner_before(page);
                       });
}

void DocumentWindow::reloadPages()
{
    // Recorded before the reload, so a change reported meanwhile is compared with the new list and
    // does not start another reload.
    m_shownPages = pageList();
    m_pageView->reloadPages();
    // The page count in the title may have changed as well.
    refreshTitle();
}

void DocumentWindow::refreshTitle()
{
    // Used where no view has reported a page itself, so the active view is asked for it.
    showPageInTitle(activePageView().currentPage());
}

// The page in view of either page view, the main one or the second one of a split.
void DocumentWindow::showPageInTitle(qint64 page)
{
    // Marked until the user saves: an autosave over the file is no save of theirs.
    const bool edited = m_fileCommands->hasUnsavedChanges();
    // Pages are counted from 0 in the program and from 1 in the title: page 4 of a document with
    // 12 pages is shown as 5 of 12. The edited mark goes onto the name before the page numbers are
    // added.
    const QString title = TitleFormatter::title(
        TitleFormatter::withEditedMark(DocumentFileCommands::displayName(*m_document), edited), page + 1,
        m_document->pageCount());
    // This runs whenever the page in view changes, so an unchanged title is not set again.
    if (title != windowTitle())
        setWindowTitle(title);
    setWindowModified(edited);
}

// Works out size and position from the document, the preferences and any stored settings, then
// fits the result onto the present screens. DocumentOpener calls it before show(), so the window
// does not jump.
void DocumentWindow::placeOnScreen()
{
    const QScreen *mainScreen = QGuiApplication::primaryScreen();
    if (!mainScreen)
        return;
    // A document without pages leaves documentSize at its default, and a window without stored
    // settings leaves the saved size and position unset.
    DocumentWindowGeometry::Inputs inputs;
    if (m_document->pageCount() > 0)
        inputs.documentSize = m_document->bounds().size();
    inputs.viewingScaleFactor = m_preferences.viewingScaleFactor();
    inputs.windowHeight = m_preferences.windowHeight();
    inputs.defaultZoom = m_preferences.defaultZoom();
    inputs.sidebarWidth = m_sidebar->defaultSidebarWidth();
    // Sized with the editing bar, then without it when hidden: the window a restart opens with the
    // bar hidden is the one that hid it, which shrank by the bar. A size the document kept is its own.
    const int editingBarHeight = m_editingBar->sizeHint().height();
    // The size hint is used because the bar has no laid-out height before the window is shown.
    inputs.editingBarHeight = editingBarHeight;
    inputs.sidebarCollapsed = m_sidebar->isCollapsed();
    inputs.mainScreenAvailable = mainScreen->availableGeometry();
    if (m_loadedSettings) {
        // A stored size that is empty is treated as none, and the size is computed instead.
        if (!m_loadedSettings->contentSize.isEmpty())
            inputs.savedContentSize = m_loadedSettings->contentSize;
        inputs.startingWindowPosition = m_loadedSettings->windowPosition;
    }
    const QScreen *ownScreen = screen();
    const QPointF origin = DocumentWindowGeometry::origin(
        inputs, ownScreen ? std::optional(QRectF(ownScreen->availableGeometry())) : std::nullopt);
    QSize size = DocumentWindowGeometry::contentSize(inputs).toSize();
    // For example, a computed height of 900 with a bar of 30 gives 870 when the bar is hidden. A
    // saved size was measured with the window as it stood, so taking the bar off again would
    // shrink it at each opening.
    if (m_editingBar->isHidden() && !inputs.savedContentSize)
        size.rheight() -= editingBarHeight;
    // A stored position may lie on a screen that is no longer connected, so the frame is checked
    // against the screens there are now.
    const QRect frame = FramePlacement::ontoScreens(QRect(origin.toPoint(), size), screenGeometries(),
                                                    inputs.mainScreenAvailable.toRect());
    resize(frame.size());
    move(frame.topLeft());
    // Last, because it needs the width after fitting, which may be smaller than the one computed.
    m_sidebar->restoreWidth(frame.width());
}

void DocumentWindow::setLinkedFileOpener(
    std::function<void(const QString &, const std::shared_ptr<QBPDFDestination> &)> opener)
{
    // Kept as well as passed on: a second view takes the opener from this member when it is made.
    // Set it before splitting, since an existing second view is not updated here.
    m_linkedFileOpener = std::move(opener);
    m_pageView->setLinkedFileOpener(m_linkedFileOpener);
}

// The editing notice sits over the sidebar and the canvas, hidden until there is a reason.
QWidget *DocumentWindow::makeCentralColumn()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_notice = new QFrame(column);
    m_notice->setObjectName(u"editingNotice"_s);
    m_notice->setFrameShape(QFrame::StyledPanel);
    m_notice->setAutoFillBackground(true);
    m_notice->setBackgroundRole(QPalette::ToolTipBase);
    auto *row = new QHBoxLayout(m_notice);
    row->setContentsMargins(8, 4, 4, 4);
    auto *text = new QLabel(m_notice);
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::ToolTipText);
    row->addWidget(text, 1);
    auto *dismiss = new QToolButton(m_notice);
    dismiss->setText(tr("Dismiss"));
    dismiss->setAutoRaise(true);
    connect(dismiss, &QToolButton::clicked, this, [this] {
        // Remembered apart from hiding, because refreshEditingNotice() runs again after each
        // signature check and would bring the notice back.
        m_noticeDismissed = true;
        m_notice->hide();
    });
    row->addWidget(dismiss);
    m_notice->hide();
    layout->addWidget(m_notice);
    // The stretch gives the splitter the spare height, so the notice takes only the rows its text
    // needs.
    layout->addWidget(m_outer, 1);
    // What the signatures allow is known once they are checked.
    connect(m_signatureStatus, &SignatureStatus::indicatorShown, this, &DocumentWindow::refreshEditingNotice);
    connect(m_signatureStatus, &SignatureStatus::indicatorHidden, this, &DocumentWindow::refreshEditingNotice);
    return column;
}

// Said once: a notice the user dismissed stays away for the window's life.
void DocumentWindow::refreshEditingNotice()
{
    const QString reason = EditingNotice::reason(*m_document);
    // The label is found by type, which relies on it being the only QLabel inside the notice.
    m_notice->findChild<QLabel *>()->setText(reason);
    m_notice->setVisible(!reason.isEmpty() && !m_noticeDismissed);
}

QString DocumentWindow::editingNotice() const
{
    // Asks whether the notice itself is hidden, so the answer is right even before the window is
    // on screen. An empty string means no notice is up.
    return m_notice->isHidden() ? QString() : m_notice->findChild<QLabel *>()->text();
}

// Called by the opener once the document is readable and the window placed and shown. The view's
// starting state is queued; if the window is destroyed before its turn, Qt drops the call.
void DocumentWindow::documentOpened(std::optional<qint64> destinationPage)
{
    refreshTitle();
    // The signatures are checked before the notice is refreshed, and the notice is refreshed again
    // when the indicator reports a result.
    m_signatureStatus->updateForDigitalSignatures();
    refreshEditingNotice();
    // The new window is in front.
    announceSelection();
    // Fitting needs the size the window is laid out at.
    QMetaObject::invokeMethod(this, [this, destinationPage] { setInitialWindowState(destinationPage); },
                              Qt::QueuedConnection);
}

void DocumentWindow::setInitialWindowState(std::optional<qint64> destinationPage)
{
    // Without pages there is nothing to zoom or go to, but the toolbar and the archive lock below
    // still have to hear of the document.
    if (const qint64 pageCount = m_seam->pageCount(); pageCount > 0) {
        if (m_loadedSettings) {
            // A page past the end (the file got shorter since) shows the last page.
            ViewSettings settings = *m_loadedSettings;
            settings.startPage = settings.startPageWithin(pageCount);
            m_seam->applyViewSettings(settings);
            // The document's own thumbnail size; without one the grid keeps the last one chosen.
            if (ThumbView *thumbs = thumbView(); thumbs && settings.thumbnailZoom)
                thumbs->setCurrentZoom(*settings.thumbnailZoom);
        } else {
            // Without stored settings the document opens at the preferred zoom.
            m_layoutCommands->applyDefaultZoom(*m_pageView);
            // Zooming keeps the middle of the sight; a document opens at the top of its first page.
            m_pageView->goToPage(0);
        }
        // A link's destination goes after the stored page and so wins over it. It is clamped to
        // the pages there are: in a document of 12 pages 20 becomes 11, the last index, and -1
        // becomes 0.
        if (destinationPage)
            m_seam->goToPage(std::clamp<qint64>(*destinationPage, 0, pageCount - 1));
        refreshTitle();
    }
    m_toolbar->refreshFields();
    // The archive lock goes first, because the OCR step waits on whether it has raised an alert;
    // the user is not met by both at once.
    m_archiveLock->documentOpened();
    if (!m_archiveLock->alert())
        OcrCommands::of(*this).documentShown(m_preferences);
}

ThumbView *DocumentWindow::thumbView() const
{
    // Null when the sidebar has no thumbnails pane of this type; both users of the size check for
    // it.
    const auto *thumbs = dynamic_cast<RZThumbnailsViewController *>(m_sidebar->paneAt(SidebarController::thumbnails));
    return thumbs ? thumbs->thumbView() : nullptr;
}

bool DocumentWindow::remembersDocument() const
{
    // Settings are kept by file, so a document without one has nothing to be kept under; documents
    // made from an image are left out as well.
    return m_preferences.rememberDocs() && !m_document->fileURL().isEmpty() && !m_document->wasCreatedFromImage();
}

std::optional<ViewSettings> DocumentWindow::loadDocSpecificSettings() const
{
    // An entry an earlier release kept for this document comes first, and only once.
    const auto pdfDocument = m_document->pdfDocument();
    // Old entries are kept by the document's permanent ID, not by its path, so a document without
    // an ID goes straight to the present store.
    if (const auto permanentID = pdfDocument ? pdfDocument->permanentID() : std::nullopt) {
        if (auto old = DocSpecificSettingsStore::takeFromOldMemory(m_preferences.userDefaults(), *permanentID))
            return old;
    }
    // A damaged entry reads as none.
    const std::optional<QVariantMap> entry = m_settingsStore.settingsForFile(m_document->fileURL());
    return entry ? ViewSettings::fromVariantMap(*entry) : std::nullopt;
}

void DocumentWindow::saveDocSpecificSettings()
{
    // A document without pages has no view state worth keeping, and saving it would overwrite a
    // good entry for the same file.
    if (!remembersDocument() || m_document->pageCount() == 0)
        return;
    ViewSettings settings = m_seam->viewSettings();
    // The page the title names comes back at the top of the sight.
    settings.startPage = m_seam->currentPage();
    // The outer position and the inner size are exactly what placeOnScreen() gives back to move()
    // and resize(), so an unmoved window returns to the same place.
    settings.contentSize = size();
    settings.windowPosition = pos();
    settings.lastAccess = QDateTime::currentDateTime();
    // What the view does not know is kept as it was read.
    settings.highlightFormFields = m_pageView->highlightsFormFields();
    settings.highlightLinks = m_pageView->highlightsLinks();
    if (m_loadedSettings) {
        // Carried over from the loaded entry, since the whole entry is replaced below and would
        // otherwise lose the value.
        settings.editingBarVisible = m_loadedSettings->editingBarVisible;
        settings.thumbnailZoom = m_loadedSettings->thumbnailZoom;
    }
    // The live thumbnail size goes over the one carried from the loaded entry, which stays only
    // when there is no thumbnail view.
    if (const ThumbView *thumbs = thumbView())
        settings.thumbnailZoom = float(thumbs->currentZoom());
    m_settingsStore.saveForFile(m_document->fileURL(), settings.toVariantMap());
}

void DocumentWindow::closeWithoutAsking()
{
    // Set before close(), since closeEvent() runs inside that call and would otherwise ask again.
    m_closeAnswered = true;
    close();
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    // The first close is ignored because the question is answered later, through the callback. A
    // yes comes back here by closeWithoutAsking() with the flag set; a no leaves the window open
    // and emits closeCancelled().
    if (!m_closeAnswered && m_fileCommands->hasUnsavedChanges()) {
        event->ignore();
        m_fileCommands->askToClose([this](bool mayClose) {
            if (mayClose)
                closeWithoutAsking();
            else
                Q_EMIT closeCancelled();
        });
        return;
    }
    // Reached only when the window really closes, so a cancelled close writes nothing from here.
    saveDocSpecificSettings();
    QMainWindow::closeEvent(event);
}

void DocumentWindow::announceToFollowers()
{
    // Followers outside the window, which watch the shared notification center, learn of selection
    // changes through announceSelection().
    connect(&m_editing->dispatch().selection(), &ObjectSelection::selectionChanged, this, &DocumentWindow::announceSelection);
    // A save changes the dates, the size and perhaps the protection the panel shows.
    connect(m_fileCommands, &DocumentFileCommands::saved, this, &DocumentWindow::announceSelection);
    connect(m_pageView, &RZPDFDocDisplay::startingPageInViewChanged, this,
            [this](qint64 index) { Q_EMIT NotificationCenter::shared().startingPageInViewChanged(m_pageView, index); });
}

void DocumentWindow::announceSelection()
{
    // Sent with the main view as the key, so that followers can tell the windows apart.
    Q_EMIT NotificationCenter::shared().docSelectionChanged(m_pageView, m_editing->dispatch().selection().items());
}

void DocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Coming to the front is announced like a new selection, so followers switch to this
    // document's items.
    if (isActiveWindow())
        announceSelection();
    // Activating one of the tool windows themselves keeps them up.
    const QWidget *active = QApplication::activeWindow();
    // When another program is in front there is no active window here, the test fails and the tool
    // windows go.
    showChildWindows(isActiveWindow() || (active && active->parentWidget() == this));
}

// Without a compositor a window cannot fade: tool windows are hidden instead, and keep their
// opacity for a desktop that has one.
void DocumentWindow::showChildWindows(bool show)
{
    if (show) {
        // The list is emptied as it is read, so a second activation finds nothing to show. A tool
        // window destroyed meanwhile has become null and is skipped.
        for (const QPointer<QWidget> &child : std::exchange(m_hiddenChildWindows, {})) {
            if (child) {
                child->setWindowOpacity(kChildWindowOpacity);
                child->show();
            }
        }
        return;
    }
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Only tool windows visible now are hidden and noted, so one the user closed earlier does
        // not come back. A repeated call finds none visible and leaves the list as it is.
        if (child->windowType() == Qt::Tool && child->isVisible()) {
            child->setWindowOpacity(0);
            child->hide();
            m_hiddenChildWindows.append(child);
        }
    }
}
