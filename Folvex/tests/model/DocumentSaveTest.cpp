/*
 * Checks saving from outside and from within. Some tests run the folvexdoc command and let qpdf
 * and the poppler tools judge the files it leaves; the others call writeSafelyToURL, dataOfType,
 * tempFile and FileWriteQueue in process, then look at the result, the DocumentAlert, the
 * document's own state and the reports a ReportRecorder gathered. Targets are named with path()
 * and made beforehand with file(). A recorder is created after the document is set up, because its
 * list of reports is compared whole.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "support/TestCorpus.h"

#include "model/document/OpenPipeline.h"
#include "model/document/FileWriteQueue.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/TiffSaveWriter.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/TiffPageImages.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = ReportRecorder::Kind;

// An unreadable or missing file gives empty bytes, just as an empty file does, so compare the
// result with expected bytes that are not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DocumentSave : public FolderTest
{
protected:
    // Looks both programs up on the PATH. A test that needs further tools, such as pdftoppm, has
    // to ask for them itself.
    static bool haveTools()
    {
        return !QStandardPaths::findExecutable(u"qpdf"_s).isEmpty() && !QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty();
    }
};

// The driver's save as outside readers see it: plain, then with each scheme and permissions.
TEST_F(DocumentSave, SavedFilesPassQpdfAndCarryTheAskedSecurity)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf or pdfinfo is not installed: the saved files are not checked by an outside reader";
    const QString source = file(u"source.pdf"_s, ModelFixtures::pages(3));
    // The number after --encryption is the command's own and not the revision qpdf prints: 2 is
    // expected to give R = 4 and 1 to give R = 2, while 6 happens to give R = 6.
    const struct
    {
        const char *name;
        QStringList options;
        // What the outside readers are given to open the output, which is the user password where
        // the row sets one.
        QString password;
        QString encryption; // in qpdf --show-encryption
        // Follows the label on pdfinfo's line. Without --allow all four permissions read yes;
        // "--allow print" keeps print and turns the other three off; "--allow none" turns off all
        // four.
        QString pdfinfoEncrypted;
    } cases[] = {
        {"plain", {}, {}, u"File is not encrypted"_s, u"no"_s},
        {"AES-128", {u"--user-password"_s, u"P"_s, u"--encryption"_s, u"2"_s}, u"P"_s, u"R = 4"_s,
         u"yes (print:yes copy:yes change:yes addNotes:yes algorithm:AES)"_s},
        {"AES-256 r6, print only", {u"--user-password"_s, u"P"_s, u"--owner-password"_s, u"O"_s, u"--encryption"_s, u"6"_s,
          u"--allow"_s, u"print"_s}, u"P"_s, u"R = 6"_s,
         u"yes (print:yes copy:no change:no addNotes:no algorithm:AES-256)"_s},
        {"RC4 40, nothing allowed", {u"--owner-password"_s, u"O"_s, u"--encryption"_s, u"1"_s, u"--allow"_s, u"none"_s},
         u""_s, u"R = 2"_s, u"yes (print:no copy:no change:no addNotes:no algorithm:RC4)"_s},
    };
    for (const auto &c : cases) {
        // Adds the row's name to each failure below, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        const QString out = path(QString::fromLatin1(c.name) + u".pdf"_s);
        const ToolRun saved = folvexdoc(QStringList{u"save"_s, source, u"-o"_s, out} << c.options);
        // Stops the test here, because without a saved file the readers' complaints would hide the
        // command's own message.
        ASSERT_EQ(saved.status, 0) << qPrintable(saved.err);
        EXPECT_TRUE(saved.out.isEmpty());
        const QString password = u"--password="_s + c.password;
        const ToolRun check = runProgram(u"qpdf"_s, {u"--check"_s, password, out});
        // qpdf exits with 2 for errors and 3 for warnings, so status 0 rules out both.
        EXPECT_EQ(check.status, 0) << qPrintable(check.out + check.err);
        EXPECT_TRUE(check.out.contains(u"No syntax or stream encoding errors"_s)) << qPrintable(check.out);
        const ToolRun encryption = runProgram(u"qpdf"_s, {u"--show-encryption"_s, password, out});
        EXPECT_TRUE(encryption.out.contains(c.encryption)) << qPrintable(encryption.out);
        const ToolRun info = runProgram(u"pdfinfo"_s, {u"-upw"_s, c.password, out});
        // The padding belongs to the match: pdfinfo lines its values up in a column. The line
        // break after the 3 keeps a count such as 30 from passing.
        EXPECT_TRUE(info.out.contains(u"Pages:           3\n"_s)) << qPrintable(info.out + info.err);
        EXPECT_TRUE(info.out.contains(u"Encrypted:       "_s + c.pdfinfoEncrypted)) << qPrintable(info.out);
    }
}

// Real files from the corpus (unencrypted, checked clean by qpdf, under 2 MB): the saved copy
// passes qpdf, has the same pages and text, and draws the same first page.
TEST_F(DocumentSave, RealFilesSaveUnchangedForOutsideReaders)
{
    SKIP_WITHOUT_CORPUS();
    if (!haveTools() || QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()
        || QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    QFile manifest(TestCorpus::filePath(u"manifest.tsv"_s));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    // The first line names the columns, so they can be found by name in whatever order the
    // manifest has them. readLine keeps the line break, which trimmed removes.
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
    int saved = 0;
    // Counts saved files and not rows, since rows passed over by the filter leave the counter
    // alone.
    while (!manifest.atEnd() && saved < 30) {
        const QStringList row = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
        // An unknown column gives index -1, and value() then answers with an empty string instead
        // of failing. For the two marks tested below that means the row is skipped, and the final
        // count shows it.
        const auto column = [&](const char *name) { return row.value(header.indexOf(QString::fromLatin1(name))); };
        // The source itself must pass qpdf, or a complaint about the copy could not be put down to
        // the save.
        if (column("encrypted") != u"n" || column("qpdf_check") != u"ok" || column("size").toLongLong() > 2'000'000)
            continue;
        const QString source = TestCorpus::filePath(column("file"));
        SCOPED_TRACE(qPrintable(column("file")));
        // The counter goes up before it is used, so the names run from saved-1.pdf and no two
        // files share a target.
        const QString out = path(u"saved-%1.pdf"_s.arg(++saved));
        const ToolRun save = folvexdoc({u"save"_s, source, u"-o"_s, out});
        ASSERT_EQ(save.status, 0) << qPrintable(save.err);
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
        // The line break ends the number: for a file of 3 pages, "Pages: 35" does not match.
        EXPECT_TRUE(runProgram(u"pdfinfo"_s, {out}).out.contains(QRegularExpression(u"Pages: +%1\n"_s.arg(column("pages")))));
        // The same tool reads both files, so its own quirks cancel out and a difference comes from
        // the save.
        EXPECT_EQ(runProgram(u"pdftotext"_s, {out, u"-"_s}).out, runProgram(u"pdftotext"_s, {source, u"-"_s}).out);
        // The drawings need not be identical: one pixel in a hundred may differ by more than the
        // tolerance. The two names keep the renders of source and copy apart.
        EXPECT_GE(shareOfPixelsWithin10Percent(firstPageRender(source, path(u"before"_s)), firstPageRender(out, path(u"after"_s))), 0.99);
    }
    // Without this check a manifest with no fitting row would pass with nothing tested.
    EXPECT_EQ(saved, 30);
}

// Goes through the ways a save is turned down: a read-only target, a write that breaks off, a
// password without the owner's rights, and arguments the command does not take. Status 1 stands
// for a save that failed and 2 for rejected arguments.
TEST_F(DocumentSave, AFailedWriteLeavesTheTargetWhole)
{
    const QString source = file(u"source.pdf"_s, ModelFixtures::pages(2));
    // Neither a PDF nor as short as the 512-byte limit used below, so a target that was cut short
    // or partly overwritten would not compare equal.
    const QByteArray old = QByteArray(8192, 'x');

    // Marked read-only: refused before anything is written.
    const QString readOnly = file(u"read-only.pdf"_s, old);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const ToolRun refused = folvexdoc({u"save"_s, source, u"-o"_s, readOnly});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(u"(NSCocoaErrorDomain -3003)"_s)) << qPrintable(refused.err);
    EXPECT_EQ(contents(readOnly), old);

    // The disk refuses the bytes part-way (a file size limit below the document's size).
    const QString full = file(u"full-disk.pdf"_s, old);
    // PDF and TIFF bytes are made in different ways, but a failed write of either must spare the
    // old file.
    for (const QString &format : {u"pdf"_s, u"tiff"_s}) {
        const ToolRun failed = folvexdoc({u"save"_s, source, u"-o"_s, full, u"--format"_s, format}, [] {
            // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error
            // instead, which the command can report before it exits with 1. An ignored signal
            // stays ignored when another program is started in the process.
            std::signal(SIGXFSZ, SIG_IGN);
            // Sets the soft and the hard limit to 512 bytes, so an ordinary process cannot raise
            // it again.
            const rlimit limit{512, 512};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(failed.status, 1) << qPrintable(format);
        EXPECT_TRUE(failed.err.contains(u"could not be saved"_s)) << qPrintable(failed.err);
        EXPECT_EQ(contents(full), old) << qPrintable(format);
    }
    // The three are source.pdf, read-only.pdf and full-disk.pdf. Hidden files are listed too,
    // since temporary files often begin with a dot. The count has to come before locked.pdf is
    // made.
    EXPECT_EQ(QDir(path({})).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file is left";

    // Opened with the user's password: the owner's restrictions stay.
    const QString locked = file(u"locked.pdf"_s, ModelFixtures::encrypted(ModelFixtures::pages(1), u"user"_s, u"owner"_s, 0xFFFFFFFC & ~quint32(4)));
    // The order matters: the user's attempt must leave no lifted.pdf, and the owner's, which makes
    // one, comes after it. The other way round, the file would already be there when the user's
    // turn is checked.
    for (const QString &password : {u"user"_s, u"owner"_s}) {
        const ToolRun lifted = folvexdoc({u"save"_s, locked, u"--password"_s, password, u"-o"_s, path(u"lifted.pdf"_s),
                                             u"--encryption"_s, u"0"_s});
        // The comparison binds before the question mark: 0 is expected for the owner and 1 for the
        // user.
        EXPECT_EQ(lifted.status, password == u"owner"_s ? 0 : 1) << qPrintable(lifted.err);
        EXPECT_EQ(QFile::exists(path(u"lifted.pdf"_s)), password == u"owner"_s);
    }

    // The TIFF saves above got as far as writing without --ppi, so it is the 96 that is turned
    // down here, as an argument and not as a failed save.
    const ToolRun tiff = folvexdoc({u"save"_s, source, u"-o"_s, path(u"t.tiff"_s), u"--format"_s, u"tiff"_s, u"--ppi"_s, u"96"_s});
    EXPECT_EQ(tiff.status, 2);
    const ToolRun unknown = folvexdoc({u"save"_s, source, u"-o"_s, path(u"u.pdf"_s), u"--allow"_s, u"everything"_s});
    EXPECT_EQ(unknown.status, 2);
}

// A write says why it failed as the system does; one that succeeds keeps the file's mode.
TEST_F(DocumentSave, WritesSayWhyTheyFailInTheSystemsWordsAndKeepTheFilesMode)
{
    // A full disk and a used-up quota share one sentence; other errors, such as EIO below, carry
    // the system's text.
    EXPECT_EQ(FileWriteQueue::writeFailure(ENOSPC), u"The disk is full."_s);
    EXPECT_EQ(FileWriteQueue::writeFailure(EDQUOT), u"The disk is full."_s);
    EXPECT_EQ(FileWriteQueue::writeFailure(EIO), u"The file could not be written: Input/output error."_s);
    // The answer is the message itself. A missing folder is an error and is not created.
    EXPECT_EQ(FileWriteQueue::writeSafely(path(u"missing/file.pdf"_s), "x"),
              u"The file could not be written: No such file or directory."_s);

    const QString kept = file(u"mode.pdf"_s, "old");
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(kept, mode));
    // An empty string means success.
    EXPECT_EQ(FileWriteQueue::writeSafely(kept, "new"), QString());
    EXPECT_EQ(contents(kept), "new");
    // Qt reports the current user's rights a second time in the bits 0x0700. The mask drops them
    // and keeps owner, group and others, so 0x6040 is compared with 0x6040.
    EXPECT_EQ(QFile::permissions(kept) & 0x7077, mode);
}

// After saveAs the document lives in the new file: its address, its engine document and its pages
// come from there, and the edited mark and the extra documents are gone.
TEST_F(DocumentSave, ASaveAdoptsWhatItWroteAndAnnouncesIt)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(2));
    document->setDocumentEdited(true);
    document->addExtraDocument(QBPDFDocument::blankDocument());
    const ReportRecorder recorder(*document);
    const QString target = path(u"saved.pdf"_s);
    DocumentAlert error;
    ASSERT_TRUE(document->writeSafelyToURL(target, SaveOperation::saveAs, {}, &error)) << qPrintable(error.oneLine());

    // The order is part of the check. With saveFinished last, back() below is the report that
    // carries the save's details.
    EXPECT_EQ(recorder.kinds(), std::vector<Kind>({Kind::pagesChanged, Kind::savedOrReverted, Kind::saveFinished}));
    const SaveReport &saved = recorder.reports().back().save;
    EXPECT_EQ(saved.url, target);
    EXPECT_EQ(saved.typeName, u"com.adobe.pdf"_s);
    EXPECT_EQ(saved.operation, SaveOperation::saveAs);
    EXPECT_TRUE(saved.result);
    EXPECT_EQ(document->fileURL(), target);
    // The engine document keeps an address of its own, which must move along with the document's.
    EXPECT_EQ(document->pdfDocument()->fileURL(), target);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(document->extraDocuments().empty());
    ASSERT_EQ(document->pageCount(), 2);
    // Compares pointers: each page must wrap the page of the engine document now in use. One still
    // wrapping a page of the former engine document would show or change something the next save
    // does not write.
    for (qint64 index = 0; index < 2; ++index)
        EXPECT_EQ(document->pageAtIndex(index)->pdfPage(), document->pdfDocument()->pageAtIndex(quint64(index)));
    // Reads the file afresh, so these checks do not lean on the state the saving document took
    // over.
    const auto reopened = QBPDFDocument::initWithData(contents(target));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->pageCount(), 2u);
    EXPECT_EQ(reopened->documentAttributes().value(u"Producer"_s).toString(), u"Folvex"_s);
}

// Three cases must leave the address and the edits alone: a copy made with saveTo, a temporary
// file for another program, and writes that are refused.
TEST_F(DocumentSave, ACopyOrARefusedWriteLeavesTheDocumentAsItWas)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const QString original = file(u"original.pdf"_s, ModelFixtures::pages(1));
    // The document was opened from bytes, so it is given an address here that the checks below can
    // find unchanged.
    document->setFileURL(original);
    document->setDocumentEdited(true);

    EXPECT_TRUE(document->writeSafelyToURL(path(u"copy.pdf"_s), SaveOperation::saveTo, {}));
    EXPECT_EQ(document->fileURL(), original);
    EXPECT_TRUE(document->isDocumentEdited());

    // A temporary copy for another program: its own private folder, the document's file name.
    const auto copy = document->tempFile();
    ASSERT_TRUE(copy);
    const QFileInfo copied(*copy);
    EXPECT_EQ(copied.fileName(), u"original.pdf"_s);
    EXPECT_EQ(QFileInfo(copied.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    // Opens the copy in a new document, which shows that the bytes are whole without touching the
    // one under test.
    EXPECT_EQ(OpenPipeline(RZPDFDocument::create()).readFromURL(*copy).opened, true);
    EXPECT_EQ(document->fileURL(), original);
    EXPECT_NE(document->pdfDocument()->fileURL(), *copy);
    QDir(copied.absolutePath()).removeRecursively();

    const QString readOnly = file(u"read-only.pdf"_s, "old");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    // Starts after the copies, so their reports are not in it. It also serves the mismatch below,
    // where exactly one report is expected because the read-only refusal added none.
    const ReportRecorder recorder(*document);
    DocumentAlert error;
    EXPECT_FALSE(document->writeSafelyToURL(readOnly, SaveOperation::saveAs, {}, &error));
    EXPECT_EQ(error.code, RZPDFDocument::kReadOnlyTargetCode);
    EXPECT_EQ(error.domain, u"NSCocoaErrorDomain"_s);
    EXPECT_TRUE(recorder.reports().empty()) << "a refused write reports nothing";
    EXPECT_EQ(document->fileURL(), original);
    EXPECT_NE(document->pdfDocument()->fileURL(), readOnly);

    // Password and verification differ: nothing made or written, the failure reported, still edited.
    SavePlan mismatch;
    mismatch.encryptionType = QBPDFEncryptionTypeAES128;
    mismatch.userPassword = u"one"_s;
    mismatch.userPasswordVerification = u"two"_s;
    const QString target = path(u"mismatch.pdf"_s);
    // Unlike the read-only target, which is refused without a report, differing passwords end in a
    // saveFinished report whose result is false.
    EXPECT_FALSE(document->writeSafelyToURL(target, SaveOperation::save, mismatch, &error));
    EXPECT_FALSE(QFile::exists(target));
    // Has to stop the test when it fails, since back() on an empty list is undefined.
    ASSERT_EQ(recorder.kinds(), std::vector<Kind>({Kind::saveFinished}));
    EXPECT_FALSE(recorder.reports().back().save.result);
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(DocumentSave, SavePlanVerifiesItsPasswords)
{
    const struct
    {
        QString password;
        // Without a value there was no second entry to compare, and the password counts as
        // verified.
        std::optional<QString> verification;
        bool verified;
        // Whether the password cannot be written in the encoding the scheme needs. This is
        // separate from the comparison: the last row is verified and still fails here.
        bool encodingFails;
    } cases[] = {
        {u""_s, u"x"_s, true, false},
        {u"abc"_s, std::nullopt, true, false},
        {u"abc"_s, u"abc"_s, true, false},
        {u"abc"_s, u"abd"_s, false, false},
        {u"caf\u00e9 \u20ac"_s, std::nullopt, true, false},
        {u"\u4e2d\u6587"_s, std::nullopt, true, true},
    };
    for (const auto &c : cases) {
        SavePlan plan;
        // The scheme decides which characters are possible. AES-128 takes the password in
        // PDFDocEncoding, which has the accented e and the euro sign but no Chinese characters.
        plan.encryptionType = QBPDFEncryptionTypeAES128;
        plan.userPassword = c.password;
        plan.userPasswordVerification = c.verification;
        EXPECT_EQ(plan.passwordVerified(), c.verified) << qPrintable(c.password);
        EXPECT_EQ(plan.encryptionVerificationFails(), c.encodingFails) << qPrintable(c.password);
    }
}

// The plan passed to the save is left at its defaults, so both the encryption and the full
// permissions come from the script's password.
TEST_F(DocumentSave, AScriptPasswordEncryptsOneSaveWithEveryPermission)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    document->setPasswordFromSaveScriptCommand(u"secret"_s);
    const QString first = path(u"first.pdf"_s);
    ASSERT_TRUE(document->writeSafelyToURL(first, SaveOperation::saveTo, {}));
    EXPECT_EQ(document->documentPassword(), u"secret"_s);
    const auto locked = QBPDFDocument::initWithData(contents(first));
    ASSERT_TRUE(locked);
    // An encrypted file can be loaded without its password but stays locked, so it is unlocked
    // before its permissions are read.
    EXPECT_TRUE(locked->isLocked());
    ASSERT_TRUE(locked->unlockWithPassword(u"secret"_s));
    EXPECT_EQ(locked->userAccessPermissions(), QBPDFDocument::kAllPermissions);
}

// Large documents report their progress, heard from the engine while it writes, never
// backwards; small ones stay quiet. The engine document keeps no handler of the save's.
TEST_F(DocumentSave, OnlyLargeDocumentsReportProgress)
{
    // The counts on either side of the limit: 30 pages are still small, 31 are large.
    for (const int pageCount : {30, 31}) {
        const auto document = ModelFixtures::opened(ModelFixtures::pages(pageCount));
        QList<quint32> reported;
        document->setSaveProgressHandler([&reported](quint32 percent) { reported.append(percent); });
        EXPECT_EQ(document->reportsSaveProgress(), pageCount == 31);
        // Makes the document's bytes without a target file, which is enough for the engine to
        // report progress.
        ASSERT_TRUE(document->dataOfType({}));
        EXPECT_FALSE(document->pdfDocument()->saveProgressHandler());
        if (pageCount == 30) {
            EXPECT_TRUE(reported.isEmpty());
            continue;
        }
        // With fewer values the check of their order would say little. Repeated values are
        // allowed, since is_sorted rejects just a drop.
        ASSERT_GT(reported.size(), 2);
        EXPECT_EQ(reported.first(), 0u);
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
        EXPECT_LE(reported.last(), 100u);
    }
}

// A TIFF is an export: the document keeps its file and its edits, and progress is reported per
// page, before each one. A page too large for the resolution is drawn at a lower one that still
// shows it at its size.
TEST_F(DocumentSave, ATiffSaveIsAnExportThatReportsEachPage)
{
    // The second page is 200 by 100 inches. At the asked 72 pixels per inch it would take 14400 by
    // 7200 pixels, more than 100 million.
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{}, {14400, 7200, ""}}).build());
    document->setDocumentEdited(true);
    const QString fileBefore = document->fileURL();
    const ReportRecorder recorder(*document);
    QList<double> fractions;
    document->pdfDocument()->setSaveProgressHandler([&fractions](double fraction) { fractions.append(fraction); });
    SavePlan plan;
    plan.format = SavePlan::Format::tiff;
    plan.tiffPixelsPerInch = 72;
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // The plan brings its own writer, and through it the renderer, as the document cannot draw
    // pages.
    plan.formatWriter = std::make_shared<TiffSaveWriter>(std::make_shared<TiffPageImages>(renderer));
    DocumentAlert error;
    ASSERT_TRUE(document->writeSafelyToURL(path(u"export.tiff"_s), SaveOperation::saveAs, plan, &error))
        << qPrintable(error.oneLine());

    EXPECT_EQ(document->fileURL(), fileBefore);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(recorder.reports().back().save.typeName, u"public.tiff"_s);
    // Page i of n is announced as i / n before it is drawn, so two pages give 0/2 and 1/2, and 1
    // is not reported.
    EXPECT_EQ(fractions, (QList<double>{0, 0.5}));
    QImageReader reader(path(u"export.tiff"_s), "tiff");
    ASSERT_EQ(reader.imageCount(), 2);
    // Leaves the ordinary first page behind; the next read gives the huge one.
    reader.jumpToNextImage();
    const QImage huge = reader.read();
    ASSERT_FALSE(huge.isNull());
    EXPECT_LT(huge.width(), 14400) << "drawn below the asked 72 pixels per inch";
    // Turns pixels back into points by way of the stored resolution: 5600 pixels at 28 per inch,
    // say, are 200 inches or 14400 points. The margin of 1 percent takes in the rounding of both
    // numbers.
    EXPECT_NEAR(huge.width() / (huge.dotsPerMeterX() * 0.0254) * 72, 14400, 144);
}

// The document draws no pages: a TIFF plan with nothing to make its bytes fails, writing nothing.
TEST_F(DocumentSave, ATiffPlanWithoutAWriterFails)
{
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{}}).build());
    SavePlan plan;
    plan.format = SavePlan::Format::tiff;
    DocumentAlert error;
    EXPECT_FALSE(document->writeSafelyToURL(path(u"export.tiff"_s), SaveOperation::saveTo, plan, &error));
    EXPECT_FALSE(QFile::exists(path(u"export.tiff"_s)));
    // The user gets the general sentence, with no mention of the absent writer.
    EXPECT_EQ(error.informativeText, u"The document could not be written."_s);
}

// A document made from an image asks for a name at its first save, and not after it.
TEST_F(DocumentSave, AnImportedDocumentAsksForANameOnce)
{
    auto document = RZPDFDocument::create();
    OpenPipeline::Converters converters;
    // Stands in for the image reader: it ignores the bytes and returns a ready page, so "image"
    // below need not be a picture.
    converters.image = [](const QByteArray &, const QString &) { return ImportedDocument{QBPDFDocument::initWithData(ModelFixtures::pages(1)), {}}; };
    ASSERT_TRUE(OpenPipeline(document, converters).readFromData("image", DocumentType::image).opened);
    EXPECT_TRUE(document->saveNeedsName());
    ASSERT_TRUE(document->writeSafelyToURL(path(u"named.pdf"_s), SaveOperation::saveAs, {}));
    EXPECT_FALSE(document->saveNeedsName());
    // The save also clears the mark that the document came from an image.
    EXPECT_FALSE(document->wasCreatedFromImage());
}

} // namespace
