/*
 * Starts the application delegate inside the test process, and the built program as a child
 * process, to check what happens at start and at quit. The fixture gives a test its own
 * preferences file and data folder, so what one start stores is what the next start in the same
 * test finds. Several tests therefore run a delegate in an inner block, let it quit, and then
 * start a second one on the same preferences. Welcome window, open dialog, recovery questions and
 * panels are read through the delegate's accessors. The program tests look at output, exit code
 * and the settings file, since nothing else of the child process can be reached.
 */
#include "DialogAnswers.h"
#include "app/QBAppDelegate.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "services/scripting/DocumentScripting.h"
#include "services/settings/QBPreferencesManager.h"
#include "services/settings/UtilityPanelRecord.h"
#include "support/PdfBuilder.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/MagnifierWindow.h"
#include "ui/inspector/PropertiesPanel.h"
#include "ui/library/LibraryPanel.h"
#include "model/document/AutosaveScheduler.h"
#include "ui/window/DocumentFileCommands.h"
#include "model/document/OpenedCopyFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Gives -1 for a file that cannot be opened, so a missing file fails a comparison with an expected
// page count instead of looking like an empty document.
qsizetype pageCount(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? ModelFixtures::opened(file.readAll())->pages().size() : -1;
}

// Whether a window of this kind exists at all, shown or not.
template<class Window>
bool made()
{
    // Hidden windows are in this list as well, so a panel that was made but never shown still
    // counts.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(windows, [](QWidget *each) { return qobject_cast<Window *>(each); });
}

// Keeps the preferences and the data folder of a test in one temporary directory. The members
// depend on one another in the order they are declared: the defaults file lies in the folder and
// the preferences manager works on the defaults, so destruction in reverse order takes the folder
// last. The delegate is not a member, which lets a test end one and start another on the same
// preferences.
class ApplicationStartTest : public ::testing::Test
{
protected:
    // The data folder is the test's own: copies a test leaves must not reach another's start.
    void SetUp() override
    {
        // The old value is kept for TearDown, because the environment belongs to the whole process
        // and would otherwise carry over into the tests that follow.
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(config.filePath(u"data"_s)));
        // In test mode QStandardPaths ignores XDG_DATA_HOME and uses a fixed test location, so the
        // folder set above would have no effect.
        QStandardPaths::setTestModeEnabled(false);
    }
    void TearDown() override
    {
        // A null array means the variable was not set at all. Writing it back would leave an empty
        // variable in place of none.
        if (m_dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_dataHome);
        QStandardPaths::setTestModeEnabled(true);
    }

    // Starts without files and leaves the result of start() in `started`. The delegate is returned
    // even when the start failed, so that a test can look at what was and was not made.
    std::unique_ptr<QBAppDelegate> startedDelegate(const QString &dataPath = QStringLiteral(FOLVEX_DATA_DIR))
    {
        auto delegate = std::make_unique<QBAppDelegate>(preferences, dataPath);
        started = delegate->start({});
        return delegate;
    }

    QTemporaryDir config;
    UserDefaults defaults{config.filePath(u"prefs.conf"_s)};
    QBPreferencesManager preferences{defaults};
    bool started = false;
    QByteArray m_dataHome;
};

TEST_F(ApplicationStartTest, AFirstStartShowsTheWelcomeWindow)
{
    auto delegate = startedDelegate();
    ASSERT_TRUE(started);
    ASSERT_TRUE(delegate->welcomeWindow());
    EXPECT_TRUE(delegate->welcomeWindow()->isVisible());
    EXPECT_TRUE(delegate->welcomeWindow()->welcomeCheckbox()->isChecked());
    // The welcome window is still waiting for the user, so the initial dialogs do not count as
    // done although the launch itself does. When the open dialog comes up instead, they count as
    // done at once.
    EXPECT_FALSE(delegate->initialDialogsDone());
    EXPECT_TRUE(delegate->fullyLaunched());
    EXPECT_EQ(defaults.stringForKey(u"lastversionlaunched"_s), u"0.1"_s);
}

// A file named at start opens in front of the welcome window, which opens too: the document
// window has the keyboard.
TEST_F(ApplicationStartTest, ADocumentOpenedAtStartKeepsTheKeyboardFromTheWelcomeWindow)
{
    const QString path = ModelFixtures::writeFile(config, u"plain.pdf"_s, PdfBuilder::withPages(1).build());
    auto delegate = std::make_unique<QBAppDelegate>(preferences, QStringLiteral(FOLVEX_DATA_DIR));
    ASSERT_TRUE(delegate->start({path}));
    ASSERT_TRUE(delegate->welcomeWindow());
    ASSERT_EQ(delegate->documents().windows().size(), 1);
    DocumentWindow *window = delegate->documents().windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "the welcome window took the keyboard";
    // The pending events are handled before the second look, so that a welcome window activated a
    // little later would be noticed too.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), window);
}

// The panels are made when first asked for; one made after a document window opened follows
// that window, as one made before would have since its activation.
TEST_F(ApplicationStartTest, PanelsMadeAfterAWindowOpenedFollowIt)
{
    defaults.setObject(u"welcomeVisible12"_s, u"FALSE"_s);
    const QString path = ModelFixtures::writeFile(config, u"plain.pdf"_s, PdfBuilder::withPages(1).build());
    auto delegate = std::make_unique<QBAppDelegate>(preferences, QStringLiteral(FOLVEX_DATA_DIR));
    ASSERT_TRUE(delegate->start({path}));
    ASSERT_EQ(delegate->documents().windows().size(), 1);
    DocumentWindow *window = delegate->documents().windows().first();
    // These checks must come before propertiesPanel() and libraryPanel() are called, because
    // asking for a panel makes it. After that a check for its absence would fail.
    EXPECT_FALSE(made<PropertiesPanel>());
    EXPECT_FALSE(made<LibraryPanel>());
    EXPECT_FALSE(delegate->propertiesPanelShown());
    EXPECT_FALSE(delegate->libraryPanelShown());
    // The panel did not exist when the window was activated, so it cannot have heard of the page
    // view then. It has to be told when it is made.
    EXPECT_EQ(delegate->propertiesPanel().lastSelectedDocDisplay(), window->pageView());
    EXPECT_TRUE(made<PropertiesPanel>());
    delegate->libraryPanel().setIsVisible(true);
    EXPECT_TRUE(delegate->libraryPanelShown());
    delegate->applicationWillTerminate();
    // The library panel was shown and the properties panel merely made, so one is recorded as
    // visible and the other is not.
    EXPECT_TRUE(UtilityPanelRecord(defaults).wasVisible(UtilityPanelRecord::libraryVisibleKey));
    EXPECT_FALSE(UtilityPanelRecord(defaults).wasVisible(UtilityPanelRecord::propertiesVisibleKey));
}

TEST_F(ApplicationStartTest, WithTheWelcomeWindowTurnedOffTheOpenDialogAppears)
{
    // Both spellings of the stored value must turn the welcome window off. The delegate lives for
    // one round, so the second spelling is read by a fresh start.
    for (const QString &stored : {u"FALSE"_s, u"false"_s}) {
        defaults.setObject(u"welcomeVisible12"_s, stored);
        auto delegate = startedDelegate();
        EXPECT_FALSE(delegate->welcomeWindow());
        ASSERT_TRUE(delegate->openDialog());
        EXPECT_TRUE(delegate->openDialog()->isVisible());
        EXPECT_TRUE(delegate->initialDialogsDone());
    }
}

// A path typed into the name field may lie outside the folder the dialog shows: the chosen
// file's folder is the one kept, and the next Open starts there.
TEST_F(ApplicationStartTest, TheOpenDialogKeepsTheChosenFilesFolder)
{
    defaults.setObject(u"welcomeVisible12"_s, u"FALSE"_s);
    ASSERT_TRUE(QDir(config.path()).mkpath(u"shown"_s) && QDir(config.path()).mkpath(u"chosen"_s));
    const QString file = ModelFixtures::writeFile(config, u"chosen/a.pdf"_s, PdfBuilder::withPages(1).build());
    auto delegate = startedDelegate();
    QFileDialog *dialog = delegate->openDialog();
    ASSERT_TRUE(dialog);
    // The dialog shows one folder while the typed path leads to another, so keeping the shown
    // folder would give a different result from keeping the file's.
    dialog->setDirectory(config.filePath(u"shown"_s));
    auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    ASSERT_TRUE(name);
    name->setText(file);
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own handling still runs.
    static_cast<QDialog *>(dialog)->accept(); // as its Open button does
    EXPECT_EQ(preferences.localDocumentsPath(), config.filePath(u"chosen"_s));
    ASSERT_EQ(delegate->documents().windows().size(), 1);

    // Moves the dialog away again. Without this it might still stand in the chosen folder, and the
    // check below would not show that openDocument() sets it.
    dialog->setDirectory(config.filePath(u"shown"_s));
    delegate->openDocument();
    EXPECT_EQ(dialog->directory().absolutePath(), config.filePath(u"chosen"_s));
}

TEST_F(ApplicationStartTest, TheMakersPagesInHelpFollowTheServerSetWhenTheMenuOpens)
{
    auto delegate = startedDelegate();
    ASSERT_TRUE(delegate->welcomeWindow());
    QMenu *help = nullptr;
    for (QAction *menu : delegate->welcomeWindow()->menuBar()->actions()) {
        if (menu->text() == u"&Help"_s)
            help = menu->menu();
    }
    ASSERT_TRUE(help);
    QList<QAction *> pages;
    for (QAction *item : help->actions()) {
        if (item->text() == u"Video Tutorials"_s || item->text() == u"Online Help"_s)
            pages << item;
    }
    ASSERT_EQ(pages.size(), 2);
    // The server changes after the menu was built, so the state has to be worked out anew when the
    // menu opens. The https address enables both items and the http one disables them.
    for (const auto &[server, enabled] : {std::pair{u"https://maker.example"_s, true}, std::pair{u"http://maker.example"_s, false}}) {
        preferences.setMakerServer(QUrl(server));
        help->popup({});
        for (QAction *page : pages)
            EXPECT_EQ(page->isEnabled(), enabled) << server.toStdString();
        // Hidden again so that the next round is a new opening of the menu and not a call on one
        // already open.
        help->hide();
    }
}

TEST_F(ApplicationStartTest, ThePanelsOpenAtQuitAreRecordedAndReopened)
{
    defaults.setObject(UtilityPanelRecord::libraryVisibleKey, u"true"_s);
    {
        // This delegate ends with the block, so the start further down knows no more than what was
        // written to the defaults.
        auto delegate = startedDelegate();
        delegate->doPreferences();
        // Clearing the box is stored as FALSE in the check below, and that is why the second start
        // has no welcome window.
        delegate->welcomeWindow()->welcomeCheckbox()->setChecked(false);
        delegate->applicationWillTerminate();
    }
    EXPECT_TRUE(UtilityPanelRecord(defaults).wasVisible(UtilityPanelRecord::preferencesVisibleKey));
    EXPECT_EQ(defaults.stringForKey(u"welcomeVisible12"_s), u"FALSE"_s);
    // Records of panels that come later are kept as they are.
    EXPECT_TRUE(UtilityPanelRecord(defaults).wasVisible(UtilityPanelRecord::libraryVisibleKey));

    auto delegate = startedDelegate();
    ASSERT_TRUE(delegate->preferencesWindow());
    EXPECT_TRUE(delegate->preferencesWindow()->isVisible());
    EXPECT_FALSE(delegate->welcomeWindow());
    // The record must follow the state at quit: a window that was reopened from the record and
    // then closed is written back as not visible.
    delegate->preferencesWindow()->close();
    delegate->applicationWillTerminate();
    EXPECT_FALSE(UtilityPanelRecord(defaults).wasVisible(UtilityPanelRecord::preferencesVisibleKey));
}

// Quit records the panels as the user left them: Qt closes every window before the program's
// main loop ends.
TEST_F(ApplicationStartTest, QuitRecordsThePanelsBeforeTheWindowsClose)
{
    {
        auto delegate = startedDelegate();
        delegate->doPreferences();
        delegate->toggleMagnifier();
        delegate->propertiesPanel().setIsVisible(true);
        // The three calls follow the order of a real quit. If the record were taken in
        // applicationWillTerminate(), the windows would already be closed and all three panels
        // would be stored as not visible.
        delegate->terminate();
        QApplication::closeAllWindows();
        delegate->applicationWillTerminate();
    }
    const UtilityPanelRecord record(defaults);
    EXPECT_TRUE(record.wasVisible(UtilityPanelRecord::preferencesVisibleKey));
    EXPECT_TRUE(record.wasVisible(UtilityPanelRecord::magnifierVisibleKey));
    EXPECT_TRUE(record.wasVisible(UtilityPanelRecord::propertiesVisibleKey));
    auto delegate = startedDelegate();
    ASSERT_TRUE(delegate->preferencesWindow());
    EXPECT_TRUE(delegate->preferencesWindow()->isVisible());
    EXPECT_TRUE(delegate->documents().magnifierVisible());
    EXPECT_TRUE(delegate->propertiesPanel().isVisible());
}

// A quit signal asks nothing: the changes go where autosave puts them (with autosave in place
// off, a backup copy), and the next start offers that copy.
TEST_F(ApplicationStartTest, ASignalKeepsTheChangesAndTheNextStartOffersThem)
{
    defaults.setObject(u"welcomeVisible12"_s, u"FALSE"_s);
    preferences.setEnableAutosaves(false);
    const QString file = ModelFixtures::writeFile(config, u"changed.pdf"_s, PdfBuilder::withPages(1).build());
    QString recovered;
    {
        auto delegate = std::make_unique<QBAppDelegate>(preferences, QStringLiteral(FOLVEX_DATA_DIR));
        ASSERT_TRUE(delegate->start({file}));
        DocumentWindow *window = delegate->documents().windows().value(0);
        ASSERT_TRUE(window);
        // The new page goes in after the single existing one, so the changed document has 2 pages
        // and the saved file 1. The page counts further down tell the two apart.
        DocumentScripting::insertBlankPage(*window->document(), 1);
        ASSERT_TRUE(window->fileCommands().hasUnsavedChanges());

        delegate->terminateBySignal();
        EXPECT_TRUE(delegate->stoppedBySignal());
        EXPECT_FALSE(window->fileCommands().question()) << "nothing waits for an answer";
        // The path is read while the window still exists. The copy itself has to outlive the
        // delegate, as the next start works from it.
        recovered = window->fileCommands().autosaveScheduler().autosavedContentsPath();
        // The signal ended every event loop for good; a main loop's turn lets later ones run.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    ASSERT_FALSE(recovered.isEmpty());
    EXPECT_EQ(pageCount(recovered), 2);
    EXPECT_EQ(pageCount(file), 1) << "the file stays as saved";

    // The same copy is needed for both answers, but either answer removes it. The first round sets
    // a duplicate aside and discards the original, and the second round moves the duplicate back
    // and opens it.
    for (const bool open : {false, true}) {
        if (!open)
            QFile::copy(recovered, recovered + u".kept"_s);
        else
            QFile::rename(recovered + u".kept"_s, recovered);
        // Set again in each round, because answering the question clears the stored list, as
        // checked below.
        defaults.setObject(u"recoveredDocuments"_s, QStringList{recovered});
        auto delegate = std::make_unique<QBAppDelegate>(preferences, QStringLiteral(FOLVEX_DATA_DIR));
        ASSERT_TRUE(delegate->start({}));
        QMessageBox *question = delegate->recoveryQuestion();
        ASSERT_TRUE(question);
        EXPECT_TRUE(question->isVisible());
        // Button 0 opens the copy and button 1 discards it.
        question->buttons().at(open ? 0 : 1)->click();
        EXPECT_FALSE(QFile::exists(recovered)) << "taken away or discarded: no later start offers it";
        EXPECT_FALSE(defaults.hasStoredValue(u"recoveredDocuments"_s));
        ASSERT_EQ(delegate->documents().windows().size(), open ? 1 : 0);
        if (open) {
            const auto document = delegate->documents().windows().first()->document();
            EXPECT_EQ(document->pages().size(), 2);
            // The opened document no longer lies at the path that was offered. Its pages were
            // taken to the Recovered folder, so the offered path can be gone while the window
            // stays usable.
            EXPECT_TRUE(document->fileURL().startsWith(OpenedCopyFolder::root() + u"/Recovered/"_s));
            // Closes the recovered window while the delegate that holds it is still alive.
            QApplication::closeAllWindows();
        }
    }
}

// A run that ended with a document open (a crash, kill -9) left its file as opened and its
// autosaved edits: the next start offers both, opens them on "Open" from where no later start
// offers them again.
TEST_F(ApplicationStartTest, TheNextStartOffersTheCopiesAsOpenedThatARunLeft)
{
    defaults.setObject(u"welcomeVisible12"_s, u"FALSE"_s);
    const QString run = OpenedCopyFolder::root() + u"/Run 1"_s;
    ASSERT_TRUE(QDir().mkpath(run));
    // The different page counts, 2 as opened and 3 with the autosaved edits, show below which file
    // went into which window.
    for (const auto &[name, pages] : {std::pair{u"doc (Last Opened).pdf"_s, 2}, std::pair{u"doc (Autosaved).pdf"_s, 3}}) {
        QFile copy(run + u'/' + name);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(PdfBuilder::withPages(pages).build());
    }
    {
        auto delegate = startedDelegate();
        QMessageBox *question = delegate->openedCopiesQuestion();
        ASSERT_TRUE(question);
        EXPECT_TRUE(question->isVisible());
        // The edits autosaved first, the file as opened beside them, each named for what it is.
        EXPECT_EQ(question->detailedText(), u"doc (Autosaved).pdf\ndoc (Last Opened).pdf"_s);
        EXPECT_TRUE(question->informativeText().contains(u"\u201c(Autosaved)\u201d holds changes"_s));
        question->buttons().at(0)->click();
        ASSERT_EQ(delegate->documents().windows().size(), 2);
        // The windows follow the order of the question's list: the autosaved copy with 3 pages
        // first, then the file as opened with 2.
        EXPECT_EQ(delegate->documents().windows().at(0)->document()->pageCount(), 3);
        const auto document = delegate->documents().windows().at(1)->document();
        EXPECT_EQ(document->pageCount(), 2);
        EXPECT_TRUE(document->fileURL().startsWith(OpenedCopyFolder::root() + u"/Recovered/"_s)) << qPrintable(document->fileURL());
        // The run's folder has to be gone after the answer, since a start looks there for copies
        // to offer. The second start below then has nothing to ask.
        EXPECT_FALSE(QFileInfo::exists(run));
        QApplication::closeAllWindows();
    }
    auto delegate = startedDelegate();
    EXPECT_FALSE(delegate->openedCopiesQuestion()) << "asked once";
}

TEST_F(ApplicationStartTest, AMissingBundledFileIsReportedBeforeAnyWindowAndStartFails)
{
    QTemporaryDir data;
    QFile manifest(data.filePath(u"MANIFEST"_s));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The manifest names a file that is not in the folder, which is what makes the start fail.
    manifest.write("welcome/welcome.html\n");
    manifest.close();

    QString alertText;
    // Begins at -1 so that the check for 0 also fails when the timer's function never got to
    // count.
    int windowsBesideTheAlert = -1;
    // Queued before the start, because the alert is modal and start() does not return until it is
    // answered. The function runs in the alert's own event loop, looks at the windows and then
    // answers.
    QTimer::singleShot(0, [&] {
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(alert);
        alertText = alert->text();
        windowsBesideTheAlert = 0;
        // Adds 1 for a visible window other than the alert and 0 otherwise. Hidden windows do not
        // count.
        for (QWidget *window : QApplication::topLevelWidgets())
            windowsBesideTheAlert += window != alert && window->isVisible();
        alert->buttons().first()->click();
    });
    auto delegate = startedDelegate(data.path());
    EXPECT_FALSE(started);
    EXPECT_EQ(alertText, u"Folvex is missing some of its files."_s);
    EXPECT_EQ(windowsBesideTheAlert, 0);
    EXPECT_FALSE(delegate->welcomeWindow());
    EXPECT_FALSE(delegate->fullyLaunched());
}

TEST_F(ApplicationStartTest, TheReadMeCommandOpensTheBundledReadMeAtItsAnchor)
{
    // The delegate is never started here: the address depends on the data folder alone.
    const QBAppDelegate delegate(preferences, QStringLiteral(FOLVEX_DATA_DIR));
    const QUrl readMe = delegate.readMeUrl();
    EXPECT_EQ(readMe.fragment(), u"README"_s);
    QFile file(readMe.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(readMe.toLocalFile());
    EXPECT_TRUE(file.readAll().contains(R"(id="README")"));
}

TEST(FolvexProgramTest, AnswersHelpAndVersion)
{
    for (const QString &option : {u"--help"_s, u"--version"_s}) {
        QProcess folvex;
        folvex.start(QStringLiteral(FOLVEX_EXECUTABLE), {option});
        // A program that opened its windows instead of printing and ending would run into this
        // limit of 20 seconds and fail the test.
        ASSERT_TRUE(folvex.waitForFinished(20'000));
        EXPECT_EQ(folvex.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(folvex.exitCode(), 0);
        EXPECT_TRUE(folvex.readAllStandardOutput().contains("Folvex"));
    }
}

// The help names every kind of file that opens, pictures and text documents too.
TEST(FolvexProgramTest, HelpListsEveryTypeThatOpens)
{
    QProcess folvex;
    folvex.start(QStringLiteral(FOLVEX_EXECUTABLE), {u"--help"_s});
    ASSERT_TRUE(folvex.waitForFinished(20'000));
    // Line breaks and runs of spaces become single spaces, so the way the help text is wrapped
    // does not matter.
    const QString help = QString::fromUtf8(folvex.readAllStandardOutput()).simplified();
    // The word boundaries keep a short name such as md from being found inside a longer word. The
    // match is case-sensitive, so PDF has to appear in capitals.
    for (const char *type : {"PDF", "png", "jpeg", "tiff", "docx", "odt", "rtf", "html", "md", "txt"})
        EXPECT_TRUE(help.contains(QRegularExpression(u"\\b%1\\b"_s.arg(QLatin1String(type))))) << type << ": " << qPrintable(help);
}

// Starts `program` headless with its settings under `home`, checks that it is still up two
// seconds later and ends it with SIGTERM: its exit code, or -1 when it did not end normally
// within ten seconds.
int exitCodeAfterSignal(const QString &program, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The settings go into the given folder, away from those of the person running the tests, and
    // the offscreen platform needs no display.
    environment.insert(u"XDG_CONFIG_HOME"_s, home);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess folvex;
    folvex.setProcessEnvironment(environment);
    folvex.start(program, {});
    EXPECT_TRUE(folvex.waitForStarted());
    EXPECT_FALSE(folvex.waitForFinished(2'000)) << "the program waits for the user";
    // On Unix this sends SIGTERM. A program without a handler would be ended by the signal itself,
    // which QProcess reports as a crash, and the result would be -1.
    folvex.terminate();
    if (!folvex.waitForFinished(10'000) || folvex.exitStatus() != QProcess::NormalExit)
        return -1;
    return folvex.exitCode();
}

TEST(FolvexProgramTest, StartedHeadlessItStaysUpAndQuitsCleanly)
{
    QTemporaryDir home;
    EXPECT_EQ(exitCodeAfterSignal(QStringLiteral(FOLVEX_EXECUTABLE), home.path()), 0);
    // The quit recorded the welcome window's check box.
    QFile settings(home.filePath(u"Folvex/Folvex.conf"_s));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("welcomeVisible12=TRUE"));
}

// Started with the Preferences window and the magnifier open, ended by SIGTERM: both are
// recorded open.
TEST(FolvexProgramTest, ASignalRecordsThePanelsLeftOpen)
{
    QTemporaryDir home;
    UserDefaults stored(home.filePath(u"Folvex/Folvex.conf"_s));
    stored.setObject(UtilityPanelRecord::preferencesVisibleKey, true);
    stored.setObject(UtilityPanelRecord::magnifierVisibleKey, true);
    // The child process reads the file itself, so the values must be on disk before it starts.
    stored.synchronize();
    EXPECT_EQ(exitCodeAfterSignal(QStringLiteral(FOLVEX_EXECUTABLE), home.path()), 0);
    // A new object is made after the child has ended, so that its values come from the file as the
    // child left it and not from what was set above.
    UserDefaults after(home.filePath(u"Folvex/Folvex.conf"_s));
    const UtilityPanelRecord record(after);
    EXPECT_TRUE(record.wasVisible(UtilityPanelRecord::preferencesVisibleKey));
    EXPECT_TRUE(record.wasVisible(UtilityPanelRecord::magnifierVisibleKey));
}

// SIGTERM while the start-up alert waits for its answer ends the program.
TEST(FolvexProgramTest, ASignalEndsTheProgramDuringTheStartUpAlert)
{
    // The program reads its data beside its own folder: a copy of it beside a manifest that
    // names a missing file.
    QTemporaryDir install;
    // The copied program lies in bin and its data in share/folvex next to it, which is where the
    // program looks relative to its own folder.
    QDir().mkpath(install.filePath(u"bin"_s));
    QDir().mkpath(install.filePath(u"share/folvex"_s));
    const QString program = install.filePath(u"bin/folvex"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FOLVEX_EXECUTABLE), program));
    QFile manifest(install.filePath(u"share/folvex/MANIFEST"_s));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("missing.html\n");
    manifest.close();
    QTemporaryDir home;
    // An exit code of 0 here also shows that the alert was still up after two seconds, since an
    // earlier end is reported as a failure inside the helper.
    EXPECT_EQ(exitCodeAfterSignal(program, home.path()), 0);
}

TEST_F(ApplicationStartTest, QuittingClosesTheDocumentsAndAChangedOneAsksFirst)
{
    defaults.setObject(u"welcomeVisible12"_s, u"FALSE"_s);
    const QString plain = ModelFixtures::writeFile(config, u"plain.pdf"_s, PdfBuilder::withPages(1).build());
    const QString changed = ModelFixtures::writeFile(config, u"changed.pdf"_s, PdfBuilder::withPages(1).build());
    auto delegate = std::make_unique<QBAppDelegate>(preferences, QStringLiteral(FOLVEX_DATA_DIR));
    ASSERT_TRUE(delegate->start({plain, changed}));
    ASSERT_EQ(delegate->documents().windows().size(), 2);
    DocumentWindow *window = delegate->documents().windows().last();
    // Only the last window is marked as edited, so the first can close without a question.
    window->document()->setDocumentEdited(true);

    delegate->terminate();
    // Closed windows are deleted through posted events, and no event loop runs here to carry them
    // out. Without this call the closed window might still be in the list.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(delegate->documents().windows(), QList<DocumentWindow *>{window});
    QMessageBox *question = window->fileCommands().question();
    // Cancel stops the quit for this window but does not bring back the one already closed. The
    // second terminate() below has to ask again.
    ASSERT_TRUE(clickAnswer(question, QMessageBox::Cancel));
    EXPECT_TRUE(window->isVisible());

    delegate->terminate();
    ASSERT_TRUE(clickAnswer(window->fileCommands().question(), QMessageBox::Discard));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(delegate->documents().windows().isEmpty());
}

} // namespace
