/*
 * Checks how word-processor files are recognised by content and turned into PDF by an external
 * program. Small packages are built byte by byte to test recognition. For the conversion tests a
 * fixture narrows PATH to a temporary folder, where a shell script named soffice plays the
 * converter and logs its arguments. The tests then follow success, failure, timeout and
 * cancelling, both through blocking calls and through a job driven by the event loop, and check
 * that no folder or process is left behind.
 */
#include "PdfChecks.h"
#include "ProcessChecks.h"

#include "model/import/DocumentImport.h"
#include "model/import/FileContentType.h"
#include "model/import/OfficeConversionJob.h"
#include "model/import/OfficeDocumentConverter.h"
#include "model/import/TextDocumentPrinter.h"
#include "model/import/WordDocumentImport.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>


using namespace Qt::StringLiterals;

namespace {

// Writes the lowest byte first: 300, or 0x012C, in two bytes gives 2C 01. Bytes above the given
// count are dropped, and the count must not exceed 4, the width of the value.
void appendLittleEndian(QByteArray &data, quint32 value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        data.append(char((value >> (8 * index)) & 0xFF));
}

// A ZIP archive of stored entries, as office suites write their packages.
QByteArray zipOf(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    // Local headers and contents go straight into the archive, while the central directory grows
    // beside it and is appended last, because it records where each entry starts.
    QByteArray archive;
    QByteArray directory;
    for (const auto &[name, contents] : entries) {
        // Taken before the entry's header is appended, as the directory must point at that header.
        const quint32 offset = quint32(archive.size());
        archive.append("PK\x03\x04", 4);
        appendLittleEndian(archive, 10, 2); // version
        appendLittleEndian(archive, 0, 2);  // flags
        appendLittleEndian(archive, 0, 2);  // stored
        appendLittleEndian(archive, 0, 4);  // time and date
        appendLittleEndian(archive, 0, 4);  // CRC, unchecked here
        // Stored entries are not compressed, so the compressed and the plain size are the same.
        appendLittleEndian(archive, quint32(contents.size()), 4);
        appendLittleEndian(archive, quint32(contents.size()), 4);
        appendLittleEndian(archive, quint32(name.size()), 2);
        appendLittleEndian(archive, 0, 2);
        archive.append(name).append(contents);
        directory.append("PK\x01\x02", 4);
        appendLittleEndian(directory, 20, 2);
        appendLittleEndian(directory, 10, 2);
        directory.append(QByteArray(12, '\0')); // flags, method, time, date, CRC
        appendLittleEndian(directory, quint32(contents.size()), 4);
        appendLittleEndian(directory, quint32(contents.size()), 4);
        appendLittleEndian(directory, quint32(name.size()), 2);
        // Covers the extra and comment lengths, the disk number and both attribute fields: 2 + 2 +
        // 2 + 2 + 4 = 12 bytes.
        directory.append(QByteArray(12, '\0'));
        appendLittleEndian(directory, offset, 4);
        directory.append(name);
    }
    // Must be read before the directory is appended, since the end record needs the position where
    // it begins.
    const quint32 directoryOffset = quint32(archive.size());
    archive.append(directory);
    archive.append("PK\x05\x06", 4);
    appendLittleEndian(archive, 0, 4);
    // The count is written twice: entries on this disk and entries in total.
    appendLittleEndian(archive, quint32(entries.size()), 2);
    appendLittleEndian(archive, quint32(entries.size()), 2);
    appendLittleEndian(archive, quint32(directory.size()), 4);
    appendLittleEndian(archive, directoryOffset, 4);
    appendLittleEndian(archive, 0, 2);
    return archive;
}

const QByteArray docx = zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}});
const QByteArray odt = zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<office/>"}});
// Two blocks of 512 bytes: the signature padded with zeros, then the UTF-16 name WordDocument at
// byte 512. Cutting after the first block, as one case below does, keeps the signature and loses
// the name.
const QByteArray doc = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')
    + QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24) + QByteArray(488, '\0');

TEST(OfficeDocumentConverter, TheTypeComesFromTheContent)
{
    const struct
    {
        const char *name;
        QByteArray data;
        QString type;
    } cases[] = {
        {"docx", docx, OfficeDocumentConverter::wordOpenXMLType},
        {"odt", odt, OfficeDocumentConverter::openDocumentTextType},
        {"doc", doc, OfficeDocumentConverter::wordType},
        {"spreadsheet package", zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}), {}},
        {"other zip", zipOf({{"word/other.xml", "<x/>"}}), {}},
        {"zip cut short", docx.left(docx.size() - 30), {}},
        {"zip whose directory points past its end", docx.left(docx.size() - 6) + QByteArray("\xFF\xFF\xFF\x7F\0\0", 6), {}},
        {"OLE2 without a Word stream", doc.left(512) + QByteArray(512, '\0'), {}},
        {"XML", "<?xml version=\"1.0\"?><w:document/>", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OfficeDocumentConverter::typeOfContent(c.data), c.type) << c.name;
}

class OfficeConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the first ASSERT, because TearDown runs even when SetUp fails and would
        // otherwise put back an empty PATH.
        m_path = qgetenv("PATH");
        ASSERT_TRUE(m_folder.isValid());
        // Replaces PATH instead of extending it, so a converter installed on the machine can't be
        // found and the missing-program cases hold everywhere.
        qputenv("PATH", QFile::encodeName(m_folder.filePath(u"bin"_s)));
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(u"bin"_s));
        // What the stand-in converter hands back.
        QTextDocument text;
        text.setPlainText(u"Converted by the stand-in"_s);
        ASSERT_TRUE(TextDocumentPrinter::canLayOutText());
        writeFile(m_folder.filePath(u"converted.pdf"_s),
                  TextDocumentPrinter::makePDFData(text, TextDocumentPrinter::defaultPaperSize(), {72, 72, 72, 72}));
    }
    void TearDown() override { qputenv("PATH", m_path); }

    static void writeFile(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // A stand-in "soffice" on PATH running `body`; it logs its arguments, one a line.
    void installConverter(const QByteArray &body)
    {
        // The script inherits the narrowed PATH, so it sets its own to reach cp, sleep and
        // basename. Its log is overwritten on each run and therefore describes the latest run
        // only.
        const QString path = m_folder.filePath(u"bin/soffice"_s);
        writeFile(path, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(m_folder.filePath(u"arguments"_s))
                            + "'\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList loggedArguments() const
    {
        // No log, as when the script never ran, gives an empty list.
        QFile file(m_folder.filePath(u"arguments"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }

    // The argument after `option`.
    static QString argumentAfter(const QStringList &arguments, const QString &option)
    {
        const qsizetype at = arguments.indexOf(option);
        // An option that is absent or comes last has no value and gives an empty string.
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
    }

    QTemporaryDir m_folder;
    QByteArray m_path;
};

// The document and the PDF stay in a private folder that is gone afterwards; the converter is
// given an argument list with a fresh profile, and its PDF opens.
TEST_F(OfficeConversion, AWordDocumentBecomesTheConvertersPDF)
{
    // The loop remembers the previous argument, so it finds the value after --outdir and ends with
    // the last argument, the input file, in prev. The PDF takes the input's base name:
    // document.docx becomes document.pdf.
    installConverter("out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; done\n"
                     "name=$(basename \"$prev\"); cp '"
                     + QFile::encodeName(m_folder.filePath(u"converted.pdf"_s)) + "' \"$out/${name%.*}.pdf\"");
    // The last file has a zip suffix but docx content, and must reach the converter as a docx.
    const struct
    {
        const char *fileName;
        QByteArray data;
        QString suffix;
    } cases[] = {{"letter.docx", docx, u"docx"_s}, {"letter.odt", odt, u"odt"_s}, {"letter.doc", doc, u"doc"_s},
                 {"docx-named-zip.zip", docx, u"docx"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString path = m_folder.filePath(QString::fromLatin1(c.fileName));
        writeFile(path, c.data);
        const QString type = FileContentType::of(path);
        ASSERT_TRUE(WordDocumentImport::isWordDocumentType(type)) << qPrintable(type);
        const ImportResult result = DocumentImport::makePDFDataFromFile(path, type);
        ASSERT_TRUE(result.ok()) << qPrintable(result.errorMessage);
        ASSERT_NE(QBPDFDocument::initWithData(result.pdfData), nullptr);
        if (const auto text = pdftotextText(result.pdfData)) {
            EXPECT_TRUE(text->contains(u"Converted by the stand-in"_s));
        }

        const QStringList arguments = loggedArguments();
        // Relies on the argument order: the profile option comes first and the input file last.
        const QString input = arguments.last();
        EXPECT_TRUE(input.endsWith(u"/document."_s + c.suffix)) << qPrintable(input);
        EXPECT_FALSE(QFile::exists(input)) << "the job's folder is removed";
        EXPECT_TRUE(arguments.contains(u"--headless"_s));
        EXPECT_EQ(argumentAfter(arguments, u"--convert-to"_s), u"pdf"_s);
        EXPECT_TRUE(argumentAfter(arguments, u"--outdir"_s).startsWith(QFileInfo(input).path()));
        const QString profile = arguments.first();
        // The profile lies beside the input in the job's folder, so it is removed with it and the
        // user's own profile stays out of use.
        EXPECT_TRUE(profile.startsWith(u"-env:UserInstallation=file://"_s + QFileInfo(input).path())) << qPrintable(profile);
    }
}

// Each failure names the program, and a converter that hangs is ended with what it started.
TEST_F(OfficeConversion, AMissingFailingOrHangingConverterGivesItsMessage)
{
    const QString childPidFile = m_folder.filePath(u"child"_s);
    // An empty optional installs no script at all. The junk case writes a file under the expected
    // name, so the content has to be checked and not just its presence. The hanging script starts
    // a sleep, notes its process id and waits; its limit of 2000 ms appears in the message as 2
    // seconds.
    const struct
    {
        const char *name;
        std::optional<QByteArray> converter;
        QString message;
        int timeoutMilliseconds = 30000;
    } cases[] = {
        {"missing", std::nullopt, OfficeDocumentConverter::missingProgramMessage},
        {"fails", "exit 1", OfficeDocumentConverter::failedMessage},
        {"writes nothing", "exit 0", OfficeDocumentConverter::failedMessage},
        {"writes no PDF", "for a in \"$@\"; do [ \"$prev\" = --outdir ] && echo junk > \"$a/document.pdf\"; prev=\"$a\"; done",
         OfficeDocumentConverter::failedMessage},
        {"hangs", "sleep 30 & echo $! > '" + QFile::encodeName(childPidFile) + "'; wait",
         OfficeDocumentConverter::timedOutMessage.arg(2), 2000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the previous case's script, so each case sees just its own converter or none.
        QFile::remove(m_folder.filePath(u"bin/soffice"_s));
        if (c.converter)
            installConverter(*c.converter);
        const ImportResult result =
            OfficeDocumentConverter::makePDFData(docx, OfficeDocumentConverter::wordOpenXMLType, c.timeoutMilliseconds);
        EXPECT_EQ(result.errorMessage, c.message);
        EXPECT_TRUE(result.pdfData.isEmpty());
    }
    QFile child(childPidFile);
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    const pid_t childPid = pid_t(child.readAll().trimmed().toInt());
    // A missing or garbled number reads as 0, which would not name the child.
    ASSERT_GT(childPid, 0);
    // The signal is sent; the child takes a moment to go.
    EXPECT_TRUE(QTest::qWaitFor([childPid] { return !processIsRunning(childPid); }, 5000)) << "the converter's own child was ended too";
}

// Followed without waiting: the thread goes on handling events while the converter runs, the
// result arrives through `finished`, and a cancelled job leaves neither a process nor its folder.
TEST_F(OfficeConversion, AJobRunsWhileTheEventLoopGoesOnAndCancelLeavesNothing)
{
    const QString pids = m_folder.filePath(u"pids"_s);
    const QString folderFile = m_folder.filePath(u"folder"_s);
    // Records its folder, its own pid and its child's, then converts after a while or never.
    const auto installSlowConverter = [&](const QByteArray &seconds) {
        // The folder is written before the process ids, so once both ids can be read the folder is
        // known too. The PDF is copied only after the sleep, which a cancelled run does not reach.
        installConverter("echo \"$TMPDIR\" > '" + QFile::encodeName(folderFile) + "'\nsleep " + seconds + " & echo $$ $! > '"
                         + QFile::encodeName(pids) + "'; wait\n"
                         "for a in \"$@\"; do [ \"$prev\" = --outdir ] && cp '"
                         + QFile::encodeName(m_folder.filePath(u"converted.pdf"_s)) + "' \"$a/document.pdf\"; prev=\"$a\"; done");
    };
    const auto readFile = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "converted");
        // Without this the second round could pick up the process ids of the first.
        QFile::remove(pids);
        installSlowConverter(cancel ? "30" : "1");
        OfficeConversionJob job(docx, OfficeDocumentConverter::wordOpenXMLType, 30000);
        // Stays empty until the job reports, so it shows both whether the signal came and what it
        // carried.
        std::optional<std::pair<ImportResult, bool>> ended;
        QObject::connect(&job, &OfficeConversionJob::finished,
                         [&ended](const ImportResult &result, bool cancelled) { ended.emplace(result, cancelled); });
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        job.start();
        // The converter takes a second at least: a start that waited for it would be over.
        EXPECT_TRUE(job.isRunning()) << "start does not wait for the converter";
        EXPECT_FALSE(ended);
        // The shell makes the file before it writes the line: wait for both numbers.
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(pids).split(u' ').size() == 2; }, 10000));
        const QStringList converter = readFile(pids).split(u' ');
        ASSERT_EQ(converter.size(), 2);
        // Handles events for 300 ms, time for about 30 ticks of 10 ms, so the cancelled round can
        // also pass the check for more than 20.
        QTest::qWait(300);
        if (cancel)
            job.cancel();
        // Both endings are reported through the signal; the flag tells them apart, and only the
        // uncancelled one carries a PDF.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 20000));
        EXPECT_GT(ticks, 20) << "events were handled while the converter ran";
        EXPECT_EQ(ended->second, cancel);
        EXPECT_EQ(ended->first.pdfData.startsWith("%PDF-"), !cancel) << qPrintable(ended->first.errorMessage);
        EXPECT_FALSE(job.isRunning());
        // Checks the script's own process as well as the sleep it started; ending just the script
        // would leave the sleep running.
        for (const QString &pid : converter)
            EXPECT_TRUE(QTest::qWaitFor([pid] { return !processIsRunning(pid_t(pid.toInt())); }, 5000)) << qPrintable(pid);
        EXPECT_FALSE(QFileInfo::exists(readFile(folderFile))) << "the job's folder is removed";
    }
}

// Without the converter installed the open path says which program is missing; content that is
// no office document is not handed to it.
TEST_F(OfficeConversion, TheOpenPathNamesTheMissingProgram)
{
    // The fixture puts no script on PATH by itself, so the program is missing throughout this
    // test. The plain text still gets the unreadable-document message, which shows that the
    // content is judged before the program is looked for.
    EXPECT_EQ(DocumentImport::pdfDocumentFromWordDocument(odt).errorMessage, OfficeDocumentConverter::missingProgramMessage);
    EXPECT_EQ(WordDocumentImport::makePDFDataFromWordDocumentData("just text", OfficeDocumentConverter::wordOpenXMLType)
                  .errorMessage,
              WordDocumentImport::unreadableDocumentMessage);
}

} // namespace
