#pragma once

#include "services/news/QBNewsFeed.h"
#include "services/problemreport/QBProblemReport.h"
#include "services/updates/QBUpdateController.h"
#include "ui/document/DocumentOpener.h"
#include "ui/preferences/QBPreferencesTabViewController.h"
#include "ui/welcome/QBWelcomeWindow.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUrl>

class PropertiesPanel;
class LibraryPanel;
class QBPreferencesManager;
class UserDefaults;

// The application's life: start-up (data check, reopened panels, welcome window or Open
// dialog, news, the engine's default font), the commands no document window answers, and what
// is recorded at quit. Main thread.
class QBAppDelegate : public QObject
{
    Q_OBJECT
public:
    QBAppDelegate(QBPreferencesManager &preferences, const QString &dataPath, QObject *parent = nullptr);
    ~QBAppDelegate() override;

    // Runs the start-up sequence. False when the bundled data is incomplete: the user was told
    // in an alert before any window, and the program is to exit.
    bool start(const QStringList &files);
    // The program's main loop ended: records what is open unless the quit did before any window
    // closed, then closes the panels.
    void applicationWillTerminate();
    // A quit signal: the documents' changes are kept as autosave keeps them (a backup copy is
    // offered at the next start), the state at quit is recorded with the windows as they are,
    // and every event loop ends (a start-up alert's too) without asking anything.
    void terminateBySignal();
    bool stoppedBySignal() const { return m_stoppedBySignal; }
    // The question at start about the copies a quit signal kept (tests answer it).
    QMessageBox *recoveryQuestion() const { return m_recoveryQuestion; }
    // The question at start about the copies as opened of the documents a run that ended without
    // closing them (a crash) had open (tests answer it).
    QMessageBox *openedCopiesQuestion() const { return m_openedCopiesQuestion; }

    bool fullyLaunched() const { return m_fullyLaunched; }
    bool initialDialogsDone() const { return m_initialDialogsDone; }
    bool willOpenWelcomeWindow() const;
    QBWelcomeWindow *welcomeWindow() const { return m_welcomeWindow; }
    QFileDialog *openDialog() const { return m_openDialog; }
    QBPreferencesTabViewController *preferencesWindow() const { return m_preferencesWindow; }

    void openWelcomeWindow();
    void saveWelcomeState();
    void doPreferences();
    void doAboutBox();
    void doVideoTutorials();
    void doOnlineHelp();
    void doLicenseAgreement();
    // Opens the bundled read-me at its "README" anchor in the desktop's browser.
    void doReadMe();
    QUrl readMeUrl() const;
    void doReportProblem();
    void openDocument();
    // File ▸ New Portfolio: an empty untitled portfolio in a window of its own.
    void newPortfolio();
    // Quit: every document window closes, each changed one asking first; the program ends once
    // they are gone, unless the user cancels one of the questions.
    void terminate();
    void openFiles(const QStringList &paths);
    DocumentOpener &documents() { return m_documents; }
    void toggleMagnifier();
    // The inspector, made when first asked for.
    PropertiesPanel &propertiesPanel();
    bool propertiesPanelShown() const;
    // The Library panel, made when first asked for.
    LibraryPanel &libraryPanel();
    bool libraryPanelShown() const;
    // Whether the maker's web pages can be opened (an https server is set).
    bool hasMakerServer() const;

private:
    void checkForNewVersionLaunched();
    bool checkManifest();
    void showMainApplicationWindow();
    void openVisibleUtilityWindows();
    void welcomeWindowClosed();
    void openMakerPage(const QString &command);
    void showNewsItemWindow(const QVariantMap &item, const QString &html);
    void quitWhenNoWindowIsLeft();
    // A panel made after document windows opened follows the one in front, as if it had been
    // there when that window was activated.
    void announceFrontWindow();
    void quitWhenDocumentsClosed();
    // The open panels, the welcome window's check box and where each document was left.
    void recordStateAtQuit();
    void keepChangesBeforeExit();
    void offerRecoveredDocuments();
    void offerOpenedCopies();
    // Asks whether to open kept files: `answered(true)` for "Open", `answered(false)` for
    // "Discard"; closed without an answer, nothing happens and the next start asks again.
    QMessageBox *askToOpenKeptFiles(const QString &text, const QString &informativeText,
                                    std::function<void(bool open)> answered);

    QBPreferencesManager &m_preferences;
    UserDefaults &m_defaults;
    const QString m_dataPath;
    QBUpdateController m_updateController;
    QBNewsFeed m_newsFeed;
    QBProblemReport m_problemReport;
    DocumentOpener m_documents;
    QPointer<QBWelcomeWindow> m_welcomeWindow;
    QPointer<QFileDialog> m_openDialog;
    QPointer<QBPreferencesTabViewController> m_preferencesWindow;
    bool m_initialDialogsDone = false;
    bool m_fullyLaunched = false;
    bool m_terminating = false;
    bool m_stateRecorded = false;
    bool m_stoppedBySignal = false;
    QPointer<QMessageBox> m_recoveryQuestion;
    QPointer<QMessageBox> m_openedCopiesQuestion;
    std::unique_ptr<PropertiesPanel> m_propertiesPanel;
    std::unique_ptr<LibraryPanel> m_libraryPanel;
};
