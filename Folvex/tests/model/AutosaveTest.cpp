#include "ModelFixtures.h"
#include "core/LogCapture.h"

#include "model/document/AutosavePolicy.h"
#include "model/document/AutosaveScheduler.h"
#include "model/document/OpenedCopyFolder.h"
#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLockFile>
#include <QTest>

#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime scriptTime = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

TEST(AutosavePolicy, PostponesForScriptsOCRPrintingAndExportWithTheirLogLines)
{
    using D = AutosavePolicy::Decision;
    const QString script = u"Postponing autosave due to AppleScript activity"_s;
    const QString ocr = u"Postponing autosave due to OCR"_s;
    const QString printing = u"Postponing autosave due to Printing or export"_s;
    const struct
    {
        const char *name;
        std::optional<double> scriptSecondsAgo;
        bool ocr, print, exporting, preference;
        D schedule;
        QString logLine;
        D autosave;
        bool scriptTimeKept;
    } cases[] = {
        {"nothing runs", {}, false, false, false, true, D::proceed, {}, D::proceed, false},
        {"script 30 s ago", 30, false, false, false, true, D::postpone, script, D::postpone, true},
        {"script exactly 60 s ago", 60, false, false, false, true, D::postpone, script, D::proceed, true},
        {"script 60.5 s ago", 60.5, false, false, false, true, D::proceed, {}, D::proceed, false},
        {"script 61 s ago during OCR", 61, true, false, false, true, D::proceed, {}, D::postpone, false},
        {"script 10 s ago during OCR", 10, true, false, false, true, D::postpone, script, D::postpone, true},
        {"OCR", {}, true, false, false, true, D::postpone, ocr, D::postpone, false},
        {"OCR while printing", {}, true, true, false, true, D::postpone, ocr, D::postpone, false},
        {"printing", {}, false, true, false, true, D::postpone, printing, D::postpone, false},
        {"export", {}, false, false, true, true, D::postpone, printing, D::proceed, false},
        {"preference off: the platform decides", 10, true, true, true, false, D::proceed, {}, D::postpone, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime now = scriptTime.addMSecs(qint64(c.scriptSecondsAgo.value_or(0) * 1000));
        const AutosavePolicy policy([now] { return now; });
        AutosavePolicy::Activity activity;
        if (c.scriptSecondsAgo)
            activity.timeOfLastAppleScriptPagesChange = scriptTime;
        activity.performingOCR = c.ocr;
        activity.performingPrint = c.print;
        activity.performingExport = c.exporting;
        EXPECT_EQ(policy.autosave(activity), c.autosave);
        const LogCapture log;
        EXPECT_EQ(policy.scheduleAutosaving(activity, c.preference), c.schedule);
        EXPECT_EQ(log.lines(), c.logLine.isEmpty() ? QStringList() : QStringList{c.logLine});
        EXPECT_EQ(activity.timeOfLastAppleScriptPagesChange.has_value(), c.scriptTimeKept);
    }
}

TEST(AutosavePolicy, TheForcingCountNests)
{
    EXPECT_FALSE(AutosavePolicy::autosavesInPlace(false));
    AutosavePolicy::beginForcingAutosaveInPlace();
    AutosavePolicy::beginForcingAutosaveInPlace();
    EXPECT_TRUE(AutosavePolicy::autosavesInPlace(false));
    AutosavePolicy::endForcingAutosaveInPlace();
    EXPECT_TRUE(AutosavePolicy::autosavesInPlace(false));
    AutosavePolicy::endForcingAutosaveInPlace();
    EXPECT_FALSE(AutosavePolicy::autosavesInPlace(false));
    EXPECT_TRUE(AutosavePolicy::autosavesInPlace(true));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The autosave started now, waited for to its end.
AutosaveScheduler::Outcome autosaved(AutosaveScheduler &scheduler)
{
    QSignalSpy finished(&scheduler, &AutosaveScheduler::finished);
    const AutosaveScheduler::Outcome started = scheduler.autosave();
    if (started != AutosaveScheduler::Outcome::writing)
        return started;
    EXPECT_TRUE(finished.wait(10000));
    return finished.isEmpty() ? AutosaveScheduler::Outcome::failed
                              : finished.first().first().value<AutosaveScheduler::Outcome>();
}

class AutosaveWrites : public ::testing::Test
{
protected:
    // Each test has an application data folder of its own: tests run side by side, and one that
    // removes its backup copies must not remove another's.
    void SetUp() override
    {
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(u"data"_s)));
        QStandardPaths::setTestModeEnabled(false);
        ASSERT_TRUE(AutosaveScheduler::autosaveFolder().startsWith(folder.path()));
    }
    void TearDown() override
    {
        QDir(AutosaveScheduler::autosaveFolder()).removeRecursively();
        if (m_dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_dataHome);
        QStandardPaths::setTestModeEnabled(true);
    }

    // The data folder on the test's own file system, then on a second one where the machine has
    // one (/dev/shm): the versions kept are clones or copies, never second names.
    std::vector<bool> fileSystemsToTry()
    {
        if (!m_otherFileSystem.isValid())
            return {false};
        return {false, true};
    }
    void useFileSystem(bool acrossFileSystems)
    {
        if (acrossFileSystems)
            qputenv("XDG_DATA_HOME", QFile::encodeName(m_otherFileSystem.path()));
    }

    // An edited document of one page open on `name`, a file that holds "old".
    std::shared_ptr<RZPDFDocument> editedDocument(const QString &name, bool hasFile = true)
    {
        const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        if (hasFile)
            document->setFileURL(file.fileName());
        document->setDocumentEdited(true);
        return document;
    }

    const QTemporaryDir folder;
    QByteArray m_dataHome;
    const QTemporaryDir m_otherFileSystem{u"/dev/shm/autosave-XXXXXX"_s};
};

// Autosave in place writes over the document's file; with the preference off, or for a document
// without a file of its own, a backup copy goes to the autosave folder and the document stays
// edited; one that must wait writes nothing.
TEST_F(AutosaveWrites, InPlaceOrAsABackupCopyOnlyWhenAllowed)
{
    using O = AutosaveScheduler::Outcome;
    const struct
    {
        const char *name;
        bool preference, edited, hasFile, ocr;
        O outcome;
        bool inPlace, backup;
    } cases[] = {
        {"edited", true, true, true, false, O::saved, true, false},
        {"not edited", true, false, true, false, O::notNeeded, false, false},
        {"preference off", false, true, true, false, O::saved, false, true},
        {"during OCR", true, true, true, true, O::postponed, false, false},
        {"no file yet", true, true, false, false, O::saved, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + u".pdf"_s);
        const auto document = editedDocument(QFileInfo(path).fileName(), c.hasFile);
        document->setDocumentEdited(c.edited);
        document->autosaveActivity().performingOCR = c.ocr;
        AutosaveScheduler scheduler(document, [&c] { return c.preference; });
        EXPECT_EQ(autosaved(scheduler), c.outcome);
        EXPECT_EQ(document->isDocumentEdited(), c.edited && !c.inPlace);
        EXPECT_EQ(contents(path) == "old", !c.inPlace);
        // Once its bytes are on disk the engine reads on from what was written.
        if (c.inPlace) {
            EXPECT_EQ(*document->pdfDocument()->dataRepresentation(), contents(path));
        }
        EXPECT_EQ(document->fileURL(), c.hasFile ? path : QString());
        const QString backup = scheduler.autosavedContentsPath();
        EXPECT_EQ(!backup.isEmpty(), c.backup);
        if (c.backup) {
            EXPECT_TRUE(backup.startsWith(AutosaveScheduler::autosaveFolder())) << qPrintable(backup);
            EXPECT_TRUE(contents(backup).startsWith("%PDF-"));
            scheduler.discardAutosavedContents();
            EXPECT_FALSE(QFile::exists(backup));
        }
    }
}

// The document is changed while its bytes are on their way to disk: it stays edited, and the
// engine does not read the written bytes, which lack the change. A backup copy goes once the
// document is saved for real.
TEST_F(AutosaveWrites, ChangesDuringTheWriteAndARealSave)
{
    const auto document = editedDocument(u"doc.pdf"_s);
    const QByteArray oldBytes = *document->pdfDocument()->dataRepresentation();
    AutosaveScheduler inPlace(document, [] { return true; });
    QSignalSpy finished(&inPlace, &AutosaveScheduler::finished);
    ASSERT_EQ(inPlace.autosave(), AutosaveScheduler::Outcome::writing);
    EXPECT_FALSE(document->isDocumentEdited());
    document->setDocumentEdited(true);
    EXPECT_EQ(inPlace.autosave(), AutosaveScheduler::Outcome::postponed) << "one write at a time";
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(contents(document->fileURL()).startsWith("%PDF-"));
    EXPECT_EQ(*document->pdfDocument()->dataRepresentation(), oldBytes);

    // A Save As while an autosave in place is on its way: the document keeps its new name.
    ASSERT_EQ(inPlace.autosave(), AutosaveScheduler::Outcome::writing);
    const QString renamed = folder.filePath(u"renamed.pdf"_s);
    ASSERT_TRUE(document->writeSafelyToURL(renamed, SaveOperation::saveAs, {}));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(document->fileURL(), renamed);
    EXPECT_EQ(document->pdfDocument()->fileURL(), renamed);
    document->setDocumentEdited(true);

    AutosaveScheduler backups(document, [] { return false; });
    ASSERT_EQ(autosaved(backups), AutosaveScheduler::Outcome::saved);
    const QString backup = backups.autosavedContentsPath();
    ASSERT_TRUE(QFile::exists(backup));
    ASSERT_EQ(autosaved(backups), AutosaveScheduler::Outcome::saved);
    EXPECT_EQ(backups.autosavedContentsPath(), backup) << "the same backup file is written again";
    ASSERT_TRUE(document->writeSafelyToURL(document->fileURL(), SaveOperation::save, {}));
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_TRUE(backups.autosavedContentsPath().isEmpty());
}

// A write that fails on disk: the file stays, the document is edited again, and the delay starts
// over for another try.
TEST_F(AutosaveWrites, AFailedWriteLeavesTheDocumentEditedAndTriesAgain)
{
    const auto document = editedDocument(u"doc.pdf"_s);
    const QByteArray oldBytes = *document->pdfDocument()->dataRepresentation();
    // Under a plain file no file can be made, whoever runs the test.
    document->setFileURL(folder.filePath(u"doc.pdf/inside.pdf"_s));
    AutosaveScheduler scheduler(document, [] { return true; });
    const LogCapture log;
    EXPECT_EQ(autosaved(scheduler), AutosaveScheduler::Outcome::failed);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(*document->pdfDocument()->dataRepresentation(), oldBytes) << "the engine reads no unwritten bytes";
    EXPECT_TRUE(scheduler.isScheduled());
    EXPECT_EQ(contents(folder.filePath(u"doc.pdf"_s)), "old");
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().startsWith(u"Autosave failed: The document \u201cinside.pdf\u201d could not be saved."_s))
        << qPrintable(log.lines().last());
}

// Autosave in place keeps the file as last saved aside (a second name for it, or a copy made on
// the write queue when the autosave folder is on another file system); putting it back gives
// the user's saved file again, and a real save lets it go.
TEST_F(AutosaveWrites, TheLastSavedVersionIsKeptAsideAndComesBack)
{
    for (const bool acrossFileSystems : fileSystemsToTry()) {
        SCOPED_TRACE(acrossFileSystems ? "across file systems" : "same file system");
        useFileSystem(acrossFileSystems);
        const auto document = editedDocument(u"kept.pdf"_s);
        const QString path = document->fileURL();
        AutosaveScheduler scheduler(document, [] { return true; });
        EXPECT_TRUE(scheduler.hasUnsavedChanges());
        // Across file systems the autosave waits for the copy, then writes.
        const auto autosavedAfterKeeping = [&] {
            QSignalSpy finished(&scheduler, &AutosaveScheduler::finished);
            const AutosaveScheduler::Outcome started = scheduler.autosave();
            // A clone is made at once; a copy first, on the write queue.
            EXPECT_TRUE(started == AutosaveScheduler::Outcome::writing || started == AutosaveScheduler::Outcome::postponed);
            EXPECT_EQ(contents(path), "old") << "nothing is written before the copy is made";
            EXPECT_TRUE(finished.wait(10000));
            return finished.isEmpty() ? AutosaveScheduler::Outcome::failed
                                      : finished.first().first().value<AutosaveScheduler::Outcome>();
        };
        ASSERT_EQ(autosavedAfterKeeping(), AutosaveScheduler::Outcome::saved);
        EXPECT_TRUE(contents(path).startsWith("%PDF-"));
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_TRUE(scheduler.hasUnsavedChanges()) << "no real save holds the changes";
        const QString kept = scheduler.lastSavedVersionPath();
        ASSERT_TRUE(kept.startsWith(AutosaveScheduler::autosaveFolder())) << qPrintable(kept);
        EXPECT_EQ(contents(kept), "old");

        // Later autosaves keep the same version.
        document->setDocumentEdited(true);
        ASSERT_EQ(autosaved(scheduler), AutosaveScheduler::Outcome::saved);
        EXPECT_EQ(scheduler.lastSavedVersionPath(), kept);

        ASSERT_TRUE(scheduler.restoreLastSavedVersion());
        EXPECT_EQ(contents(path), "old");
        EXPECT_FALSE(QFile::exists(kept));
        EXPECT_FALSE(scheduler.hasUnsavedChanges());

        // A real save makes the file the version to go back to.
        document->setDocumentEdited(true);
        ASSERT_EQ(autosavedAfterKeeping(), AutosaveScheduler::Outcome::saved);
        ASSERT_TRUE(QFile::exists(scheduler.lastSavedVersionPath()));
        const QString keptAgain = scheduler.lastSavedVersionPath();
        ASSERT_TRUE(document->writeSafelyToURL(path, SaveOperation::save, {}));
        EXPECT_FALSE(QFile::exists(keptAgain));
        EXPECT_FALSE(scheduler.hasUnsavedChanges());
        const QByteArray saved = contents(path);
        EXPECT_TRUE(scheduler.restoreLastSavedVersion()) << "nothing to put back";
        EXPECT_EQ(contents(path), saved);
    }
}

// A kept version is a file of its own: another inode and one name only.
void expectOwnFile(const QString &kept, const QString &path)
{
    struct stat keptInfo {}, fileInfo {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &keptInfo), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &fileInfo), 0);
    EXPECT_NE(keptInfo.st_ino, fileInfo.st_ino);
    EXPECT_EQ(keptInfo.st_nlink, 1u);
}

// The first change keeps the file as opened: a clone or one copy of the file, never a second
// name for it (the file here is no PDF, so nothing read the document). Another program writing
// the file in place leaves it; autosaves and a real save leave it; putting it back keeps the
// version saved since, and it goes with the scheduler (its window).
TEST_F(AutosaveWrites, TheFileAsOpenedIsKeptFromTheFirstChangeAndComesBack)
{
    for (const bool acrossFileSystems : fileSystemsToTry()) {
        SCOPED_TRACE(acrossFileSystems ? "across file systems" : "same file system");
        useFileSystem(acrossFileSystems);
        const auto document = editedDocument(u"opened.pdf"_s);
        const QString path = document->fileURL();
        QString kept;
        {
            AutosaveScheduler scheduler(document, [] { return true; });
            scheduler.scheduleAutosaving();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !scheduler.openedVersionPath().isEmpty(); }, 5000));
            kept = scheduler.openedVersionPath();
            EXPECT_TRUE(kept.startsWith(OpenedCopyFolder::root() + u'/')) << qPrintable(kept);
            EXPECT_TRUE(kept.endsWith(u"opened (Last Opened).pdf"_s)) << qPrintable(kept);
            expectOwnFile(kept, path);
            EXPECT_EQ(contents(kept), "old");
            {
                QFile inPlace(path); // as cp or dd write it: same file, new bytes
                ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
                inPlace.write("cp!");
            }
            EXPECT_EQ(contents(kept), "old");

            // Across file systems a copy of the file as saved is on its way first.
            const auto autosavedAfterKeeping = [&scheduler] {
                QSignalSpy finished(&scheduler, &AutosaveScheduler::finished);
                if (scheduler.autosave() == AutosaveScheduler::Outcome::notNeeded || !finished.wait(10000))
                    return false;
                return finished.first().first().value<AutosaveScheduler::Outcome>() == AutosaveScheduler::Outcome::saved;
            };
            ASSERT_TRUE(autosavedAfterKeeping());
            ASSERT_TRUE(document->writeSafelyToURL(path, SaveOperation::save, {}));
            const QByteArray saved = contents(path);
            document->setDocumentEdited(true);
            ASSERT_TRUE(autosavedAfterKeeping());
            EXPECT_EQ(contents(kept), "old");

            ASSERT_TRUE(scheduler.restoreOpenedVersion());
            EXPECT_EQ(contents(path), "old");
            EXPECT_EQ(contents(kept), "old");
            EXPECT_EQ(contents(scheduler.lastSavedVersionPath()), saved) << "the saved version stays the user's";
            EXPECT_TRUE(scheduler.hasUnsavedChanges());
            ASSERT_TRUE(scheduler.restoreLastSavedVersion());
            EXPECT_EQ(contents(path), saved);
        }
        EXPECT_FALSE(QFile::exists(kept)) << "the window closed";
    }
}

// Where the file as opened cannot be kept, autosave does not write over the file: the changes go
// to a backup copy, and the reason is given once however often autosave runs.
TEST_F(AutosaveWrites, AFileAsOpenedThatCannotBeKeptStopsAutosaveInPlaceSayingSoOnce)
{
    // A plain file where the kept folder belongs: nothing can be made there, whoever runs the test.
    QDir(OpenedCopyFolder::root()).removeRecursively();
    QDir().mkpath(QFileInfo(OpenedCopyFolder::root()).absolutePath());
    QFile blocker(OpenedCopyFolder::root());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto document = editedDocument(u"stays.pdf"_s);
    AutosaveScheduler scheduler(document, [] { return true; });
    QSignalSpy told(&scheduler, &AutosaveScheduler::keepingFailed);
    scheduler.scheduleAutosaving();
    for (int attempt = 0; attempt < 2; ++attempt) {
        document->setDocumentEdited(true);
        ASSERT_EQ(autosaved(scheduler), AutosaveScheduler::Outcome::saved);
    }
    EXPECT_EQ(contents(document->fileURL()), "old");
    EXPECT_TRUE(contents(scheduler.autosavedContentsPath()).startsWith("%PDF-"));
    EXPECT_TRUE(scheduler.openedVersionPath().isEmpty());
    EXPECT_EQ(told.count(), 1);
}

// A run that ended with windows open leaves its copies; a run still going, this one included,
// keeps its own. Taken, they move out of the runs' folders; discarded, they go.
TEST_F(AutosaveWrites, CopiesLeftByARunThatEndedAreFoundOnce)
{
    const auto copyIn = [](const QString &run, const QString &name) {
        QDir().mkpath(OpenedCopyFolder::root() + u'/' + run);
        QFile file(OpenedCopyFolder::root() + u'/' + run + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("as opened");
        return QFileInfo(file).absoluteFilePath();
    };
    const QString crashed = copyIn(u"Run 1"_s, u"a (Last Opened).pdf"_s);
    const QString alsoCrashed = copyIn(u"Run 2"_s, u"b (Last Opened).pdf"_s);
    copyIn(u"Run 3"_s, u"c (Last Opened).pdf"_s);
    QLockFile running(OpenedCopyFolder::root() + u"/Run 3/run.lock"_s);
    running.setStaleLockTime(0);
    ASSERT_TRUE(running.tryLock(0));
    const QString own = OpenedCopyFolder::sessionFolder();
    ASSERT_FALSE(own.isEmpty());
    copyIn(QFileInfo(own).fileName(), u"d (Last Opened).pdf"_s);

    QStringList found = OpenedCopyFolder::leftOverCopies();
    found.sort();
    ASSERT_EQ(found, (QStringList{crashed, alsoCrashed}));
    const QStringList recovered = OpenedCopyFolder::recover({crashed});
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_EQ(contents(recovered.first()), "as opened");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(crashed).absolutePath()));
    OpenedCopyFolder::discard({alsoCrashed});
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(alsoCrashed).absolutePath()));
    EXPECT_TRUE(OpenedCopyFolder::leftOverCopies().isEmpty());
}

// Steady editing does not push the autosave back for ever; a file that another program changed
// is not written over.
TEST_F(AutosaveWrites, TheDelayRunsFromTheFirstChangeAndAnUnseenFileWaits)
{
    const auto document = editedDocument(u"steady.pdf"_s);
    AutosaveScheduler scheduler(document, [] { return true; });
    // Far longer than the test: the delay is still running at the second change, however slow
    // the machine. A timer this long keeps whole seconds, so the changes are three seconds apart.
    constexpr int delay = 600'000;
    scheduler.setDelay(delay);
    scheduler.scheduleAutosaving();
    const QTimer *timer = scheduler.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    QTest::qWait(3000);
    scheduler.scheduleAutosaving();
    EXPECT_TRUE(scheduler.isScheduled());
    EXPECT_LE(timer->remainingTime(), delay - 1500) << "the second change started the delay over";

    bool fileIsOurs = false;
    scheduler.setMayWriteInPlace([&fileIsOurs] { return fileIsOurs; });
    document->setDocumentEdited(true);
    const QByteArray before = contents(document->fileURL());
    EXPECT_EQ(scheduler.autosave(), AutosaveScheduler::Outcome::postponed);
    EXPECT_EQ(contents(document->fileURL()), before);
    fileIsOurs = true;
    EXPECT_EQ(autosaved(scheduler), AutosaveScheduler::Outcome::saved);
}

TEST(AutosaveScheduler, ASchedulePostponedByAScriptStartsNoTimer)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    document->setFileURL(u"/nonexistent/x.pdf"_s);
    AutosaveScheduler scheduler(document, [] { return true; });
    document->autosaveActivity().timeOfLastAppleScriptPagesChange = QDateTime::currentDateTimeUtc();
    const LogCapture log;
    scheduler.scheduleAutosaving();
    EXPECT_FALSE(scheduler.isScheduled());
    document->autosaveActivity().timeOfLastAppleScriptPagesChange.reset();
    scheduler.scheduleAutosaving();
    EXPECT_TRUE(scheduler.isScheduled());
    EXPECT_EQ(log.lines(), QStringList{u"Postponing autosave due to AppleScript activity"_s});
}

} // namespace
