#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/document/QBPDFDocDataRebuild.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFFileReadAhead.h>
#include <QBPDFKit/document/QBPDFRewriteForStoring.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/signatures/SignedUpdate.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "support/FileBytes.h"
#include "xref/XrefView.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include "writer/DocumentSave.h"
#include "writer/QBPDFFileDataWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <future>
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {


// Three pages, each with a note, in the given cross-reference form, without a line end after
// the last "%%EOF".
QByteArray notesFile(PdfBuilder::XrefForm form)
{
    PdfBuilder pdf = PdfBuilder::withPages(3);
    for (quint32 page = 0; page < 3; ++page) {
        const quint32 number = 20 + page;
        pdf.set(number, "<< /Type /Annot /Subtype /Text /Rect [ 10 10 30 30 ] /Contents (note) >>");
        const QByteArray pageEntries = "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Resources << /Font << /F1 3 0 R >> >> /Contents "
                                       + QByteArray::number(5 + 2 * page) + " 0 R /Annots [ " + QByteArray::number(number) + " 0 R ] >>";
        pdf.set(4 + 2 * page, pageEntries);
    }
    pdf.setXrefForm(form);
    QByteArray bytes = pdf.build();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

// The subsection lines ("first count") of the last classic table of `bytes`.
QList<std::pair<int, int>> lastSubsections(const QByteArray &bytes)
{
    const QByteArray table = bytes.mid(bytes.lastIndexOf("\nxref\n") + 6);
    QList<std::pair<int, int>> subsections;
    static const QRegularExpression line(u"^(\\d+) (\\d+)$"_s, QRegularExpression::MultilineOption);
    const QString text = QString::fromLatin1(table.left(table.indexOf("trailer")));
    for (auto match = line.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        subsections.append({found.captured(1).toInt(), found.captured(2).toInt()});
    }
    return subsections;
}

void setNote(const std::shared_ptr<QBPDFDocument> &document, int page, const QString &text)
{
    document->pages().at(page)->annotationImprints().first()->setContents(text);
}

// A sink that stops the save as if the process were killed after `limit` bytes.
class FailingSink : public QBPDFFileDataWriter
{
public:
    FailingSink(const QString &path, quint64 limit) : QBPDFFileDataWriter(QUrl::fromLocalFile(path)), m_limit(limit) {}
    void appendData(QByteArrayView data) override
    {
        if (length() + quint64(data.size()) > m_limit)
            throw std::runtime_error("interrupted");
        QBPDFFileDataWriter::appendData(data);
    }

private:
    quint64 m_limit;
};

}

TEST(IncrementalUpdate, AppendsTheChangedObjectsInOneSubsectionPerRun)
{
    for (const auto form : {PdfBuilder::XrefForm::Table, PdfBuilder::XrefForm::Stream}) {
        SCOPED_TRACE(int(form));
        const QByteArray original = notesFile(form);
        const auto document = QBPDFDocument::initWithData(original);
        ASSERT_TRUE(document);
        const qint64 previous = qint64(document->startxref());
        setNote(document, 0, u"first"_s);
        setNote(document, 2, u"third"_s);
        QString error;
        const QByteArray saved = document->dataRepresentationForIncrementalUpdate(original, &error);
        ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
        ASSERT_TRUE(saved.startsWith(original));
        const QByteArray update = saved.mid(original.size());
        EXPECT_TRUE(update.startsWith("\n1 0 obj") || update.startsWith("\n2"));
        EXPECT_TRUE(update.contains("/Prev " + QByteArray::number(previous) + ' ')
                    || update.contains("/Prev " + QByteArray::number(previous) + '>'));
        // Notes 20 and 22 changed, note 21 not: two runs, and the old objects stay listed.
        EXPECT_TRUE(update.contains("(first)"));
        EXPECT_FALSE(update.contains("21 0 obj"));
        for (const auto &[first, count] : lastSubsections(saved))
            EXPECT_NE(first, 0) << "no subsection marks the old objects free";
        EXPECT_GE(lastSubsections(saved).size(), 2);
        const auto reopened = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(qbpdf::documentDetail(*reopened).openAttempt(), 1);
        EXPECT_EQ(reopened->pages().at(2)->annotationImprints().first()->contents(), u"third"_s);
        EXPECT_EQ(reopened->pages().at(1)->annotationImprints().first()->contents(), u"note"_s);
        if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
            EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        }
    }
}

// The document takes in the update it appended without reading the file again: objects the
// update leaves alone keep their parse, those it wrote are read from it, and a second update
// goes after the first at the right offsets.
TEST(IncrementalUpdate, TheDocumentTakesInItsUpdateWithoutReadingTheFileAgain)
{
    for (const auto form : {PdfBuilder::XrefForm::Table, PdfBuilder::XrefForm::Stream}) {
        SCOPED_TRACE(int(form));
        QTemporaryDir dir;
        const QString first = dir.filePath(u"first.pdf"_s), second = dir.filePath(u"second.pdf"_s);
        const QByteArray original = notesFile(form);
        const auto document = QBPDFDocument::initWithData(original);
        ASSERT_TRUE(document);
        QList<std::shared_ptr<QBPDFObjectDictionary>> pages;
        for (const auto &page : document->pages())
            pages.append(page->pageDictionary());
        const auto note = document->pages().at(1)->annotationImprints().first()->annotDict();
        setNote(document, 1, u"changed"_s);
        QString error;
        ASSERT_TRUE(document->writeIncrementalUpdateToURL(first, original, &error)) << error.toStdString();
        qbpdf::FileBytes::loadAll(document->dataRepresentation());
        EXPECT_EQ(*document->dataRepresentation(), fileContents(first));
        for (qsizetype k = 0; k < pages.size(); ++k)
            EXPECT_EQ(document->pages().at(k)->pageDictionary(), pages.at(k)) << "page " << k << " read again";
        EXPECT_EQ(document->objectWithNumber(21, 0, true), note);
        EXPECT_TRUE(qbpdf::SignedUpdate::holdsAFile(*document));

        setNote(document, 2, u"again"_s);
        const QByteArray firstBytes = fileContents(first);
        ASSERT_TRUE(document->writeIncrementalUpdateToURL(second, firstBytes, &error)) << error.toStdString();
        const QByteArray saved = fileContents(second);
        ASSERT_TRUE(saved.startsWith(firstBytes));
        const auto reopened = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(qbpdf::documentDetail(*reopened).openAttempt(), 1);
        QStringList notes;
        for (const auto &page : reopened->pages())
            notes.append(page->annotationImprints().first()->contents());
        EXPECT_EQ(notes, (QStringList{u"note"_s, u"changed"_s, u"again"_s}));
        if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
            EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        }
    }
}

// `bytes` with an update appended by hand: object 30 new, object 21 defined as `note`, its
// table entry placed `shift` bytes past the object's header.
QByteArray withHandWrittenUpdate(const QByteArray &bytes, const QByteArray &note, int shift)
{
    const qsizetype keyword = bytes.lastIndexOf("startxref");
    const QByteArray prev = bytes.mid(keyword + 9).trimmed().split('\n').first().trimmed();
    QByteArray update = bytes + "\n";
    const auto entry = [&update](qsizetype offset) { return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n"; };
    const qsizetype added = update.size();
    update += "30 0 obj\n<< /Added true >>\nendobj\n";
    const qsizetype changed = update.size();
    update += "21 0 obj\n" + note + "\nendobj\n";
    const qsizetype table = update.size();
    update += "xref\n21 1\n" + entry(changed + shift) + "30 1\n" + entry(added) + "trailer\n<< /Size 31 /Root 1 0 R /Prev " + prev
              + " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return update;
}

// An update the document cannot take in leaves it reading what it read before: its bytes, its
// cross-reference entries and its objects, parsed or not.
TEST(IncrementalUpdate, AnUpdateRefusedLeavesTheDocumentAsItWas)
{
    const struct
    {
        const char *name;
        QByteArray note;
        int shift;
        bool taken;
    } cases[] = {
        {"a parsed dictionary stays one", "<< /Type /Annot /Subtype /Text /Rect [ 0 0 9 9 ] /Contents (new) >>", 0, true},
        {"a parsed dictionary becomes an array", "[ 1 2 ]", 0, false},
        {"an entry points past the end", "<< /Contents (new) >>", 100000, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QByteArray original = notesFile(PdfBuilder::XrefForm::Table);
        const auto document = QBPDFDocument::initWithData(original);
        ASSERT_TRUE(document);
        const QBPDFObjectPtr note = document->objectWithNumber(21, 0, true);
        ASSERT_TRUE(note);
        const quint64 startxref = document->startxref();
        const auto fresh = std::make_shared<const QByteArray>(withHandWrittenUpdate(original, row.note, row.shift));
        auto &detail = qbpdf::documentDetail(*document);
        EXPECT_EQ(detail.adoptAppendedUpdate(fresh, false), row.taken);
        EXPECT_EQ(document->objectWithNumber(21, 0, true), note);
        if (row.taken) {
            EXPECT_EQ(document->dataRepresentation(), fresh);
            EXPECT_EQ(note->dictionaryValue().value(u"Contents"_s)->stringValue(), u"new"_s);
            EXPECT_TRUE(document->objectWithNumber(30, 0, true));
            continue;
        }
        EXPECT_EQ(*document->dataRepresentation(), original);
        EXPECT_EQ(document->startxref(), startxref);
        EXPECT_FALSE(detail.crossReferenceView().entry(30, 0));
        EXPECT_FALSE(document->objectWithNumber(30, 0, true));
        EXPECT_EQ(note->dictionaryValue().value(u"Contents"_s)->stringValue(), u"note"_s);
        EXPECT_EQ(document->pages().at(1)->annotationImprints().first()->contents(), u"note"_s);
    }
}

TEST(IncrementalUpdate, RefusesFilesItCannotExtend)
{
    const QByteArray original = notesFile(PdfBuilder::XrefForm::Table);
    const auto repaired = QBPDFDocument::initWithData(PdfBuilder::withoutXrefTable(original));
    ASSERT_TRUE(repaired);
    ASSERT_NE(qbpdf::documentDetail(*repaired).openAttempt(), 1);
    const auto document = QBPDFDocument::initWithData(original);
    const QByteArray other = PdfBuilder::withPages(1).build();
    for (const auto &[candidate, bytes] : {std::pair{repaired, original}, std::pair{document, QByteArray("not a pdf")}}) {
        QString error;
        EXPECT_TRUE(candidate->dataRepresentationForIncrementalUpdate(bytes, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(IncrementalUpdate, EncryptsTheUpdateWithTheFileKeyUnderEachObjectsOwnNumber)
{
    struct Case
    {
        const char *name;
        QString userPassword;
        QStringList options; // of qpdf --encrypt
        PdfBuilder::XrefForm form = PdfBuilder::XrefForm::Table;
    };
    const Case cases[] = {
        {"RC4 128", u""_s, {u"128"_s, u"--use-aes=n"_s}},
        {"AES 128", u""_s, {u"128"_s, u"--use-aes=y"_s}},
        {"AES 256", u""_s, {u"256"_s}},
        {"AES 256, a user password", u"u"_s, {u"256"_s}},
        {"RC4 128, a user password", u"u"_s, {u"128"_s, u"--use-aes=n"_s}},
        {"AES 128, a cross-reference stream", u""_s, {u"128"_s, u"--use-aes=y"_s}, PdfBuilder::XrefForm::Stream},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments{u"--allow-weak-crypto"_s, u"--encrypt"_s, c.userPassword, u"o"_s};
        arguments << c.options << u"--"_s << u"{in}"_s << u"{out}"_s;
        const auto encrypted = runTool(u"qpdf"_s, arguments, notesFile(c.form));
        if (!encrypted)
            GTEST_SKIP() << "qpdf is not installed";
        ASSERT_EQ(encrypted->exitCode, 0) << encrypted->output.constData();
        const QByteArray original = encrypted->outputFile;
        const auto document = QBPDFDocument::initWithData(original);
        ASSERT_TRUE(document);
        if (!c.userPassword.isEmpty()) {
            ASSERT_TRUE(document->unlockWithPassword(c.userPassword));
        }
        setNote(document, 0, u"first"_s);
        QString error;
        const QByteArray saved = document->dataRepresentationForIncrementalUpdate(original, &error);
        ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
        EXPECT_TRUE(saved.startsWith(original));
        EXPECT_FALSE(saved.mid(original.size()).contains("(first)")) << "the update is encrypted";

        const QString password = u"--password="_s + c.userPassword;
        const auto check = runTool(u"qpdf"_s, {password, u"--check"_s, u"{in}"_s}, saved);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        const auto decrypted = runTool(u"qpdf"_s, {password, u"--decrypt"_s, u"{in}"_s, u"{out}"_s}, saved);
        ASSERT_TRUE(decrypted);
        EXPECT_EQ(decrypted->exitCode, 0) << decrypted->output.constData();
        EXPECT_TRUE(decrypted->outputFile.contains("/Contents (first)"));
        EXPECT_TRUE(decrypted->outputFile.contains("/Contents (note)")) << "unchanged notes read as before";
    }
}

TEST(IncrementalUpdate, NewObjectsTakeNoNumberOfAnObjectStream)
{
    // The notes file with a three-item outline kept in an object stream, which, with the
    // cross-reference stream, takes the highest numbers of the file.
    PdfBuilder pdf = PdfBuilder::withPages(3);
    for (quint32 page = 0; page < 3; ++page) {
        const QByteArray number = QByteArray::number(20 + page);
        pdf.set(20 + page, "<< /Type /Annot /Subtype /Text /Rect [ 10 10 30 30 ] /Contents (note) >>");
        pdf.set(4 + 2 * page, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents " + QByteArray::number(5 + 2 * page)
                                  + " 0 R /Annots [ " + number + " 0 R ] >>");
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 30 0 R >>");
    pdf.setCompressed(30, "<< /Type /Outlines /First 31 0 R /Last 33 0 R /Count 3 >>");
    pdf.setCompressed(31, "<< /Title (one) /Parent 30 0 R /Next 32 0 R /Dest [ 4 0 R /Fit ] >>");
    pdf.setCompressed(32, "<< /Title (two) /Parent 30 0 R /Prev 31 0 R /Next 33 0 R /Dest [ 6 0 R /Fit ] >>");
    pdf.setCompressed(33, "<< /Title (three) /Parent 30 0 R /Prev 32 0 R /Dest [ 8 0 R /Fit ] >>");
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    const QByteArray plain = pdf.build();
    // AES-256 is read through a decrypted copy, which holds no object stream.
    const auto encrypted = runTool(u"qpdf"_s, {u"--encrypt"_s, u""_s, u"o"_s, u"256"_s, u"--"_s, u"{in}"_s, u"{out}"_s}, plain);
    if (!encrypted)
        GTEST_SKIP() << "qpdf is not installed";
    ASSERT_EQ(encrypted->exitCode, 0) << encrypted->output.constData();
    ASSERT_TRUE(encrypted->outputFile.contains("/ObjStm"));
    for (const QByteArray &original : {plain, encrypted->outputFile}) {
        SCOPED_TRACE(original.contains("/Encrypt") ? "AES-256" : "plain");
        const auto document = QBPDFDocument::initWithData(original);
        ASSERT_TRUE(document);
        setNote(document, 1, u"changed"_s);
        QString error;
        const QByteArray saved = document->dataRepresentationForIncrementalUpdate(original, &error);
        ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
        const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        const auto reopened = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(reopened);
        QStringList titles;
        for (const auto &item : reopened->outlineRoot()->children())
            titles.append(item->title());
        EXPECT_EQ(titles, (QStringList{u"one"_s, u"two"_s, u"three"_s}));
        EXPECT_EQ(reopened->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);
    }
}

TEST(IncrementalUpdate, RefusesAnUpdateThatWouldChangeTheFileEncryption)
{
    const QByteArray plain = notesFile(PdfBuilder::XrefForm::Table);
    const auto encrypted = runTool(u"qpdf"_s, {u"--encrypt"_s, u""_s, u"o"_s, u"256"_s, u"--"_s, u"{in}"_s, u"{out}"_s}, plain);
    if (!encrypted)
        GTEST_SKIP() << "qpdf is not installed";
    const auto newPassword = QBPDFDocument::initWithData(encrypted->outputFile);
    ASSERT_TRUE(newPassword);
    newPassword->setUserPassword(u"new"_s, u"o"_s, QBPDFDocument::kAllPermissions, QBPDFEncryptionTypeKeep, true);
    const auto madeEncrypted = QBPDFDocument::initWithData(plain);
    madeEncrypted->setUserPassword(u"new"_s, u"o"_s, QBPDFDocument::kAllPermissions, QBPDFEncryptionTypeAES128, true);
    for (const auto &[document, original] :
         {std::pair{newPassword, encrypted->outputFile}, std::pair{madeEncrypted, plain}}) {
        QString error;
        EXPECT_TRUE(document->dataRepresentationForIncrementalUpdate(original, &error).isEmpty());
        EXPECT_TRUE(error.contains(u"encryption"_s)) << error.toStdString();
    }
}

TEST(DocumentSave, SavesToAFileOnlyWhenEveryStepSucceeds)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"saved.pdf"_s);
    writeFile(target, "the user's file");
    const QByteArray original = notesFile(PdfBuilder::XrefForm::Table);

    // Interrupted half-way: the target stays, no temporary file is left.
    {
        const auto document = QBPDFDocument::initWithData(original);
        FailingSink sink(target, 500);
        qbpdf::DocumentSave save(document);
        EXPECT_THROW(save.writeFullRewrite(sink), std::runtime_error);
    }
    EXPECT_EQ(fileContents(target), "the user's file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"saved.pdf"_s});

    // A folder that does not exist: reported, nothing written.
    const auto document = QBPDFDocument::initWithData(original);
    QString error;
    EXPECT_FALSE(document->writeToURL(dir.filePath(u"missing/saved.pdf"_s), &error));
    EXPECT_FALSE(error.isEmpty());

    // A relative link in another folder: its file is replaced, the link stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"links"_s));
    const QString link = dir.filePath(u"links/link.pdf"_s);
    ASSERT_TRUE(QFile::link(u"../saved.pdf"_s, link));
    ASSERT_TRUE(document->writeToURL(link, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(fileContents(target).startsWith("%PDF-"));
    const auto reopened = QBPDFDocument::initWithData(fileContents(target));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->pageCount(), 3u);
    EXPECT_EQ(document->pageCount(), 3u) << "the document reads what it saved";
}

TEST(DocumentSave, KillingTheDriverDuringASaveLeavesTheTarget)
{
    // A file large enough that the save is still writing when it is killed.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray noise;
    for (int i = 0; i < 100000; ++i)
        noise += "0 0 m 1 1 l S\n";
    for (quint32 number = 100; number < 140; ++number)
        pdf.setStream(number, "", noise);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents [ 5 0 R 100 0 R 101 0 R 102 0 R 103 0 R "
               "104 0 R 105 0 R 106 0 R 107 0 R 108 0 R 109 0 R 110 0 R 111 0 R 112 0 R 113 0 R 114 0 R 115 0 R 116 0 R "
               "117 0 R 118 0 R 119 0 R 120 0 R 121 0 R 122 0 R 123 0 R 124 0 R 125 0 R 126 0 R 127 0 R 128 0 R 129 0 R "
               "130 0 R 131 0 R 132 0 R 133 0 R 134 0 R 135 0 R 136 0 R 137 0 R 138 0 R 139 0 R ] >>");
    QTemporaryDir dir;
    const QString input = dir.filePath(u"in.pdf"_s);
    const QString target = dir.filePath(u"out.pdf"_s);
    writeFile(input, pdf.build());
    writeFile(target, "the user's file");

    // The save writes into a file without a name until it is complete (or a temporary one):
    // killed at any moment, the target is the user's file or the whole new one, never a part.
    int killed = 0;
    for (const int delay : {10, 40, 80, 120, 160, 200}) {
        writeFile(target, "the user's file");
        QProcess driver;
        driver.start(QStringLiteral(QBPDFTOOL_PATH), {u"save"_s, input, target});
        ASSERT_TRUE(driver.waitForStarted());
        const bool finished = driver.waitForFinished(delay);
        if (!finished) {
            driver.kill();
            driver.waitForFinished();
        }
        const QByteArray saved = fileContents(target);
        // Killed after the new file was put in place (while the driver read it back) is a save.
        const bool whole = saved.startsWith("%PDF-") && saved.endsWith("%%EOF\n");
        EXPECT_TRUE(saved == "the user's file" || whole) << "killed after " << delay << " ms";
        if (!finished && !whole)
            ++killed;
        // The only other file a kill may leave is the whole new file under the name the platform
        // gives it on its way into place (killed between that link and the rename).
        for (const QString &left : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (left == u"in.pdf"_s || left == u"out.pdf"_s)
                continue;
            const QByteArray leftover = fileContents(dir.filePath(left));
            EXPECT_TRUE(leftover.startsWith("%PDF-") && leftover.endsWith("%%EOF\n"))
                << "killed after " << delay << " ms left " << qPrintable(left);
            QFile::remove(dir.filePath(left));
        }
    }
    if (killed == 0)
        GTEST_SKIP() << "every save ended before it could be interrupted";
}

TEST(DocumentSave, TheDocumentReadsTheFileItSavedAndSavesItAgainAlike)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"first.pdf"_s);
    const QString second = dir.filePath(u"second.pdf"_s);
    const auto document = QBPDFDocument::initWithData(notesFile(PdfBuilder::XrefForm::Stream));
    setNote(document, 1, u"changed"_s);
    QString error;
    ASSERT_TRUE(document->writeToURL(first, &error)) << error.toStdString();

    // Its bytes are the saved file's, and what it reads from them is what it wrote.
    qbpdf::FileBytes::loadAll(document->dataRepresentation());
    EXPECT_EQ(*document->dataRepresentation(), fileContents(first));
    EXPECT_EQ(document->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);
    ASSERT_TRUE(document->writeToURL(second, &error)) << error.toStdString();
    // The second identifier is made anew at every save.
    static const QRegularExpression secondID(u"(/ID \\[ <[0-9A-F]+> )<[0-9A-F]+>"_s);
    EXPECT_EQ(QString::fromLatin1(fileContents(second)).replace(secondID, u"\\1"_s),
              QString::fromLatin1(fileContents(first)).replace(secondID, u"\\1"_s));
}

// Changes left for readers go out as they stand in a full rewrite, which rebuilds nothing first
// (the old, the rebuilt and the saved bytes would be held at once); a save rebuilds first the
// changes whose rebuild it needs. Either way the saved file has the change.
TEST(DocumentSave, AFullRewriteWritesChangesLeftForReadersWithoutRebuildingFirst)
{
    for (const bool forReaders : {true, false}) {
        SCOPED_TRACE(forReaders ? "for readers" : "for a save too");
        QTemporaryDir dir;
        const QString saved = dir.filePath(u"saved.pdf"_s);
        const auto document = QBPDFDocument::initWithData(notesFile(PdfBuilder::XrefForm::Stream));
        const int rewrites = document->wholeFileRewrites();
        setNote(document, 1, u"changed"_s);
        if (forReaders)
            document->updateDocDataForReadersLater();
        else
            document->updateDocDataLater();
        QString error;
        ASSERT_TRUE(document->writeToURL(saved, &error)) << error.toStdString();
        EXPECT_EQ(document->wholeFileRewrites(), rewrites + (forReaders ? 1 : 2));
        const auto reread = QBPDFDocument::initWithData(fileContents(saved));
        EXPECT_EQ(reread->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);
        EXPECT_EQ(document->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);
    }
}

// A rebuild made ahead and joined on another thread gives the bytes a rebuild made at once gives,
// and a reader that can wait leaves the rebuild to it; after a change the reader rebuilds at once,
// with every change, and the rebuild on its way is refused.
TEST(DocumentSave, ARebuildMadeAheadIsTakenOnlyWhenNothingChangedSince)
{
    const auto ahead = QBPDFDocument::initWithData(notesFile(PdfBuilder::XrefForm::Stream));
    const auto atOnce = QBPDFDocument::initWithData(notesFile(PdfBuilder::XrefForm::Stream));
    const int &rewrites = qbpdf::documentDetail(*ahead).m_wholeFileRewrites;
    const int before = rewrites;
    EXPECT_FALSE(QBPDFRebuildDocDataAhead(*ahead)) << "nothing to rebuild";
    for (const auto &document : {ahead, atOnce}) {
        setNote(document, 1, u"changed"_s);
        document->updateDocDataForReadersLater();
    }
    std::optional<QBPDFDocDataRebuild> rebuild = QBPDFRebuildDocDataAhead(*ahead);
    ASSERT_TRUE(rebuild);
    QBPDFUpdateDocDataUnlessRebuildingAhead(*ahead);
    EXPECT_EQ(rewrites, before) << "left to the rebuild on its way";
    const QBPDFSharedBytes joined = std::async(std::launch::async, rebuild->join).get();
    ASSERT_TRUE(joined);
    EXPECT_EQ(*joined, *atOnce->dataRepresentation());
    EXPECT_TRUE(QBPDFAdoptRebuiltDocData(*ahead, *rebuild, joined));
    EXPECT_EQ(rewrites, before + 1);
    EXPECT_EQ(ahead->dataRepresentation(), joined);
    EXPECT_EQ(ahead->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);

    setNote(ahead, 1, u"again"_s);
    ahead->updateDocDataForReadersLater();
    rebuild = QBPDFRebuildDocDataAhead(*ahead);
    ASSERT_TRUE(rebuild);
    setNote(ahead, 2, u"meanwhile"_s);
    ahead->updateDocDataForReadersLater();
    QBPDFUpdateDocDataUnlessRebuildingAhead(*ahead);
    EXPECT_EQ(rewrites, before + 2) << "the rebuild on its way lacks the last change";
    EXPECT_FALSE(QBPDFAdoptRebuiltDocData(*ahead, *rebuild, rebuild->join()));
    EXPECT_EQ(rewrites, before + 2);
    const auto reread = QBPDFDocument::initWithData(*ahead->dataRepresentation());
    EXPECT_EQ(reread->pages().at(1)->annotationImprints().first()->contents(), u"again"_s);
    EXPECT_EQ(reread->pages().at(2)->annotationImprints().first()->contents(), u"meanwhile"_s);
}

// An update goes only after bytes that are a file's own: as opened or as last saved, never a
// rebuild made for unsaved changes (one still owed counts).
TEST(DocumentSave, BytesAreAFilesOwnWhenOpenedOrSaved)
{
    const auto document = QBPDFDocument::initWithData(notesFile(PdfBuilder::XrefForm::Stream));
    EXPECT_TRUE(qbpdf::SignedUpdate::holdsAFile(*document));
    document->updateDocData();
    EXPECT_FALSE(qbpdf::SignedUpdate::holdsAFile(*document)) << "rebuilt";
    ASSERT_FALSE(document->dataRepresentationForUpdatedDocument().isEmpty());
    EXPECT_TRUE(qbpdf::SignedUpdate::holdsAFile(*document)) << "saved";
    document->updateDocDataLater();
    EXPECT_FALSE(qbpdf::SignedUpdate::holdsAFile(*document)) << "a rebuild owed";
    const QByteArray stored = document->dataRepresentationForStoring();
    EXPECT_TRUE(document->adoptStoredRewrite(stored));
    EXPECT_TRUE(qbpdf::SignedUpdate::holdsAFile(*document)) << "stored and read";
}

// A rewrite the caller stores first: the document reads on from its old bytes until the caller
// has the rewrite on disk, and reads it then only when no object changed meanwhile and no later
// save replaced it.
TEST(DocumentSave, ARewriteForStoringIsReadOnlyWhenNothingChangedSince)
{
    const auto document = QBPDFDocument::initWithData(notesFile(PdfBuilder::XrefForm::Stream));
    setNote(document, 1, u"changed"_s);
    const QByteArray original = *document->dataRepresentation();
    const int rewrites = document->wholeFileRewrites();

    const QByteArray stored = document->dataRepresentationForStoring();
    ASSERT_TRUE(stored.startsWith("%PDF-"));
    EXPECT_EQ(*document->dataRepresentation(), original);
    EXPECT_EQ(document->wholeFileRewrites(), rewrites);
    EXPECT_EQ(document->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);
    EXPECT_TRUE(document->adoptStoredRewrite(stored));
    EXPECT_EQ(*document->dataRepresentation(), stored);
    EXPECT_EQ(document->wholeFileRewrites(), rewrites + 1);
    EXPECT_EQ(document->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);
    EXPECT_FALSE(document->adoptStoredRewrite(stored)) << "read once";

    // An object changed after the bytes were made: they are not read, and the change stays.
    const auto beforeBytes = QBPDFRewriteForStoring(*document);
    QVariantMap attributes = document->documentAttributes();
    attributes.insert(u"Title"_s, u"later"_s);
    document->setDocumentAttributes(attributes);
    const QByteArray before = beforeBytes();
    EXPECT_FALSE(before.contains("later")) << "joined as made, whatever changed since";
    EXPECT_FALSE(document->adoptStoredRewrite(before));
    EXPECT_EQ(*document->dataRepresentation(), stored);
    EXPECT_EQ(document->documentAttributes().value(u"Title"_s).toString(), u"later"_s);
    const auto reopened = QBPDFDocument::initWithData(document->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->documentAttributes().value(u"Title"_s).toString(), u"later"_s);
    EXPECT_EQ(reopened->pages().at(1)->annotationImprints().first()->contents(), u"changed"_s);

    // A save after the bytes were made has the last word.
    const QByteArray replaced = document->dataRepresentationForStoring();
    document->dataRepresentationForUpdatedDocument();
    EXPECT_FALSE(document->adoptStoredRewrite(replaced));
}

// The bytes for storing, joined on another thread while the document changes on this one, are
// those of the same save made at once, and those joined again.
TEST(DocumentSave, ARewriteForStoringJoinsTheSameBytesOnAnyThread)
{
    const QByteArray file = notesFile(PdfBuilder::XrefForm::Table);
    const auto stored = QBPDFDocument::initWithData(file);
    const auto direct = QBPDFDocument::initWithData(file);
    for (const auto &document : {stored, direct})
        setNote(document, 0, u"changed"_s);

    const auto join = QBPDFRewriteForStoring(*stored);
    ASSERT_TRUE(join);
    std::future<QByteArray> joined = std::async(std::launch::async, join);
    setNote(stored, 0, u"later"_s);
    const QByteArray bytes = joined.get();
    static const QRegularExpression secondID(u"(/ID \\[ <[0-9A-F]+> )<[0-9A-F]+>"_s);
    EXPECT_EQ(QString::fromLatin1(bytes).replace(secondID, u"\\1"_s),
              QString::fromLatin1(direct->dataRepresentationForUpdatedDocument()).replace(secondID, u"\\1"_s));
    EXPECT_EQ(join(), bytes);
}

// The work a rewrite can have done ahead runs on another thread while the document is edited on
// this one; the rewrite after it is the one made without it.
TEST(DocumentSave, WorkDoneAheadLeavesTheRewriteAsItWouldBe)
{
    const QByteArray file = notesFile(PdfBuilder::XrefForm::Table);
    const auto ahead = QBPDFDocument::initWithData(file);
    const auto direct = QBPDFDocument::initWithData(file);
    const auto work = QBPDFFileReadAhead(*ahead);
    ASSERT_TRUE(work);
    std::future<void> done = std::async(std::launch::async, work);
    for (const auto &document : {ahead, direct})
        setNote(document, 2, u"changed"_s);
    done.get();
    static const QRegularExpression secondID(u"(/ID \\[ <[0-9A-F]+> )<[0-9A-F]+>"_s);
    const QString written = QString::fromLatin1(ahead->dataRepresentationForStoring()).replace(secondID, u"\\1"_s);
    EXPECT_TRUE(written.contains(u"(changed)"_s));
    EXPECT_EQ(written, QString::fromLatin1(direct->dataRepresentationForStoring()).replace(secondID, u"\\1"_s));
}

// A save reports after each page it writes, on the saving thread, to the document's handler and
// to the notification's observers alike; a document without a handler saves as well.
TEST(DocumentSave, ProgressReachesTheHandlerAfterEachPage)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(4).build());
    ASSERT_TRUE(document);
    QList<double> handled;
    QList<double> posted;
    document->setSaveProgressHandler([&handled](double fraction) { handled.append(fraction); });
    const auto observer = qbpdf::NotificationCenter::defaultCenter().addObserver(
        QBPDFDocumentSaveProgressNotification, document.get(), [&posted](const qbpdf::Notification &note) {
            posted.append(note.userInfo.value(u"QBPDFDocumentSavePercentage"_s).toDouble());
        });
    EXPECT_FALSE(document->dataRepresentationForUpdatedDocument().isEmpty());
    qbpdf::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(handled, (QList<double>{0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(posted, handled);

    document->setSaveProgressHandler(nullptr);
    EXPECT_FALSE(document->saveProgressHandler());
    EXPECT_FALSE(document->dataRepresentationForUpdatedDocument().isEmpty());
    EXPECT_EQ(handled.size(), 4);
}

TEST(DocumentRewrite, ALargeRewriteIsReadFromATemporaryFileAndASmallOneStaysInMemory)
{
    for (const qsizetype payload : {qsizetype(1024), qsizetype(9 * 1024 * 1024)}) {
        PdfBuilder pdf = PdfBuilder::withPages(1);
        QByteArray data(payload, Qt::Uninitialized);
        for (qsizetype index = 0; index < payload; ++index)
            data[index] = char((index * 7919) >> 3);
        pdf.set(30, "<< /Length " + QByteArray::number(payload) + " >>\nstream\n" + data + "\nendstream");
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        document->pages().first()->pageDictionary()->setObject(u"Rotate"_s, QBPDFMakeDirectInteger(90));
        const QByteArray expected = document->changedDocData();
        document->updateDocDataWithResetPageContent(false);
        const QBPDFSharedBytes bytes = document->dataRepresentation();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(qbpdf::FileBytes::backing(bytes) != nullptr, payload > 8 * 1024 * 1024);
        qbpdf::FileBytes::loadAll(bytes);
        EXPECT_EQ(*bytes, expected);
        EXPECT_EQ(document->pages().first()->rotationAngle(), 90);
    }
}
