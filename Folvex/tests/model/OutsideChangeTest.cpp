/*
 * Checks how an open document reacts when its file is rewritten, replaced, moved or deleted from
 * outside. The decision alone is tested with file stamps; the other tests change a real file in a
 * temporary folder and then revert the document directly, call `fileMayHaveChanged` by hand, or
 * let the event loop deliver the watcher's notice. A clean document reloads, an edited one raises
 * a question that `answerRevert` settles, and the document's own saves must pass unnoticed. The
 * versions written within a test differ in page count, which tells which one is loaded.
 */
#include "ModelFixtures.h"
#include "core/LogCapture.h"

#include "model/document/AutosaveScheduler.h"
#include "model/document/OutsideChangeMonitor.h"
#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Truncates an existing file and does not replace it, like a program that rewrites in place. The
// file is closed, and so flushed, when the function returns. A failed ASSERT leaves only this
// helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A document open on a file of `pageCount` pages.
std::shared_ptr<RZPDFDocument> openedFile(const QString &path, int pageCount)
{
    writeFile(path, ModelFixtures::pages(pageCount));
    auto document = RZPDFDocument::create();
    EXPECT_TRUE(OpenPipeline(document).readFromURL(path).opened);
    return document;
}

TEST(OutsideChange, WhatALookAtTheFileDecides)
{
    using A = OutsideChangeMonitor::Action;
    using Stamp = OutsideChangeMonitor::FileStamp;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // The rows that differ from this stamp do so in one member: a millisecond in the time, the
    // size, or the last number, which tells another file at the same path from the known one.
    const Stamp known{100, time, 7};
    const struct
    {
        const char *name;
        std::optional<Stamp> current;
        bool asking, edited;
        A action;
    } cases[] = {
        {"the version known", known, false, true, A::none},
        {"rewritten in place, clean", Stamp{100, time.addMSecs(1), 7}, false, false, A::reload},
        {"other size, edited", Stamp{120, time, 7}, false, true, A::askToRevert},
        {"replaced by another file", Stamp{100, time, 8}, false, false, A::reload},
        {"changed while the question is up", Stamp{120, time, 7}, true, true, A::none},
        {"gone", std::nullopt, false, false, A::lookForMove},
    };
    // A question already up outweighs the edited state: size 120 with both flags set gives `none`,
    // while the same size with only `edited` set gives `askToRevert`.
    for (const auto &c : cases)
        EXPECT_EQ(OutsideChangeMonitor::decide(known, c.current, c.asking, c.edited), c.action) << c.name;
}

TEST(OutsideChange, ARevertTakesTheFileOrLeavesTheDocumentAsItWas)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"doc.pdf"_s);
    const auto document = openedFile(path, 2);
    // Marked as edited so that the check below shows the revert itself clearing the mark. The
    // recorder is attached after this and before the revert, so that the revert's own report is
    // what it sees.
    document->setDocumentEdited(true);
    writeFile(path, ModelFixtures::pages(3));
    const ReportRecorder recorder(*document);
    ASSERT_TRUE(document->revertToSavedWithURL(path));
    EXPECT_EQ(document->pageCount(), 3);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_GE(std::ranges::count(recorder.kinds(), ReportRecorder::Kind::savedOrReverted), 1);

    // A failed revert must leave the very same engine document in place, so the pointer is
    // compared as well as the page count.
    const auto engineDocument = document->pdfDocument();
    writeFile(path, "no longer a PDF");
    // Has to exist before the failing call, since the message is read from it afterwards.
    const LogCapture log;
    EXPECT_FALSE(document->revertToSavedWithURL(path));
    EXPECT_EQ(document->pdfDocument(), engineDocument);
    EXPECT_EQ(document->pageCount(), 3);
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().startsWith(u"Couldn't revert to saved document: The file \u201cdoc.pdf\u201d"_s))
        << qPrintable(log.lines().last());
}

// The watcher's calls made by hand: a clean document reloads, an edited one asks once, and the
// document's own saves go unnoticed.
TEST(OutsideChange, CleanDocumentsReloadAndEditedOnesAsk)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"doc.pdf"_s);
    const auto document = openedFile(path, 1);
    OutsideChangeMonitor monitor(document);
    QSignalSpy asked(&monitor, &OutsideChangeMonitor::revertQuestionRaised);
    QSignalSpy reloaded(&monitor, &OutsideChangeMonitor::reloaded);

    // The document has no edits yet, so the new version is loaded without asking.
    writeFile(path, ModelFixtures::pages(2));
    monitor.fileMayHaveChanged();
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(document->pageCount(), 2);

    // The three-page version raises the question. The four-page one arrives while it is unanswered
    // and raises none.
    document->setDocumentEdited(true);
    writeFile(path, ModelFixtures::pages(3));
    monitor.fileMayHaveChanged();
    writeFile(path, ModelFixtures::pages(4));
    monitor.fileMayHaveChanged();
    EXPECT_EQ(asked.count(), 1) << "a second change while the question is up is ignored";
    // Declining keeps the two loaded pages and the edits. It also settles the four-page version
    // now on disk, so a further look at the same file stays quiet.
    monitor.answerRevert(false);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_TRUE(document->isDocumentEdited());
    monitor.fileMayHaveChanged();
    EXPECT_EQ(asked.count(), 1) << "the declined version is not asked about again";

    // A version newer than the declined one is asked about again. Accepting loads it, clears the
    // edited mark and counts as the second reload.
    writeFile(path, ModelFixtures::pages(5));
    monitor.fileMayHaveChanged();
    EXPECT_EQ(asked.count(), 2);
    monitor.answerRevert(true);
    EXPECT_EQ(document->pageCount(), 5);
    EXPECT_FALSE(document->isDocumentEdited());

    // Saving changes the file on disk too, yet both counts must stay at 2 when the monitor looks.
    document->setDocumentEdited(true);
    ASSERT_TRUE(document->writeSafelyToURL(path, SaveOperation::save, {}));
    monitor.fileMayHaveChanged();
    EXPECT_EQ(asked.count(), 2);
    EXPECT_EQ(reloaded.count(), 2);
}

// Renamed in its folder or moved to another one, the file is followed; deleted, it is not.
TEST(OutsideChange, AMovedFileIsFollowed)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"doc.pdf"_s);
    const auto document = openedFile(path, 1);
    OutsideChangeMonitor monitor(document);
    QSignalSpy moved(&monitor, &OutsideChangeMonitor::moved);
    // The folder must exist before the loop, as a rename does not create it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"other"_s));
    for (const QString &newPath : {folder.filePath(u"renamed.pdf"_s), folder.filePath(u"other/moved.pdf"_s)}) {
        // Renaming from `watchedPath` ties the rounds together: the second move starts where the
        // monitor followed the first. Had it not followed, the rename would find no file there.
        ASSERT_TRUE(QFile::rename(monitor.watchedPath(), newPath));
        monitor.fileMayHaveChanged();
        EXPECT_EQ(document->fileURL(), newPath);
        EXPECT_EQ(document->pdfDocument()->fileURL(), newPath);
        EXPECT_EQ(monitor.watchedPath(), newPath);
    }
    EXPECT_EQ(moved.count(), 2);
    // With the file gone and nothing to follow, no signal is sent and the document keeps the last
    // path it had.
    ASSERT_TRUE(QFile::remove(monitor.watchedPath()));
    monitor.fileMayHaveChanged();
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(document->fileURL(), folder.filePath(u"other/moved.pdf"_s));
}

// Another program changes the file while an autosave of ours writes a backup copy: the change is
// looked at once the autosave ends.
TEST(OutsideChange, AChangeDuringABackupAutosaveIsSeenAfterIt)
{
    // Points the standard locations at test folders, apart from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"doc.pdf"_s);
    const auto document = openedFile(path, 1);
    OutsideChangeMonitor monitor(document);
    QSignalSpy asked(&monitor, &OutsideChangeMonitor::revertQuestionRaised);
    document->setDocumentEdited(true);
    AutosaveScheduler scheduler(document, [] { return false; });
    QSignalSpy finished(&scheduler, &AutosaveScheduler::finished);
    // `writing` means the write is still under way when the call returns, which the next steps
    // need in order to fall inside it.
    ASSERT_EQ(scheduler.autosave(), AutosaveScheduler::Outcome::writing);
    writeFile(path, ModelFixtures::pages(2));
    monitor.fileMayHaveChanged();
    EXPECT_EQ(asked.count(), 0) << "not while our write is under way";
    // Waiting runs the event loop, in which the autosave ends. The question must then be up
    // without the test calling `fileMayHaveChanged` again, so the look that was put off is made up
    // for.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(asked.count(), 1);
    scheduler.discardAutosavedContents();
}

// The real watcher, after the document's own atomic saves replaced the file it watched, and
// when the file is moved to another folder.
TEST(OutsideChange, TheWatcherSeesAShellRewriteAfterAnAtomicSave)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"doc.pdf"_s);
    const auto document = openedFile(path, 1);
    OutsideChangeMonitor monitor(document);
    QSignalSpy reloaded(&monitor, &OutsideChangeMonitor::reloaded);
    QSignalSpy asked(&monitor, &OutsideChangeMonitor::revertQuestionRaised);
    // Covers two kinds of own save: one that blocks, and one in the background whose end is
    // awaited through `autosaved`.
    ASSERT_TRUE(document->writeSafelyToURL(path, SaveOperation::save, {}));
    document->setDocumentEdited(true);
    bool autosaved = false;
    ASSERT_TRUE(document->writeSafelyInBackground(path, SaveOperation::autosaveInPlace, [&](bool) { autosaved = true; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return autosaved; }, 10000));
    // Late notices from the watcher need a running event loop to arrive. Without this pause the
    // zero counts below could be read too early.
    QTest::qWait(200);
    EXPECT_EQ(reloaded.count(), 0) << "our own saves are no outside change";
    EXPECT_EQ(asked.count(), 0);
    // The in-place autosave has left the document clean, so this rewrite reloads it without a
    // question.
    writeFile(path, ModelFixtures::pages(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->pageCount() == 3; }, 5000));
    EXPECT_EQ(reloaded.count(), 1);

    const QTemporaryDir otherFolder;
    const QString movedPath = otherFolder.filePath(u"moved.pdf"_s);
    ASSERT_TRUE(QFile::rename(path, movedPath));
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->fileURL() == movedPath; }, 5000));
}

} // namespace
