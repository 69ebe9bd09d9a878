// The document window and its file: autosave, "Don't Save" after an autosave in place, and
// changes that other programs make to the file.
#include "DialogAnswers.h"
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/AutosaveScheduler.h"
#include "model/document/OutsideChangeMonitor.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/scripting/PrivateSessionBus.h"
#include "platform/UserDefaults.h"
#include "services/scripting/ScriptingService.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/dialogs/DocumentModifiedAlert.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/editing/PageViewEditing.h"
#include "model/view/editing/MouseDispatch.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/scripts/WindowDocuments.h"
#include "ui/window/DocumentFileCommands.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class DocumentWindowFileTest : public ::testing::Test
{
protected:
    // The autosave folder is the test's own: tests run side by side.
    void SetUp() override
    {
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"data"_s)));
        QStandardPaths::setTestModeEnabled(false);
    }

    void TearDown() override
    {
        closeWindowsAndDialogs(m_opener);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_dataHome);
        QStandardPaths::setTestModeEnabled(true);
    }

    QString write(const QString &name, const QByteArray &data) { return ModelFixtures::writeFile(m_dir, name, data); }

    DocumentWindow *open(const QString &path) { return openInWindow(m_opener, path); }

    // Another program writes the file in place, as a shell redirection does.
    void rewriteFromOutside(const QString &path, const QByteArray &data)
    {
        const QString source = write(u"outside.tmp"_s, data);
        ASSERT_EQ(QProcess::execute(u"/bin/sh"_s, {u"-c"_s, u"cat \"$0\" > \"$1\""_s, source, path}), 0);
    }

    static QByteArray sha256(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    }

    // Changes the document as an edit does: a page goes.
    static void removeLastPage(DocumentWindow *window)
    {
        window->document()->removePageAtIndex(window->document()->pageCount() - 1);
        window->document()->setDocumentEdited(true);
    }

    // The autosave that the change scheduled, run now and waited for.
    static void autosaveNow(DocumentWindow *window)
    {
        AutosaveScheduler &scheduler = window->fileCommands().autosaveScheduler();
        QApplication::processEvents();
        ASSERT_TRUE(scheduler.isScheduled());
        QSignalSpy finished(&scheduler, &AutosaveScheduler::finished);
        // Where the file system cannot clone, the write waits for the copy of the file as opened.
        const AutosaveScheduler::Outcome started = scheduler.autosave();
        ASSERT_TRUE(started == AutosaveScheduler::Outcome::writing || started == AutosaveScheduler::Outcome::postponed);
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_EQ(finished.first().first().value<AutosaveScheduler::Outcome>(), AutosaveScheduler::Outcome::saved);
    }

    QTemporaryDir m_dir;
    QByteArray m_dataHome;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

// "Save documents automatically" on: the autosave writes over the file without the window
// taking it for another program's change; closing with "Don't Save" gives the user the file as
// they saved it.
TEST_F(DocumentWindowFileTest, DontSaveAfterAnAutosaveInPlacePutsTheSavedFileBack)
{
    const QString path = write(u"three.pdf"_s, PdfBuilder::withPages(3).build());
    const QByteArray saved = sha256(path);
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    DocumentFileCommands &commands = window->fileCommands();
    QSignalSpy reverted(&commands, &DocumentFileCommands::reverted);
    removeLastPage(window);
    autosaveNow(window);
    EXPECT_NE(sha256(path), saved);
    EXPECT_FALSE(window->document()->isDocumentEdited());
    QTest::qWait(300);
    EXPECT_EQ(reverted.count(), 0) << "our own write is no outside change";
    EXPECT_EQ(commands.modifiedAlert(), nullptr);
    EXPECT_TRUE(commands.canRevert());

    QPointer<DocumentWindow> alive(window);
    window->close();
    ASSERT_TRUE(clickAnswer(commands.question(), QMessageBox::Discard)) << "the changes are in no save of the user's";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(sha256(path), saved);
    EXPECT_TRUE(QDir(AutosaveScheduler::autosaveFolder()).entryList({u"*.pdf"_s}, QDir::Files).isEmpty());
}

// The title is marked from the first change until the user saves, an autosave over the file
// being no save of theirs; File ▸ Revert To ▸ Last Opened gives back the file's bytes as opened
// after autosave and a save wrote over it, and the version saved stays the one to go back to.
TEST_F(DocumentWindowFileTest, TheTitleIsMarkedUntilASaveAndLastOpenedGivesBackTheOpenedBytes)
{
    const QString path = write(u"three.pdf"_s, PdfBuilder::withPages(3).build());
    const QByteArray opened = sha256(path);
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    DocumentFileCommands &commands = window->fileCommands();
    const auto edited = [window] {
        return window->isWindowModified() && window->windowTitle().startsWith(u"three.pdf[*] \u2014 Edited"_s);
    };
    EXPECT_FALSE(window->isWindowModified());
    window->updateActions();
    EXPECT_FALSE(window->actions().revertToOpened->isEnabled()) << "nothing changed yet";

    // An edit that reports no page change (a moved object marks the document at the release).
    window->document()->setDocumentEdited(true);
    QApplication::processEvents();
    EXPECT_TRUE(edited()) << qPrintable(window->windowTitle());
    EXPECT_TRUE(commands.autosaveScheduler().isScheduled());
    removeLastPage(window);
    autosaveNow(window);
    EXPECT_TRUE(edited()) << qPrintable(window->windowTitle());
    const QString kept = commands.autosaveScheduler().openedVersionPath();
    EXPECT_EQ(sha256(kept), opened);
    EXPECT_NE(sha256(path), opened);
    bool saved = false;
    commands.save([&saved](bool succeeded) { saved = succeeded; });
    ASSERT_TRUE(saved);
    EXPECT_FALSE(edited());
    const QByteArray twoPages = sha256(path);
    removeLastPage(window);
    autosaveNow(window);

    window->updateActions();
    ASSERT_TRUE(window->actions().revertToOpened->isEnabled());
    window->actions().revertToOpened->trigger();
    ASSERT_NE(commands.question(), nullptr);
    for (QAbstractButton *button : commands.question()->buttons())
        if (button->text() == u"Revert"_s)
            button->click();
    EXPECT_EQ(sha256(path), opened);
    EXPECT_EQ(window->document()->pageCount(), 3);
    EXPECT_TRUE(edited()) << "the file is not what the user last saved";
    EXPECT_EQ(sha256(commands.autosaveScheduler().lastSavedVersionPath()), twoPages);

    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->actions().revert->trigger();
    ASSERT_NE(commands.question(), nullptr);
    for (QAbstractButton *button : commands.question()->buttons())
        if (button->text() == u"Revert"_s)
            button->click();
    EXPECT_EQ(sha256(path), twoPages);
    EXPECT_FALSE(edited());
    EXPECT_EQ(sha256(kept), opened) << "kept until the window closes";
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFile::exists(kept));
}

// A script's Close asks what the window asks on closing: changes that only an autosave in
// place holds are no save of the user's, so the user is asked, and the user's Cancel is the
// script's refusal; once saved, the window closes without a question.
TEST_F(DocumentWindowFileTest, AScriptsCloseAsksWhatTheWindowWouldAsk)
{
    PrivateSessionBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed: there is no private session bus to test on";
    WindowDocuments documents(m_opener);
    ScriptingService service(documents, QDBusConnection::connectToBus(bus.address(), u"close-service"_s));
    ASSERT_TRUE(service.registerOnBus());
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), u"close-client"_s);
    const auto closeByScript = [&](const std::shared_ptr<RZPDFDocument> &document) {
        const QDBusMessage message = QDBusMessage::createMethodCall(
            ScriptingService::kServiceName, service.pathOf(document).path(), u"org.folvex.Document"_s, u"Close"_s);
        QDBusMessage reply;
        std::atomic<bool> done = false;
        std::thread caller([&] {
            reply = client.call(message, QDBus::Block, 60000);
            done = true;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        caller.join();
        return reply;
    };

    DocumentWindow *window = open(write(u"three.pdf"_s, PdfBuilder::withPages(3).build()));
    ASSERT_NE(window, nullptr);
    QPointer<DocumentWindow> alive(window);
    removeLastPage(window);
    autosaveNow(window);
    ASSERT_FALSE(window->document()->isDocumentEdited());
    bool asked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QMessageBox *question = window->fileCommands().question()) {
            asked = true;
            EXPECT_TRUE(clickAnswer(question, QMessageBox::Cancel));
        }
    });
    user.start(10);
    const QDBusMessage refused = closeByScript(window->document());
    user.stop();
    EXPECT_TRUE(asked);
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(refused.errorMessage().startsWith(u"-10000: "_s)) << qPrintable(refused.errorMessage());
    EXPECT_TRUE(window->isVisible());

    bool saved = false;
    window->fileCommands().save([&saved](bool succeeded) { saved = succeeded; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(closeByScript(window->document()).type(), QDBusMessage::ReplyMessage);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    QDBusConnection::disconnectFromBus(u"close-service"_s);
    QDBusConnection::disconnectFromBus(u"close-client"_s);
}

// A revert drops every object of the version the window showed: none stays selected, and the
// Delete key then has nothing to delete, so the document stays unedited.
TEST_F(DocumentWindowFileTest, RevertLeavesNoSelectedObjectToActOn)
{
    DocumentWindow *window = open(write(u"picture.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    auto *editing = window->pageView()->findChild<PageViewEditing *>();
    ASSERT_TRUE(editing);
    MouseDispatch &dispatch = editing->dispatch();
    const auto picture = ModelFixtures::addPicture(*window->document());
    ASSERT_TRUE(picture);
    dispatch.setPaletteItemSelects();
    dispatch.selection().select({picture});
    window->document()->setDocumentEdited(true);
    QApplication::processEvents();

    window->actions().revert->trigger();
    ASSERT_NE(window->fileCommands().question(), nullptr);
    for (QAbstractButton *button : window->fileCommands().question()->buttons())
        if (button->text() == u"Revert"_s)
            button->click();
    EXPECT_FALSE(window->document()->isDocumentEdited());
    EXPECT_FALSE(dispatch.selection().hasSelection());
    window->pageView()->setFocus();
    QTest::keyClick(window->pageView(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_FALSE(window->document()->isDocumentEdited());
}

// A long save shows its progress over the window and closes it at the end; a short one shows
// none. Once the save has written, the title's edited mark goes.
TEST_F(DocumentWindowFileTest, ALongSaveShowsItsProgressAndTheEditedMarkGoes)
{
    struct ProgressShown : QObject
    {
        int count = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            count += event->type() == QEvent::Show && qobject_cast<RZProgressWindowController *>(watched);
            return false;
        }
    };
    for (const int pages : {32, 4}) {
        DocumentWindow *window = open(write(u"pages%1.pdf"_s.arg(pages), PdfBuilder::withPages(pages).build()));
        ASSERT_NE(window, nullptr);
        removeLastPage(window);
        QApplication::processEvents();
        ASSERT_TRUE(window->isWindowModified());
        ProgressShown shown;
        qApp->installEventFilter(&shown);
        bool saved = false;
        window->fileCommands().save([&saved](bool succeeded) { saved = succeeded; });
        qApp->removeEventFilter(&shown);
        ASSERT_TRUE(saved);
        EXPECT_EQ(shown.count, pages > 31 ? 1 : 0) << pages;
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto *sheet : window->findChildren<RZProgressWindowController *>())
            EXPECT_FALSE(sheet->isVisible());
        EXPECT_FALSE(window->isWindowModified()) << qPrintable(window->windowTitle());
        EXPECT_FALSE(window->windowTitle().contains(u"Edited"_s)) << qPrintable(window->windowTitle());
    }
}

// Revert after an autosave in place reads the version the user saved, not the autosaved one.
TEST_F(DocumentWindowFileTest, RevertAfterAnAutosaveInPlaceReadsTheSavedVersion)
{
    const QString path = write(u"three.pdf"_s, PdfBuilder::withPages(3).build());
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    removeLastPage(window);
    autosaveNow(window);
    DocumentFileCommands &commands = window->fileCommands();
    commands.revert();
    ASSERT_NE(commands.question(), nullptr);
    for (QAbstractButton *button : commands.question()->buttons())
        if (button->text() == u"Revert"_s)
            button->click();
    EXPECT_EQ(window->document()->pageCount(), 3);
    EXPECT_EQ(window->windowTitle(), u"three.pdf[*] (Page 1 of 3)"_s);
    EXPECT_FALSE(commands.hasUnsavedChanges());
}

// The preference off: the backup copy goes into the autosave folder, the file stays, and
// "Don't Save" removes the copy.
TEST_F(DocumentWindowFileTest, WithThePreferenceOffABackupCopyIsWrittenAndDontSaveRemovesIt)
{
    m_preferences.setEnableAutosaves(false);
    const QString path = write(u"two.pdf"_s, PdfBuilder::withPages(2).build());
    const QByteArray saved = sha256(path);
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    removeLastPage(window);
    autosaveNow(window);
    DocumentFileCommands &commands = window->fileCommands();
    const QString backup = commands.autosaveScheduler().autosavedContentsPath();
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(sha256(path), saved);
    EXPECT_TRUE(window->document()->isDocumentEdited());
    window->close();
    ASSERT_TRUE(clickAnswer(commands.question(), QMessageBox::Discard));
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_EQ(sha256(path), saved);
}

// A rewrite by another program reloads a document without changes silently, and asks first for
// one with changes; our own saves trigger neither.
TEST_F(DocumentWindowFileTest, AnOutsideRewriteReloadsOrAsksAndOurSavesDoNeither)
{
    const QString path = write(u"doc.pdf"_s, PdfBuilder::withPages(2).build());
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    const auto document = window->document();
    DocumentFileCommands &commands = window->fileCommands();

    rewriteFromOutside(path, PdfBuilder::withPages(3).build());
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->pageCount() == 3; }, 5000));
    EXPECT_EQ(window->windowTitle(), u"doc.pdf[*] (Page 1 of 3)"_s);
    EXPECT_EQ(window->pageView()->layout().pageCount(), 3);

    removeLastPage(window);
    rewriteFromOutside(path, PdfBuilder::withPages(4).build());
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.modifiedAlert() != nullptr; }, 5000));
    DocumentModifiedAlert *alert = commands.modifiedAlert();
    EXPECT_EQ(alert->text(), u"Document was modified"_s);
    EXPECT_EQ(alert->informativeText(),
              u"This document has unsaved changes and it was just modified by another application. Would you like to "
              "discard your changes and load the new version?"_s);
    EXPECT_EQ(alert->loadNewVersionButton()->text(), u"Load New Version"_s);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(commands.autosaveScheduler().autosave() == AutosaveScheduler::Outcome::writing)
        << "another program's version is not written over while the question is up";
    // A second change while the question is up asks nothing more.
    rewriteFromOutside(path, PdfBuilder::withPages(5).build());
    QTest::qWait(200);
    EXPECT_EQ(commands.modifiedAlert(), alert);
    for (QAbstractButton *button : alert->buttons())
        if (button->text() == u"Cancel"_s)
            button->click();
    EXPECT_EQ(document->pageCount(), 2) << "the changes are kept";

    rewriteFromOutside(path, PdfBuilder::withPages(1).build());
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.modifiedAlert() != nullptr; }, 5000)) << "asked again";
    commands.modifiedAlert()->loadNewVersionButton()->click();
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_FALSE(commands.hasUnsavedChanges());
    EXPECT_EQ(window->windowTitle(), u"doc.pdf[*] (Page 1 of 1)"_s);

    QSignalSpy reverted(&commands, &DocumentFileCommands::reverted);
    document->setDocumentEdited(true);
    bool saved = false;
    commands.save([&saved](bool succeeded) { saved = succeeded; });
    ASSERT_TRUE(saved);
    QTest::qWait(300);
    EXPECT_EQ(reverted.count(), 0);
    EXPECT_EQ(commands.modifiedAlert(), nullptr);
}

// A renamed file is followed: the window shows its new name, and saves go there.
TEST_F(DocumentWindowFileTest, ARenamedFileIsFollowed)
{
    const QString path = write(u"before.pdf"_s, PdfBuilder::withPages(1).build());
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    const QString renamed = m_dir.filePath(u"after.pdf"_s);
    ASSERT_TRUE(QFile::rename(path, renamed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->document()->fileURL() == renamed; }, 5000));
    EXPECT_EQ(window->windowTitle(), u"after.pdf[*] (Page 1 of 1)"_s);
    EXPECT_EQ(window->fileCommands().outsideChangeMonitor().watchedPath(), renamed);
}

// A new list of as many pages as before reaches the page column too.
TEST_F(DocumentWindowFileTest, ANewPageListOfTheSameLengthIsShown)
{
    DocumentWindow *window = open(write(u"letter.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}, {612, 792}})));
    ASSERT_NE(window, nullptr);
    const auto document = window->document();
    const auto wide = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{842, 595}, {842, 595}}));
    EXPECT_EQ(window->pageView()->layout().pageSize(0), QSizeF(612, 792));
    document->addExtraDocument(wide);
    QList<std::shared_ptr<RZPDFPage>> pages;
    for (const auto &page : wide->pages())
        pages.append(page);
    document->setPages(pages);
    document->somePagesChanged();
    EXPECT_EQ(window->pageView()->layout().pageSize(0), QSizeF(842, 595));
}

} // namespace
