/*
 * Checks embedded files through their whole path: created from disk, added to a document, read
 * back, then extracted or previewed on disk. Names stored in a PDF may contain folders, parent
 * steps or control characters, so several tests check that the name is reduced to a single
 * component before anything is written. Helpers write and read plain files and build a document
 * with one embedded file. The last test covers the separate function that turns a target URL into
 * a path relative to a folder.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/RelativeFilePath.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "files/SafeFileOutput.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The QFile goes out of scope on return, which flushes and closes it, so the caller can read the
// bytes at once.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// An empty result can mean an empty file or one that could not be opened, so tests compare with
// non-empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the document alive together with its file. Members are destroyed in reverse order, so the
// file reference is released before the document's.
struct Embedded
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFFile> file;
};

// A document whose one embedded file, keyed "key", is named `fileName` and holds "data".
Embedded embeddedFileNamed(const QByteArray &fileName)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(key) 20 0 R] >> >> >>");
    // The name goes into a PDF literal string as it is, so backslashes in it are PDF escapes: a
    // backslash followed by n becomes a line feed, and a doubled one becomes a single backslash.
    pdf.set(20, "<< /Type /Filespec /UF (" + fileName + ") /EF << /F 21 0 R >> >>");
    pdf.setStream(21, "", "data");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    EXPECT_TRUE(document);
    return {document, document ? document->onlyAttachedFiles().value(0) : nullptr};
}

}

TEST(QBPDFFile, FileFromDiskCarriesItsBytesSizesChecksumAndType)
{
    QTemporaryDir folder;
    // README covers two edge cases at once: no extension, so no Subtype is written, and no bytes,
    // for which the lengths are 0 and the checksum is still present.
    struct Case { QString name; QByteArray bytes; QString subtype; };
    for (const Case &test : {Case{u"report.pdf"_qs, QByteArray("%PDF-1.4 payload"), u"application#2Fpdf"_qs},
                             Case{u"README"_qs, QByteArray(), QString()}}) {
        const auto file = QBPDFFile::fileWithURL(QUrl::fromLocalFile(writeFile(folder, test.name, test.bytes)));
        ASSERT_TRUE(file) << qPrintable(test.name);
        const auto specification = file->nodeDict();
        EXPECT_EQ(specification->nameFor(u"Type"_qs)->stringValue(), u"Filespec"_qs);
        EXPECT_EQ(specification->stringFor(u"F"_qs)->stringValue(), test.name);
        EXPECT_EQ(specification->stringFor(u"UF"_qs)->stringValue(), test.name);
        EXPECT_EQ(file->fileSpec(), test.name);
        EXPECT_EQ(file->data(), test.bytes);
        const auto stream = specification->dictionaryFor(u"EF"_qs)->streamFor(u"F"_qs);
        ASSERT_TRUE(stream);
        const auto streamDictionary = stream->dictionary();
        // DL and Size both hold the number of uncompressed bytes, so they must equal the input's
        // length whatever filter the stream may use.
        EXPECT_EQ(streamDictionary->integerFor(u"DL"_qs), test.bytes.size());
        const auto subtype = streamDictionary->nameFor(u"Subtype"_qs);
        EXPECT_EQ(subtype ? subtype->stringValue() : QString(), test.subtype);
        const auto parameters = streamDictionary->dictionaryFor(u"Params"_qs);
        ASSERT_TRUE(parameters);
        EXPECT_EQ(parameters->integerFor(u"Size"_qs), test.bytes.size());
        // CheckSum holds the raw 16 MD5 bytes, not their hexadecimal form, so stringData is
        // compared instead of stringValue.
        EXPECT_EQ(parameters->stringFor(u"CheckSum"_qs)->stringData(), QCryptographicHash::hash(test.bytes, QCryptographicHash::Md5));
        EXPECT_TRUE(parameters->stringFor(u"ModDate"_qs)->stringValue().startsWith(u"D:"_qs));
    }
    // A missing file gives null and a log message that names the path; the capture is created
    // first so that it sees the message.
    LogCapture log;
    EXPECT_FALSE(QBPDFFile::fileWithURL(QUrl::fromLocalFile(folder.filePath(u"missing"_qs))));
    EXPECT_TRUE(log.contains(u"Unable to get attributes with URL \"%1\": No such file"_qs.arg(folder.filePath(u"missing"_qs))));
    EXPECT_FALSE(QBPDFFile::mimeTypeForExtension(QString()));
    EXPECT_EQ(QBPDFFile::mimeTypeForExtension(u"pdf"_qs), u"application/pdf"_qs);
}

TEST(QBPDFFile, AddedFileIsStoredIndirectlyAndReadBack)
{
    QTemporaryDir folder;
    // The length is given explicitly because the data starts with a zero byte, at which a plain
    // literal would end. It counts the two control bytes and the seven letters of "payload".
    const auto file = QBPDFFile::fileWithURL(QUrl::fromLocalFile(writeFile(folder, u"a.bin"_qs, QByteArray("\x00\x01payload", 9))));
    PdfBuilder pdf = PdfBuilder::withPages(1);
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document && file);
    document->addFileToEmbeddedFiles(file);
    // Saving and loading again shows that the bytes survive in the written PDF and not just in the
    // objects in memory.
    const auto reread = QBPDFDocument::initWithData(document->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(reread);
    const auto files = reread->onlyAttachedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first()->fileSpec(), u"a.bin"_qs);
    EXPECT_EQ(files.first()->data(), QByteArray("\x00\x01payload", 9));
    // A direct object has number 0, so a non-zero number shows that the specification was stored
    // as an indirect object.
    EXPECT_NE(files.first()->nodeDict()->objectNumber(), 0u);
}

TEST(QBPDFFile, NamesAndBytesComeFromMacThenUFThenF)
{
    struct Case { QByteArray specification; QString name; QByteArray data; };
    // Streams 21 and 22 hold different bytes, so the result shows which one was chosen. With Mac
    // entries present, both name and data come from them; otherwise UF wins over F for the name,
    // and the data comes from F.
    for (const Case &test : {Case{"/F (f.txt) /UF (u.txt) /EF << /F 21 0 R >>", u"u.txt"_qs, "data"},
                             Case{"/F (f.txt) /UF (u.txt) /Mac (m.txt) /EF << /F 21 0 R /Mac 22 0 R >>", u"m.txt"_qs, "fork"},
                             Case{"/F (f.txt) /EF << /F 21 0 R >>", u"f.txt"_qs, "data"}}) {
        SCOPED_TRACE(test.specification.constData());
        PdfBuilder pdf = PdfBuilder::withPages(1);
        pdf.set(20, "<< /Type /Filespec " + test.specification + " >>");
        pdf.setStream(21, "", "data");
        pdf.setStream(22, "", "fork");
        const auto document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
        const auto specification = document->objectWithNumber(20, 0, true)->asDictionary();
        // An annotation's file has no key: its name is the specification's.
        const auto file = QBPDFFile::fileWithDictionary(specification, std::shared_ptr<QBPDFAnnotation>(), document);
        EXPECT_EQ(file->name(), test.name);
        EXPECT_EQ(file->fileName(), test.name);
        EXPECT_EQ(file->fileSpec(), test.name);
        EXPECT_EQ(file->data(), test.data);
        // A name-tree key keeps naming the file, so that the key is found again.
        EXPECT_EQ(QBPDFFile::fileWithDictionary(specification, u"<4>key"_qs, document)->fileSpec(), u"<4>key"_qs);
    }
}

TEST(QBPDFFile, NamesFromTheFileNeverLeaveTheFolderTheyAreWrittenTo)
{
    struct Case { QByteArray fileName; QString component; };
    // Slashes and backslashes both separate folders, and the last component remains. Line breaks
    // are removed from it. When that component is empty, a dot or a parent step, no name is left
    // and the result is empty.
    for (const Case &test : {Case{"../../escape.txt", u"escape.txt"_qs}, Case{"/etc/passwd", u"passwd"_qs},
                             Case{"a\\\\..\\\\b.txt", u"b.txt"_qs}, Case{"line\\nbreak\\r.txt", u"linebreak.txt"_qs},
                             Case{"x/..", QString()}, Case{".", QString()}, Case{"dir/", QString()}}) {
        const auto file = embeddedFileNamed(test.fileName).file;
        ASSERT_TRUE(file);
        EXPECT_EQ(file->suggestedExportName(), test.component) << test.fileName.constData();
    }
    // The name has 304 characters and must fit in 255 bytes, a common limit for one file name. The
    // cut is made before the extension, so .txt survives.
    const QString longName = QString(300, u'n') + u".txt"_qs;
    const QString shortened = qbpdf::SafeFileOutput::singleComponent(longName);
    EXPECT_LE(shortened.toUtf8().size(), 255);
    EXPECT_TRUE(shortened.endsWith(u"n.txt"_qs));
}

TEST(QBPDFFile, ExtractionCreatesOnlyNewFilesAndFollowsNoLink)
{
    QTemporaryDir root;
    // Extraction goes to a subfolder, so that a file landing one level up would show in the
    // listing of the root at the end.
    const QString folder = root.filePath(u"out"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    const Embedded embedded = embeddedFileNamed("../../escape.txt");
    const auto &file = embedded.file;
    ASSERT_TRUE(file);
    QString error;
    const auto path = file->writeIntoFolder(folder, &error);
    ASSERT_TRUE(path) << qPrintable(error);
    // The parent steps of the stored name are gone, and the returned path is directly inside the
    // folder.
    EXPECT_EQ(*path, QDir(folder).filePath(u"escape.txt"_qs));
    EXPECT_EQ(readFile(*path), QByteArray("data"));
    // A second extraction does not replace the first.
    EXPECT_FALSE(file->writeIntoFolder(folder, &error));
    EXPECT_FALSE(error.isEmpty());

    // A link planted under the name is not followed.
    const QString victim = writeFile(root, u"victim"_qs, "keep");
    const Embedded linked = embeddedFileNamed("linked.txt");
    // The link points to an existing file with known content. Writing through it would replace
    // "keep", so the refusal and the content are both checked.
    ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(u"linked.txt"_qs)));
    EXPECT_FALSE(linked.file->writeIntoFolder(folder, &error));
    EXPECT_EQ(readFile(victim), QByteArray("keep"));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), (QStringList{u"out"_qs, u"victim"_qs}));
}

TEST(QBPDFFile, PreviewLivesInAPrivateFolderAsLongAsTheFileObject)
{
    QString previewFolder;
    {
        // The inner block ends the life of the file object, so that the check after it can look
        // for the removed folder.
        const Embedded embedded = embeddedFileNamed("../../shown.txt");
        const auto &file = embedded.file;
        ASSERT_TRUE(file);
        const QUrl url = file->previewItemURL();
        ASSERT_TRUE(url.isLocalFile());
        const QFileInfo preview(url.toLocalFile());
        EXPECT_EQ(preview.fileName(), u"shown.txt"_qs);
        previewFolder = preview.absolutePath();
        EXPECT_TRUE(QFileInfo(previewFolder).fileName().startsWith(u"file"_qs));
        EXPECT_EQ(QFileInfo(previewFolder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(previewFolder).constData(), &status), 0);
        // The mask strips the file type bits from the mode. What remains must be 0700, so other
        // users can neither list nor enter the folder.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(readFile(url.toLocalFile()), QByteArray("data"));

        // Removed meanwhile: written again, the folder made afresh rather than re-created.
        ASSERT_TRUE(QDir(previewFolder).removeRecursively());
        const QUrl again = file->previewItemURL();
        EXPECT_EQ(readFile(again.toLocalFile()), QByteArray("data"));
        // As long as the preview exists, another call returns the same URL instead of writing a
        // second one.
        EXPECT_EQ(file->previewItemURL(), again);
        // Remembers the second folder. The first was deleted by hand above, so checking that one
        // after the block would prove nothing.
        previewFolder = QFileInfo(again.toLocalFile()).absolutePath();
    }
    EXPECT_FALSE(QFileInfo::exists(previewFolder));
}

TEST(RelativeFilePath, PathsFromTheDocumentFolder)
{
    struct Case { const char *target; const char *base; const char *relative; };
    // The base counts as a folder even without a trailing slash. Two steps up lead from
    // /Users/a/docs/sub to /Users/a. In /a/x and /b/x the equal second parts do not count as
    // shared, since the paths already differ before them. The folder itself gives "./", and spaces
    // are percent-encoded.
    for (const Case &test : {Case{"/Users/a/docs/other.pdf", "/Users/a/docs", "./other.pdf"},
                             Case{"/Users/a/other/x.pdf", "/Users/a/docs", "../other/x.pdf"},
                             Case{"/Users/a/f.pdf", "/Users/a/docs/sub", "../../f.pdf"},
                             Case{"/a/x/f.pdf", "/b/x", "../../a/x/f.pdf"},
                             Case{"/Users/a/docs", "/Users/a/docs", "./"},
                             Case{"/Users/a/my docs/f.pdf", "/Users/a", "./my%20docs/f.pdf"}}) {
        EXPECT_EQ(qbpdf::pathStringRelativeToFileURL(QUrl::fromLocalFile(QString::fromUtf8(test.target)),
                                                     QUrl::fromLocalFile(QString::fromUtf8(test.base))),
                  QString::fromUtf8(test.relative))
            << test.target;
    }
}
