/*
 * Runs the application from start to quit. start() checks the bundled data, opens the files it was
 * given, reopens the panels recorded at the last quit, then shows the welcome window or the Open
 * dialog and offers copies kept by an earlier run. A quit goes through terminate(), which closes
 * the windows and waits until they are gone, or through terminateBySignal(), which keeps changes
 * and leaves the event loop without asking. Both record the state while the windows still exist,
 * and applicationWillTerminate() does so only if no record stands. m_defaults carries that state,
 * the welcome setting and the list of recovered copies from one run to the next.
 */
#include "app/QBAppDelegate.h"

#include "app/QBMainMenu.h"
#include "model/document/AutosaveScheduler.h"
#include "model/document/OpenedCopyFolder.h"
#include "model/export/MailCopy.h"
#include "model/portfolio/PortfolioCommands.h"
#include "platform/ApplicationInfo.h"
#include "platform/EngineDefaultFont.h"
#include "platform/ManifestCheck.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "services/settings/UtilityPanelRecord.h"
#include "ui/dialogs/QBAboutPanel.h"
#include "ui/dialogs/QBProblemReportViewController.h"
#include "ui/forms/ScriptAlertBox.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/MagnifierWindow.h"
#include "ui/inspector/PropertiesPanel.h"
#include "ui/library/LibraryPanel.h"
#include "ui/portfolio/PortfolioWindow.h"
#include "ui/preferences/QBPreferencesEditingViewController.h"
#include "ui/preferences/QBPreferencesGeneralViewController.h"
#include "ui/preferences/QBPreferencesOCRViewController.h"
#include "ui/preferences/QBPreferencesTabViewController.h"
#include "ui/preferences/QBPreferencesNoteServiceViewController.h"
#include "ui/preferences/QBPreferencesUpdateViewController.h"
#include "ui/welcome/QBNewsWindow.h"
#include "ui/welcome/QBWelcomeWindow.h"
#include "ui/window/DocumentFileCommands.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Its presence, not the version it holds, tells a later start from a first one.
const QString lastVersionLaunchedKey = u"lastversionlaunched"_s;
const QString toolbarConfigurationKey = u"NSToolbar Configuration FolvexDocToolbar"_s;
const QString welcomeVisibleKey = u"welcomeVisible12"_s;
const QString downloadURLKey = u"IK-downloadURL"_s;
// Backup copies of changes a quit signal kept outside their documents' files.
const QString recoveredDocumentsKey = u"recoveredDocuments"_s;

} // namespace

// Both references are kept for the delegate's whole life, so the preferences object must outlive
// it. The connections made here are what give each opened window its menu bar and tie its closing
// to a running quit.
QBAppDelegate::QBAppDelegate(QBPreferencesManager &preferences, const QString &dataPath, QObject *parent)
    : QObject(parent),
      m_preferences(preferences),
      m_defaults(preferences.userDefaults()),
      m_dataPath(dataPath),
      m_newsFeed(preferences),
      m_documents(preferences)
{
    connect(&m_newsFeed, &QBNewsFeed::newsItemReady, this, &QBAppDelegate::showNewsItemWindow);
    connect(&m_documents, &DocumentOpener::windowOpened, this, [this](DocumentWindow *window) {
        QBMainMenu::install(*window, *this);
        connect(window, &DocumentWindow::closeCancelled, this, [this] {
            // One cancelled question calls off the whole quit. If the flag stayed up, closing the
            // last document much later would end the program. The record is dropped too, so that
            // the next quit stores what is open then.
            m_terminating = false;
            m_stateRecorded = false;
        });
        // The signal is sent from inside the window's destructor, so the check is queued and runs
        // in a later turn of the event loop, when the object is gone.
        connect(window, &QObject::destroyed, this, &QBAppDelegate::quitWhenDocumentsClosed, Qt::QueuedConnection);
    });
    connect(&m_documents, &DocumentOpener::portfolioOpened, this, [this](PortfolioWindow *window) {
        QBMainMenu::install(*window, *this);
        // The portfolio's own menus go in after the common ones, so they stand at the end of the
        // bar.
        window->addMenusTo(window->menuBar());
        connect(window, &PortfolioWindow::closeCancelled, this, [this] { m_terminating = false; });
        connect(window, &QObject::destroyed, this, &QBAppDelegate::quitWhenDocumentsClosed, Qt::QueuedConnection);
    });
}

void QBAppDelegate::newPortfolio()
{
    m_documents.showPortfolio(PortfolioCommands::newPortfolio());
}

// These three are created without a parent, so nothing else owns them. The pointers are QPointers:
// one whose window has already been destroyed reads as null, and deleting null does nothing. The
// inspector and the library are held by unique_ptr and go by themselves.
QBAppDelegate::~QBAppDelegate()
{
    delete m_welcomeWindow;
    delete m_preferencesWindow;
    delete m_openDialog;
}

bool QBAppDelegate::start(const QStringList &files)
{
    checkForNewVersionLaunched();
    if (!checkManifest())
        return false;
    // Files come before the utility windows, because openVisibleUtilityWindows() asks
    // hasDocuments() to decide whether the Open dialog is needed.
    if (!files.isEmpty())
        openFiles(files);
    showMainApplicationWindow();
    // Neither question holds up the start, as the boxes are opened without waiting for an answer.
    // The record of recovered copies stays until its question is answered, which lets
    // offerOpenedCopies() read it and leave those copies out.
    offerRecoveredDocuments();
    offerOpenedCopies();
    setEngineDefaultFont(m_preferences.defaultFont());
    m_defaults.removeObject(downloadURLKey);
    // openDocument() hands this flag to mayShowOpenPanel() along with the preference for an Open
    // dialog at launch. It goes up last, so a dialog asked for during the start is still judged as
    // part of the launch.
    m_fullyLaunched = true;
    return true;
}

// Returns as soon as any version is stored, so the toolbar layout is reset only until
// showMainApplicationWindow() has written the key. A start that stops at checkManifest() never
// gets that far, and the next one counts as a first start again.
void QBAppDelegate::checkForNewVersionLaunched()
{
    if (m_defaults.hasStoredValue(lastVersionLaunchedKey))
        return;
    // A first start begins with the document toolbar's default layout.
    m_defaults.removeObject(toolbarConfigurationKey);
    m_defaults.synchronize();
}

bool QBAppDelegate::checkManifest()
{
    if (ManifestCheck(m_defaults, m_dataPath, ApplicationInfo::buildVersion()).run())
        return true;
    QMessageBox alert(QMessageBox::Critical, ApplicationInfo::perhapsProString(tr("Folvex")),
                      ApplicationInfo::perhapsProString(tr("Folvex is missing some of its files.")),
                      QMessageBox::NoButton);
    alert.setInformativeText(ApplicationInfo::perhapsProString(
        tr("Reinstall the Folvex package with your system's package manager to restore them. "
           "The missing files are listed in the log.")));
    alert.addButton(tr("Quit"), QMessageBox::AcceptRole);
    // Blocks in an event loop of its own. However the alert ends, the result is false and start()
    // goes no further.
    alert.exec();
    return false;
}

void QBAppDelegate::showMainApplicationWindow()
{
    openVisibleUtilityWindows();
    // Must come after checkForNewVersionLaunched() has looked for the key; written earlier, it
    // would make a first start look like a later one.
    m_defaults.setObject(lastVersionLaunchedKey, ApplicationInfo::appVersion());
    // The news check waits until the event loop is running, so it does not hold up the windows.
    // The modifier keys are read when the timer fires, not when the start begins. With the
    // delegate as context, the call is dropped if the delegate is gone by then.
    QTimer::singleShot(10, this, [this] { m_newsFeed.checkForNews(QGuiApplication::queryKeyboardModifiers()); });
}

void QBAppDelegate::openVisibleUtilityWindows()
{
    // The Preferences window, the magnifier, the inspector and the library reopen.
    const UtilityPanelRecord record(m_defaults);
    if (record.wasVisible(UtilityPanelRecord::libraryVisibleKey))
        libraryPanel().setIsVisible(true);
    if (record.wasVisible(UtilityPanelRecord::propertiesVisibleKey))
        propertiesPanel().setIsVisible(true);
    if (record.wasVisible(UtilityPanelRecord::preferencesVisibleKey))
        doPreferences();
    if (record.wasVisible(UtilityPanelRecord::magnifierVisibleKey))
        m_documents.magnifier().show();
    // At most one of the two greets the user: the welcome window if its setting asks for it,
    // otherwise the Open dialog, and that only when no document is open yet.
    if (willOpenWelcomeWindow()) {
        openWelcomeWindow();
    } else if (!m_documents.hasDocuments()) {
        m_initialDialogsDone = true;
        openDocument();
    }
}

void QBAppDelegate::terminate()
{
    // Set before any window closes, because quitWhenDocumentsClosed() ignores destroyed windows
    // while it is false.
    m_terminating = true;
    // A script's alert waiting for an answer would hold the windows open: it is dismissed.
    ScriptAlertBox::dismissOpenAlerts(false);
    // Closing the windows changes what is open: the record is of what the user left open.
    recordStateAtQuit();
    for (DocumentWindow *window : m_documents.windows())
        window->close();
    for (PortfolioWindow *window : m_documents.portfolioWindows())
        window->close();
    // With no document or portfolio open, no window would be destroyed to trigger the check, so it
    // is made here directly. If windows remain it returns, and their queued calls take over.
    quitWhenDocumentsClosed();
}

// Reached from terminate() and after each document or portfolio window is destroyed. While either
// list still holds a window it does nothing, so the quit waits for the last one. Outside a quit
// m_terminating is false and closing documents has no effect here.
void QBAppDelegate::quitWhenDocumentsClosed()
{
    if (m_terminating && m_documents.windows().isEmpty() && m_documents.portfolioWindows().isEmpty())
        QCoreApplication::quit();
}

void QBAppDelegate::applicationWillTerminate()
{
    if (!m_stateRecorded)
        recordStateAtQuit();
    if (m_preferencesWindow)
        m_preferencesWindow->close();
    if (m_documents.magnifierVisible())
        m_documents.magnifier().close();
    // Closing keeps the library panel's frame; its being open was recorded above.
    if (libraryPanelShown())
        m_libraryPanel->close();
    // recordStateAtQuit() synchronized before these panels closed; this second call writes out
    // what closing them stored, such as the library panel's frame.
    m_defaults.synchronize();
    // Copies handed to the mail program are read by now or never.
    MailCopy::removeTemporaryFolders();
}

void QBAppDelegate::recordStateAtQuit()
{
    m_stateRecorded = true;
    // Each document window has to be alive to save where it was left, which is why this runs
    // before a quit closes them.
    for (DocumentWindow *window : m_documents.windows())
        window->saveDocSpecificSettings();
    UtilityPanelRecord record(m_defaults);
    // A window that was never made counts as not visible. The inspector and the library are asked
    // through their Shown() methods, since propertiesPanel() and libraryPanel() would build them
    // just to record that they are closed.
    record.record(UtilityPanelRecord::preferencesVisibleKey, m_preferencesWindow && m_preferencesWindow->isVisible());
    record.record(UtilityPanelRecord::magnifierVisibleKey, m_documents.magnifierVisible());
    record.record(UtilityPanelRecord::propertiesVisibleKey, propertiesPanelShown());
    record.record(UtilityPanelRecord::libraryVisibleKey, libraryPanelShown());
    saveWelcomeState();
    m_defaults.synchronize();
}

void QBAppDelegate::terminateBySignal()
{
    // std::exchange returns the old value: the first call gets false and goes on, leaving true
    // behind, and a repeated signal gets true and returns before the changes are kept a second
    // time.
    if (std::exchange(m_stoppedBySignal, true))
        return;
    // Nobody answers alerts any more: the open ones are dismissed, and the scripts that keeping
    // the changes runs (a field's validation) get their answer at once.
    ScriptAlertBox::dismissOpenAlerts(true);
    // This comes first because it stores the list of recovered copies without synchronizing; the
    // synchronize() at the end of recordStateAtQuit() then writes out both.
    keepChangesBeforeExit();
    recordStateAtQuit();
    // Unlike quit(), exit() asks no window to close, so no question waits for an answer.
    QCoreApplication::exit(0);
}

void QBAppDelegate::keepChangesBeforeExit()
{
    // Starts from the stored list, not an empty one, so copies from an earlier stop whose question
    // is still unanswered are not forgotten.
    QStringList recovered = m_defaults.objectForKey(recoveredDocumentsKey).toStringList();
    QList<DocumentFileCommands *> files;
    for (DocumentWindow *window : m_documents.windows())
        files.append(&window->fileCommands());
    for (PortfolioWindow *window : m_documents.portfolioWindows())
        files.append(&window->fileCommands());
    // Documents and portfolios are handled alike from here on. An empty path means there is no
    // copy to offer, and a path already listed is not added twice. With [A] stored, one window
    // autosaved to B, one to A and one without a copy, the list becomes [A, B].
    for (DocumentFileCommands *commands : files) {
        AutosaveScheduler &autosave = commands->autosaveScheduler();
        autosave.keepChangesBeforeExit();
        if (!autosave.autosavedContentsPath().isEmpty() && !recovered.contains(autosave.autosavedContentsPath()))
            recovered.append(autosave.autosavedContentsPath());
    }
    if (!recovered.isEmpty())
        m_defaults.setObject(recoveredDocumentsKey, recovered);
}

void QBAppDelegate::offerRecoveredDocuments()
{
    QStringList paths = m_defaults.objectForKey(recoveredDocumentsKey).toStringList();
    // Entries whose file has disappeared since are dropped, as there is nothing left to open.
    paths.removeIf([](const QString &path) { return !QFileInfo(path).isFile(); });
    if (paths.isEmpty()) {
        // Reached when nothing was stored or when every listed file is gone; removing the key
        // keeps dead paths from being checked at each start.
        m_defaults.removeObject(recoveredDocumentsKey);
        return;
    }
    // The record stays until the user answers: a program stopped again meanwhile asks again.
    m_recoveryQuestion = askToOpenKeptFiles(
        tr("Folvex was stopped while documents had unsaved changes."),
        tr("Their changes were kept in recovered copies. Do you want to open them?"), [this, paths](bool open) {
            // The lambda has its own copy of paths, so the stored record can go first and the list
            // is still at hand for opening or discarding.
            m_defaults.removeObject(recoveredDocumentsKey);
            m_defaults.synchronize();
            // Taken out of the stopped run's folder, so no later start offers them again.
            if (open)
                openFiles(OpenedCopyFolder::recover(paths));
            else
                OpenedCopyFolder::discard(paths);
        });
}

void QBAppDelegate::offerOpenedCopies()
{
    QStringList copies = OpenedCopyFolder::leftOverCopies();
    // The changes a signal kept are offered by their own question.
    const QStringList recovered = m_defaults.objectForKey(recoveredDocumentsKey).toStringList();
    // With copies a and b left over and b on the recovered list, only a is asked about here, so no
    // file is offered by both questions.
    copies.removeIf([&recovered](const QString &copy) { return recovered.contains(copy); });
    if (copies.isEmpty())
        return;
    QStringList names;
    for (const QString &copy : copies)
        names.append(QFileInfo(copy).fileName());
    m_openedCopiesQuestion = askToOpenKeptFiles(
        tr("Folvex ended while documents were open."),
        tr("Their newest versions are kept: \u201c(Autosaved)\u201d holds changes that were not saved, \u201c(Last "
           "Opened)\u201d the document as it was opened and \u201c(Last Saved)\u201d as it was last saved. Do you "
           "want to open them?"),
        [this, copies](bool open) {
            if (open)
                openFiles(OpenedCopyFolder::recover(copies));
            else
                OpenedCopyFolder::discard(copies);
        });
    // The box is already showing, but open() did not wait for an answer, so it still exists and
    // can take the file names, one to a line.
    m_openedCopiesQuestion->setDetailedText(names.join(u'\n'));
}

QMessageBox *QBAppDelegate::askToOpenKeptFiles(const QString &text, const QString &informativeText,
                                               std::function<void(bool open)> answered)
{
    auto *question = new QMessageBox(QMessageBox::Question, ApplicationInfo::perhapsProString(tr("Folvex")), text,
                                     QMessageBox::NoButton);
    question->setInformativeText(informativeText);
    QPushButton *open = question->addButton(tr("Open"), QMessageBox::AcceptRole);
    QPushButton *discard = question->addButton(tr("Discard"), QMessageBox::DestructiveRole);
    question->setDefaultButton(open);
    // The box deletes itself once closed. The members that point to it are QPointers and turn null
    // then, so no one has to clear them.
    question->setAttribute(Qt::WA_DeleteOnClose);
    // With the delegate as context, the connection ends with it; the callbacks use its members and
    // must not run later. The answer is read from the clicked button, as the result code of a box
    // with custom buttons does not tell them apart reliably.
    connect(question, &QMessageBox::finished, this, [question, open, discard, answered = std::move(answered)] {
        if (question->clickedButton() == open || question->clickedButton() == discard)
            answered(question->clickedButton() == open);
    });
    // Unlike exec(), open() returns at once, so the start continues and both questions can be on
    // screen together.
    question->open();
    return question;
}

bool QBAppDelegate::willOpenWelcomeWindow() const
{
    // A missing setting means yes, so a first start shows the window. After that only the word
    // FALSE, in upper or lower case, turns it off: "False" becomes "FALSE" and gives false, while
    // "no" gives true.
    return !m_defaults.hasStoredValue(welcomeVisibleKey) || m_defaults.stringForKey(welcomeVisibleKey).toUpper() != u"FALSE";
}

void QBAppDelegate::openWelcomeWindow()
{
    // Built on the first call and reused afterwards; the QPointer is null again if the window was
    // destroyed in between, and then a new one is made and connected.
    if (!m_welcomeWindow) {
        m_welcomeWindow = new QBWelcomeWindow(m_dataPath, willOpenWelcomeWindow());
        QBMainMenu::install(*m_welcomeWindow, *this);
        connect(m_welcomeWindow, &QBWelcomeWindow::videoTutorialsRequested, this, &QBAppDelegate::doVideoTutorials);
        connect(m_welcomeWindow, &QBWelcomeWindow::onlineHelpRequested, this, &QBAppDelegate::doOnlineHelp);
        connect(m_welcomeWindow, &QBWelcomeWindow::emailSupportRequested, this, &QBAppDelegate::doReportProblem);
        connect(m_welcomeWindow, &QBWelcomeWindow::closed, this, &QBAppDelegate::welcomeWindowClosed);
    }
    m_welcomeWindow->show();
    // While a modal dialog is up, the window is shown but nothing is raised or activated, so the
    // dialog keeps the keyboard.
    if (QApplication::activeModalWidget())
        return;
    // A document opened at start stays in front of it, and keeps the keyboard.
    const QList<DocumentWindow *> documents = m_documents.windows();
    const QList<PortfolioWindow *> portfolios = m_documents.portfolioWindows();
    // Documents go before portfolios, and the last in the list is taken. With two documents and a
    // portfolio open, the second document comes to the front; with neither kind open, the welcome
    // window itself does.
    QWidget *front = !documents.isEmpty()    ? static_cast<QWidget *>(documents.last())
                     : !portfolios.isEmpty() ? static_cast<QWidget *>(portfolios.last())
                                             : static_cast<QWidget *>(m_welcomeWindow);
    front->raise();
    front->activateWindow();
}

void QBAppDelegate::saveWelcomeState()
{
    // If the window was never opened in this run there is no check box to read, and the setting
    // already stored stays as it is.
    if (!m_welcomeWindow)
        return;
    m_defaults.setObject(welcomeVisibleKey, m_welcomeWindow->showAtStart() ? u"TRUE"_s : u"FALSE"_s);
    m_defaults.synchronize();
}

void QBAppDelegate::welcomeWindowClosed()
{
    saveWelcomeState();
    if (m_initialDialogsDone)
        openDocument();
}

void QBAppDelegate::openDocument()
{
    // A second request while the dialog is open brings it forward instead of opening it again.
    if (m_openDialog && m_openDialog->isVisible()) {
        m_openDialog->raise();
        return;
    }
    if (!m_documents.controller().mayShowOpenPanel(m_fullyLaunched, m_preferences.showOpenFileOnLaunch()))
        return;
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(nullptr, tr("Open"), m_preferences.localDocumentsPath());
        m_openDialog->setNameFilters(DocumentController::openNameFilters());
        m_openDialog->setFileMode(QFileDialog::ExistingFiles);
        connect(m_openDialog, &QFileDialog::filesSelected, this, [this](const QStringList &paths) {
            // The chosen file's folder, not the one the dialog was showing (a path typed into the
            // name field can lie elsewhere).
            if (!paths.isEmpty())
                m_preferences.setLocalDocumentsPath(QFileInfo(paths.first()).absolutePath());
            openFiles(paths);
        });
        // Giving up the dialog with no other window visible ends the program. The check is queued
        // so that the closing dialog's signals are dealt with first and windows for the chosen
        // files can open before anyone counts them.
        connect(m_openDialog, &QFileDialog::finished, this, &QBAppDelegate::quitWhenNoWindowIsLeft, Qt::QueuedConnection);
    } else if (!m_preferences.localDocumentsPath().isEmpty()) {
        // The dialog is kept between uses, so it is moved to the folder stored now, which may have
        // changed since it was made. An empty path leaves it where it was.
        m_openDialog->setDirectory(m_preferences.localDocumentsPath());
    }
    m_openDialog->open();
}

void QBAppDelegate::openFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        m_documents.openFile(path);
}

// The panels are made when first asked for: hidden, they would only slow the start.
PropertiesPanel &QBAppDelegate::propertiesPanel()
{
    if (!m_propertiesPanel) {
        m_propertiesPanel = std::make_unique<PropertiesPanel>();
        announceFrontWindow();
    }
    return *m_propertiesPanel;
}

bool QBAppDelegate::propertiesPanelShown() const
{
    return m_propertiesPanel && m_propertiesPanel->isVisible();
}

LibraryPanel &QBAppDelegate::libraryPanel()
{
    if (!m_libraryPanel) {
        m_libraryPanel = std::make_unique<LibraryPanel>();
        announceFrontWindow();
    }
    return *m_libraryPanel;
}

bool QBAppDelegate::libraryPanelShown() const
{
    return m_libraryPanel && m_libraryPanel->isVisible();
}

void QBAppDelegate::announceFrontWindow()
{
    // The cast gives null when no window is active and also when the active one is not a document,
    // such as the Preferences window. The last document in the list is used then, and without any
    // document nothing is announced.
    auto *front = qobject_cast<DocumentWindow *>(QApplication::activeWindow());
    const QList<DocumentWindow *> windows = m_documents.windows();
    if (!front && !windows.isEmpty())
        front = windows.last();
    if (front)
        front->announceSelection();
}

void QBAppDelegate::toggleMagnifier()
{
    m_documents.magnifier().toggleWindow();
}

// With no window left there is nothing to reach the application by.
void QBAppDelegate::quitWhenNoWindowIsLeft()
{
    // The list includes hidden widgets, among them the Open dialog that is kept for reuse, so the
    // test is for visible ones and not for an empty list.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::none_of(windows.begin(), windows.end(), [](const QWidget *window) { return window->isVisible(); }))
        QCoreApplication::quit();
}

void QBAppDelegate::doPreferences()
{
    // Built once. Each index equals the number of tabs already inserted, so a new tab in the
    // middle means renumbering those after it.
    if (!m_preferencesWindow) {
        m_preferencesWindow = new QBPreferencesTabViewController;
        m_preferencesWindow->insertTabViewItem(new QBPreferencesGeneralViewController(m_preferences), 0);
        m_preferencesWindow->insertTabViewItem(new QBPreferencesEditingViewController(m_preferences), 1);
        m_preferencesWindow->insertTabViewItem(new QBPreferencesUpdateViewController(m_defaults, m_updateController), 2);
        m_preferencesWindow->insertTabViewItem(new QBPreferencesOCRViewController(m_preferences), 3);
        m_preferencesWindow->insertTabViewItem(new QBPreferencesNoteServiceViewController(m_defaults), 4);
        m_preferencesWindow->setChangeNotifier(&m_preferences.changeNotifier());
    }
    m_preferencesWindow->show();
    m_preferencesWindow->raise();
}

void QBAppDelegate::doAboutBox()
{
    // Each call makes a new panel that deletes itself when closed. If there is no welcome window
    // the parent is null and the panel stands on its own.
    auto *panel = new QBAboutPanel(m_dataPath, m_welcomeWindow);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->show();
}

bool QBAppDelegate::hasMakerServer() const
{
    // QUrl keeps the scheme in lower case, so HTTPS in the setting passes too. An http address or
    // an empty one gives false.
    return m_preferences.makerServer().scheme() == u"https";
}

void QBAppDelegate::openMakerPage(const QString &command)
{
    // The Help menu greys its items in this case, but the welcome window's signals lead here as
    // well, so the test is repeated.
    if (!hasMakerServer())
        return;
    QUrl url = m_preferences.makerServer();
    // The script's path is appended to the server's own: a server path of /app gives
    // /app/cgi-bin/redirect.pl. For online help the query then carries cmd=help between the
    // product and the language.
    url.setPath(url.path() + u"/cgi-bin/redirect.pl"_s);
    QUrlQuery query;
    query.addQueryItem(u"product"_s, ApplicationInfo::perhapsProString(QBAppDelegateAppName).toLower());
    query.addQueryItem(u"cmd"_s, command);
    query.addQueryItem(u"lang"_s, ApplicationInfo::isoLanguageCode());
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}

void QBAppDelegate::doVideoTutorials() { openMakerPage(u"videos"_s); }
void QBAppDelegate::doOnlineHelp() { openMakerPage(u"help"_s); }

// The licence is opened where it is installed: no copy in the shared temporary folder.
void QBAppDelegate::doLicenseAgreement()
{
    const QString license = m_dataPath + u"/License.txt"_s;
    if (QFileInfo::exists(license))
        QDesktopServices::openUrl(QUrl::fromLocalFile(license));
}

QUrl QBAppDelegate::readMeUrl() const
{
    QUrl url = QUrl::fromLocalFile(m_dataPath + u"/ReadMe.html"_s);
    // The anchor is set separately because fromLocalFile() takes its whole argument as a file
    // name, and a # in it would become part of that name.
    url.setFragment(u"README"_s);
    return url;
}

void QBAppDelegate::doReadMe()
{
    QDesktopServices::openUrl(readMeUrl());
}

void QBAppDelegate::doReportProblem()
{
    auto *sheet = new QBProblemReportViewController(m_preferences.problemReportAddress(), m_problemReport, m_welcomeWindow);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
}

void QBAppDelegate::showNewsItemWindow(const QVariantMap &item, const QString &html)
{
    auto *window = new QBNewsWindow(item, html);
    // News arrives on its own, possibly while a modal dialog waits for an answer; the window is
    // then put at the bottom of the stack before it is shown.
    if (QApplication::activeModalWidget())
        window->lower();
    window->show();
}
