/*
 * Fills the menu bar of one window, be it a document, a portfolio or the welcome window, with
 * largely the same menus in the same order. Document commands are the window's own actions, and
 * where there is no document a disabled item with the same title takes their place.
 * Application-wide items call the QBAppDelegate passed in, which has to outlive the windows. Check
 * marks and other state that can change elsewhere are read again when a menu is about to show. The
 * document's command items are attached once the menus are filled, and the scripts menu is
 * installed after that.
 */
#include "app/QBMainMenu.h"

#include "app/QBAppDelegate.h"
#include "platform/RZLocalizedString.h"
#include "ui/document/DocumentWindow.h"
#include "ui/ocr/OcrCommands.h"
#include "ui/document/MagnifierWindow.h"
#include "ui/editing/PageMenuActions.h"
#include "ui/editing/PageObjectActions.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/editing/TextEditActions.h"
#include "ui/find/FindCommands.h"
#include "ui/inspector/PropertiesPanel.h"
#include "ui/library/LibraryPanel.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/scripts/ScriptsMenu.h"
#include "ui/sidebar/RZThumbnailsViewController.h"
#include "ui/stationery/NewDocumentCommands.h"
#include "ui/window/CommandItems.h"
#include "ui/window/DocumentExportCommands.h"
#include "ui/window/DocumentToolbar.h"
#include "ui/noteexport/SaveToNoteCommand.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/window/PDFArchiveLock.h"
#include "ui/window/PageLayoutCommands.h"
#include "ui/window/SaveOptimizedCommand.h"
#include "ui/window/SidebarController.h"
#include "ui/window/ViewCommands.h"
#include "ui/webimport/WebImportPanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>

namespace {

// Open Recent: the recent documents, newest first, read each time the menu opens.
void addRecentMenu(QMenu *file, QBAppDelegate &delegate)
{
    QMenu *recent = file->addMenu(QObject::tr("Open &Recent"));
    // The lambda outlives this call, so it holds a pointer to the delegate. Reading the list only
    // now means that every window's menu shows the same recent documents without being told of
    // changes.
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, d = &delegate] {
        // Deletes the items made at the previous opening, which belong to this menu; without it
        // the list would grow each time.
        recent->clear();
        DocumentController &controller = d->documents().controller();
        // The label is the file name alone, so /a/plan.pdf and /b/plan.pdf both read plan.pdf.
        // Each action keeps its own copy of the full path and opens the right one.
        for (const QString &path : controller.recentDocuments())
            recent->addAction(QFileInfo(path).fileName(), d, [d, path] { d->openFiles({path}); })->setToolTip(path);
        recent->addSeparator();
        recent->addAction(QObject::tr("Clear Menu"), d, [d] { d->documents().controller().clearRecentDocuments(); });
    });
}

// A document window's own commands; other windows show them off.
QAction *windowCommand(QMenu *menu, QAction *documentAction, const QString &title)
{
    // The window's action itself goes into the menu, not a copy, so its title, shortcut and
    // enabled state follow the window and the title passed in is not used.
    if (documentAction) {
        menu->addAction(documentAction);
        return documentAction;
    }
    // Belongs to the menu and is connected to nothing; it only keeps the command's place in
    // windows that cannot carry it out.
    QAction *off = menu->addAction(title);
    off->setEnabled(false);
    return off;
}

// Show or hide the inspector, or one of its categories.
void addInspectorItems(QMenu *view, QBAppDelegate &delegate)
{
    QBAppDelegate *d = &delegate;
    // propertiesPanel() makes the panel on the first use. A new panel that is not visible yet is
    // shown by the same toggle that later hides it.
    QAction *inspector = view->addAction(QObject::tr("Inspector"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), d, [d] {
        PropertiesPanel &panel = d->propertiesPanel();
        panel.setIsVisible(!panel.isVisible());
    });
    inspector->setCheckable(true);
    // The toolbar's Info button runs it.
    inspector->setObjectName(QStringLiteral("toggleInspector:"));
    // The inspector is shared by all windows and can be closed by other means than this item, so
    // the mark is set from the panel at each opening. propertiesPanelShown() answers without
    // creating the panel.
    QObject::connect(view, &QMenu::aboutToShow, inspector, [inspector, d] { inspector->setChecked(d->propertiesPanelShown()); });
    const std::pair<QString, int> categories[] = {{QObject::tr("Tools"), PropertiesPanel::tools},
                                                   {QObject::tr("Document Info"), PropertiesPanel::documentInfo},
                                                   {QObject::tr("Security"), PropertiesPanel::security}};
    // Each item captures its own category number by value, since the array is gone once this
    // function returns.
    for (const auto &[title, category] : categories)
        view->addAction(title, d, [d, category] { d->propertiesPanel().toggleCategory(category); });
}

} // namespace

void QBMainMenu::install(QMainWindow &window, QBAppDelegate &delegate)
{
    QMenuBar *bar = window.menuBar();
    QBAppDelegate *d = &delegate;
    // Null for portfolio and welcome windows. Every choice on document below rests on this one
    // cast.
    auto *document = qobject_cast<DocumentWindow *>(&window);
    // All pointers in it are null and its list of sidebar tabs is empty, so windowCommand() makes
    // disabled items from it. It lives only as long as this call, so no lambda may capture
    // actions.
    const DocumentWindow::Actions none{};
    const DocumentWindow::Actions &actions = document ? document->actions() : none;

    QMenu *file = bar->addMenu(QObject::tr("&File"));
    NewDocumentCommands::addToMenu(file, delegate.documents(), document);
    WebImportPanel::addToMenu(file, delegate.documents());
    file->addAction(QObject::tr("&Open…"), QKeySequence(Qt::CTRL | Qt::Key_O), d, &QBAppDelegate::openDocument);
    addRecentMenu(file, delegate);
    file->addAction(QObject::tr("New &Portfolio"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), d, &QBAppDelegate::newPortfolio);
    file->addSeparator();
    QAction *close = file->addAction(QObject::tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W), &window, &QWidget::close);
    close->setEnabled(document != nullptr); // closes documents only
    windowCommand(file, actions.save, QObject::tr("&Save"));
    windowCommand(file, actions.saveAs, QObject::tr("Save &As…"));
    QAction *optimized = file->addAction(QObject::tr("Save Optimized…"));
    optimized->setEnabled(document);
    // The connection exists only for a document and has it as context, so it ends with the window
    // and the lambda never sees a destroyed document.
    if (document)
        QObject::connect(optimized, &QAction::triggered, document, [document, d] { SaveOptimizedCommand::run(*document, d->documents()); });
    QMenu *revertTo = file->addMenu(QObject::tr("Re&vert To"));
    windowCommand(revertTo, actions.revert, QObject::tr("Last Saved Version"));
    windowCommand(revertTo, actions.revertToOpened, QObject::tr("Last Opened"));
    windowCommand(file, document ? document->archiveLock().unlockAction() : nullptr, QObject::tr("Unlock"));
    // Whether the document can be unlocked may change while it is open, so the action is updated
    // just before File is shown. The owner password action below is treated the same way.
    if (document)
        QObject::connect(file, &QMenu::aboutToShow, &document->archiveLock(), &PDFArchiveLock::updateActions);
    windowCommand(file, document ? document->ownerPassword().action() : nullptr, QObject::tr("Enter Owner Password…"));
    if (document)
        QObject::connect(file, &QMenu::aboutToShow, &document->ownerPassword(), &OwnerPasswordCommand::updateAction);
    file->addSeparator();
    DocumentExportCommands::addToMenu(file, document ? &document->exportCommands() : nullptr);
    SaveToNoteCommand::addToMenu(file, document);
    file->addSeparator();
    // Goes to terminate() and not straight to the application's quit(), so that what is open is
    // recorded before the windows begin to close.
    file->addAction(QObject::tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), d, &QBAppDelegate::terminate);

    QMenu *edit = bar->addMenu(QObject::tr("&Edit"));
    PageViewCommands::addEditItems(edit, document ? &document->pageViewCommands() : nullptr);
    edit->addSeparator();
    FindCommands::addToMenu(edit, document ? &document->findCommands() : nullptr);
    edit->addSeparator();
    TextEditActions::addToMenu(edit, document ? &document->textEditActions() : nullptr);
    edit->addSeparator();
    windowCommand(edit, document ? document->pageMenuActions().headerFooterAction() : nullptr,
                  QObject::tr("Insert Header && Footer…"));
    edit->addSeparator();
    OcrCommands::addToMenu(edit, document);
    edit->addSeparator();
    edit->addAction(QObject::tr("&Preferences…"), QKeySequence::Preferences, d, &QBAppDelegate::doPreferences);

    // Answered by the page view; off while no document is shown.
    QMenu *view = bar->addMenu(QObject::tr("&View"));
    ViewCommands::addHighlightItems(view, document ? &document->viewCommands() : nullptr);
    view->addSeparator();
    PageLayoutCommands::addToMenu(view, document ? &document->layoutCommands() : nullptr);
    view->addSeparator();
    windowCommand(view, actions.toggleSidebar, QObject::tr("Show Sidebar"));
    windowCommand(view, actions.toggleEditingBar, QObject::tr("Show Editing Bar"));
    windowCommand(view, actions.toggleFontBar, QObject::tr("Show Font Bar"));
    windowCommand(view, document ? document->toolbar().customizeAction() : nullptr, QObject::tr("Customize Toolbar…"));
    // For a window without a document this list is empty and adds nothing, so its View menu is
    // shorter, unlike the commands above that leave a disabled item.
    for (QAction *tab : actions.sidebarTabs)
        view->addAction(tab);
    view->addSeparator();
    windowCommand(view, actions.splitVertically, QObject::tr("Split Vertically"));
    windowCommand(view, actions.splitHorizontally, QObject::tr("Split Horizontally"));
    windowCommand(view, actions.removeSplit, QObject::tr("Remove Split"));
    view->addSeparator();
    ViewCommands::addZoomItems(view, document ? &document->viewCommands() : nullptr);
    view->addSeparator();
    // The separator goes in with the grid actions; outside the condition, other windows would get
    // two in a row.
    if (document) {
        view->addActions(document->gridActions());
        view->addSeparator();
    }
    QAction *magnifier = view->addAction(QObject::tr("Magnifier"), d, &QBAppDelegate::toggleMagnifier);
    magnifier->setCheckable(true);
    // Each window has its own copy of this item but there is one magnifier. Toggling it from one
    // window would leave the marks in the others wrong if they were not read at every opening.
    QObject::connect(view, &QMenu::aboutToShow, magnifier,
                     [magnifier, d] { magnifier->setChecked(d->documents().magnifier().isVisible()); });
    addInspectorItems(view, delegate);
    QAction *libraryItem = view->addAction(QObject::tr("Library"), d, [d] {
        // Makes the panel if it does not exist yet, then flips its visibility. The mark below is
        // read through libraryPanelShown(), which does not make it.
        LibraryPanel &library = d->libraryPanel();
        library.setIsVisible(!library.isVisible());
    });
    libraryItem->setCheckable(true);
    libraryItem->setObjectName(QStringLiteral("doLibrary:"));
    QObject::connect(view, &QMenu::aboutToShow, libraryItem, [libraryItem, d] { libraryItem->setChecked(d->libraryPanelShown()); });
    // The panel shows what these add.
    view->addAction(QObject::tr("Add to Library from File…"), d, [d] {
        // The panel is set visible here, not toggled, so one that is already open stays open. The
        // same holds for New Stamp below.
        LibraryPanel &library = d->libraryPanel();
        library.setIsVisible(true);
        library.addFromFile();
    });
    view->addAction(QObject::tr("New Stamp…"), d, [d] {
        LibraryPanel &library = d->libraryPanel();
        library.setIsVisible(true);
        library.newStamp();
    });
    if (document)
        view->addAction(QObject::tr("JavaScript Console"), document,
                        [document] { document->pageView()->showJavaScriptConsole(); });

    PageViewCommands::addToolItems(bar->addMenu(QObject::tr("&Tools")),
                                   document ? &document->pageViewCommands() : nullptr);
    PageObjectActions::addToMenu(bar->addMenu(QObject::tr("&Object")),
                                 document ? &document->pageObjectActions() : nullptr);
    OcrCommands::addFormItems(bar->addMenu(QObject::tr("For&ms")), document);
    QMenu *page = bar->addMenu(QObject::tr("&Page"));
    PageMenuActions::addToMenu(page, document ? &document->pageMenuActions() : nullptr, &d->documents());
    // The thumbnail grid's page commands, on the pages selected there.
    if (auto *thumbs = document ? dynamic_cast<RZThumbnailsViewController *>(
                                      document->sidebar().paneAt(SidebarController::thumbnails))
                                : nullptr;
        thumbs && thumbs->pagesMenu()) {
        // Reached only when there is a document, its thumbnails pane really is that controller and
        // it has a pages menu; the dynamic_cast gives null for a pane of another class. Adding an
        // existing menu does not take ownership, so it must stay alive as long as this bar shows
        // it.
        page->addSeparator();
        page->addMenu(thumbs->pagesMenu());
    }

    QMenu *go = bar->addMenu(QObject::tr("&Go"));
    windowCommand(go, actions.nextPage, QObject::tr("Next Page"));
    windowCommand(go, actions.previousPage, QObject::tr("Previous Page"));
    go->addSeparator();
    ViewCommands::addGoItems(go, document ? &document->viewCommands() : nullptr);
    windowCommand(bar->addMenu(RZLocalizedString("Bookmarks")), actions.addBookmark, RZLocalizedString("Add Bookmark"));
    if (document) {
        // File and View hold many of the window's shared actions, which are brought up to date
        // before the user sees them. Revert To needs no connection of its own, as File has to open
        // before it can.
        for (QMenu *menu : {file, view})
            QObject::connect(menu, &QMenu::aboutToShow, document, &DocumentWindow::updateActions);
    }

    QMenu *help = bar->addMenu(QObject::tr("&Help"));
    help->addAction(QObject::tr("&Welcome to Folvex"), d, &QBAppDelegate::openWelcomeWindow);
    // The maker's server can be set while the program runs: read each time the menu opens.
    for (auto [title, command] : {std::pair{QObject::tr("Video Tutorials"), &QBAppDelegate::doVideoTutorials},
                                  std::pair{QObject::tr("Online Help"), &QBAppDelegate::doOnlineHelp}}) {
        QAction *page = help->addAction(title, d, command);
        // The connection has the item as context and ends with it. An item that is still enabled
        // after the server was removed does no harm, as openMakerPage() makes the same test.
        QObject::connect(help, &QMenu::aboutToShow, page, [page, d] { page->setEnabled(d->hasMakerServer()); });
    }
    help->addAction(QObject::tr("Folvex Read Me"), d, &QBAppDelegate::doReadMe);
    help->addAction(QObject::tr("Report a Problem…"), d, &QBAppDelegate::doReportProblem);
    help->addAction(QObject::tr("License Agreement"), d, &QBAppDelegate::doLicenseAgreement);
    help->addSeparator();
    help->addAction(QObject::tr("&About Folvex"), d, &QBAppDelegate::doAboutBox);

    // Last, so the one command rule set has the final word on every item it names.
    if (document)
        for (QMenu *menu : bar->findChildren<QMenu *>())
            document->commandItems().attach(menu);

    // The search above goes through submenus too, so Revert To is attached along with File, but it
    // sees only menus that exist by then. Whatever ScriptsMenu adds comes later and is not
    // attached; a new menu that needs the command rules has to be added before that loop.
    ScriptsMenu::install(window);
}
