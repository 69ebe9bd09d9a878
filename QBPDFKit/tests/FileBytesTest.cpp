#include "objects/SourceObject.h"
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "support/FileBytes.h"
#include "xref/HeaderBytes.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/support/QBPDFException.h>

#include <QDateTime>
#include <QFile>
#include <QRectF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kPiece = 64 * 1024;

// `size` bytes that repeat no short run, so that a byte read from the wrong place shows.
QByteArray patternedBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 4099) & 0xff);
    return bytes;
}

class FileBytesTest : public ::testing::Test
{
protected:
    QString written(const QByteArray &bytes, const QString &name = QStringLiteral("file.pdf"))
    {
        const QString path = m_directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static std::shared_ptr<QBPDFDocument> opened(const QString &path)
    {
        QString error;
        auto document = QBPDFDocument::initWithURL(path, {}, &error);
        EXPECT_TRUE(document) << error.toStdString();
        return document;
    }

    QTemporaryDir m_directory;
};

// A two-page document with an array object (21) laid across the first piece edge and streams
// (22, 24) whose data spans several pieces.
struct SpanningFile
{
    QByteArray bytes;
    QByteArray array;
    QByteArray streamData;
    // An object that nothing reads at open, far from everything that open reads.
    qint64 unreadOffset = 0;
};

SpanningFile spanningFile(qsizetype streamPieces = 5)
{
    SpanningFile file;
    PdfBuilder pdf = PdfBuilder::withPages(2);
    // Filler before object 6 puts its start a little before the first piece edge.
    QByteArray probe = pdf.build();
    pdf.set(20, "(" + QByteArray(kPiece - probe.size() - 200, 'x') + ")");
    for (int i = 0; i < 300; ++i)
        file.array += QByteArray::number(i) + " ";
    file.array = "[" + file.array.trimmed() + "]";
    pdf.set(21, file.array);
    for (int i = 0; file.streamData.size() < streamPieces * kPiece; ++i)
        file.streamData += "line " + QByteArray::number(i) + "\n";
    pdf.setStream(22, "", file.streamData);
    pdf.set(23, "<< /Unread true >>");
    pdf.setStream(24, "", file.streamData);
    pdf.setTrailer("/Root 1 0 R /Extra [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R]");
    file.bytes = pdf.build();
    file.unreadOffset = pdf.offsetOf(23);
    const qint64 arrayStart = pdf.offsetOf(21);
    EXPECT_LT(arrayStart, kPiece);
    EXPECT_GT(arrayStart + file.array.size(), kPiece);
    return file;
}

TEST_F(FileBytesTest, ObjectsAcrossPieceEdgesReadWholeWhileTheRestStaysUnread)
{
    const SpanningFile file = spanningFile();
    const auto document = opened(written(file.bytes));
    ASSERT_TRUE(document);
    const qbpdf::FileBytes *backing = qbpdf::FileBytes::backing(qbpdf::documentDetail(*document).sourceBytes());
    ASSERT_NE(backing, nullptr);
    // Open checked every object's header without keeping it, and the stream's data has not been
    // asked for.
    EXPECT_FALSE(backing->isLoaded(file.unreadOffset, 1));
    EXPECT_FALSE(backing->isLoaded(file.bytes.indexOf(file.streamData) + 2 * kPiece, 1));
    // Neither the size nor a rendering copy drawing a page reads them.
    EXPECT_EQ(document->dataSize(), file.bytes.size());
    const auto copy = document->newRenderingCopy();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->pageImage(2, 72).isNull());
    EXPECT_FALSE(backing->isLoaded(file.unreadOffset, 1));
    EXPECT_FALSE(backing->isLoaded(file.bytes.indexOf(file.streamData) + 2 * kPiece, 1));

    const auto array = document->objectWithNumber(21, 0, true);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->arrayValue().size(), 300);
    const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(document->objectWithNumber(22, 0, true));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->decodedData()->data(), file.streamData);
    // The whole bytes, asked for by writers, are the file's.
    EXPECT_EQ(*document->dataRepresentation(), file.bytes);
}

TEST_F(FileBytesTest, AClassicTableIsLetGoAfterOpenAndReadAgainWhenTheWholeFileIsAskedFor)
{
    // Twenty thousand entries: a table of several pieces.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    for (quint32 number = 10; number < 20'010; ++number)
        pdf.set(number, QByteArray::number(number));
    const QByteArray bytes = pdf.build();
    const auto document = opened(written(bytes));
    ASSERT_TRUE(document);
    const qbpdf::FileBytes *backing = qbpdf::FileBytes::backing(qbpdf::documentDetail(*document).sourceBytes());
    ASSERT_NE(backing, nullptr);
    const qsizetype table = bytes.lastIndexOf("\nxref") + 1;
    const qsizetype trailer = bytes.lastIndexOf("trailer");
    ASSERT_GT(trailer - table, 3 * kPiece);
    EXPECT_FALSE(backing->isLoaded(table + kPiece, kPiece)) << "the table's middle went back to the system";
    EXPECT_TRUE(backing->isLoaded(trailer, 7)) << "the piece of the trailer stays";

    EXPECT_EQ(document->objectWithNumber(20'009, 0, true)->longLongValue(), 20'009);
    EXPECT_EQ(*document->dataRepresentation(), bytes);
}

// A small object read alone loads the piece it lies in, not the piece after it.
TEST_F(FileBytesTest, ASmallObjectLoadsItsOwnPieceOnly)
{
    constexpr qint64 kStart = kPiece + 100;
    PdfBuilder pdf = PdfBuilder::withPages(1);
    qsizetype filler = kPiece;
    pdf.set(20, "(" + QByteArray(filler, 'x') + ")");
    pdf.set(21, "<< /Small true >>");
    pdf.set(22, "(" + QByteArray(3 * kPiece, 'y') + ")");
    pdf.setTrailer("/Root 1 0 R /Extra [20 0 R 21 0 R 22 0 R]");
    pdf.build();
    filler -= pdf.offsetOf(21) - kStart;
    pdf.set(20, "(" + QByteArray(filler, 'x') + ")");
    const QByteArray bytes = pdf.build();
    ASSERT_EQ(pdf.offsetOf(21), kStart);

    const auto document = opened(written(bytes));
    ASSERT_TRUE(document);
    const qbpdf::FileBytes *backing = qbpdf::FileBytes::backing(qbpdf::documentDetail(*document).sourceBytes());
    ASSERT_NE(backing, nullptr);
    const auto object = document->objectWithNumber(21, 0, true);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->dictionaryValue().value(QStringLiteral("Small"))->boolValue());
    EXPECT_FALSE(backing->isLoaded(2 * kPiece, 1));
}

// The walk over the page tree at open tells pages from page-tree nodes without loading the
// pieces that hold them; pages it cannot tell from a short look read as without the look.
TEST_F(FileBytesTest, OpeningFindsThePagesWithoutLoadingTheirPieces)
{
    // A thousand pages with their contents: the second piece holds nothing else, and lies
    // before the file's tail, which open reads.
    PdfBuilder pdf = PdfBuilder::withPages(1000);
    const QByteArray bytes = pdf.build();
    ASSERT_LT(pdf.offsetOf(4), kPiece);
    ASSERT_GT(pdf.offsetOf(4 + 2 * 999), 2 * kPiece);
    ASSERT_GT(bytes.size() - kPiece, 2 * kPiece);
    // Rotation removal, which reads every page of a small document, is not what is looked at.
    QString error;
    const auto document = QBPDFDocument::initWithURL(written(bytes), {{QBPDFDocumentOptionNoRemoveRotationKey, true}}, &error);
    ASSERT_TRUE(document) << error.toStdString();
    ASSERT_EQ(document->pageCount(), 1000u);
    const qbpdf::FileBytes *backing = qbpdf::FileBytes::backing(qbpdf::documentDetail(*document).sourceBytes());
    ASSERT_NE(backing, nullptr);
    EXPECT_FALSE(backing->isLoaded(kPiece, kPiece));
    EXPECT_EQ(document->pageAtIndex(400)->mediaBox(), QRectF(0, 0, 612, 792));

    struct Case
    {
        const char *name;
        QByteArray page; // the body of the second page
        quint64 pages;
    };
    const QByteArray pageEntries = "/Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 7 0 R";
    const std::vector<Case> cases = {
        {"a page longer than the look", "<< " + pageEntries + " /Filler (" + QByteArray(8 * 1024, 'z') + ") >>", 3},
        {"a damaged page", "<< " + pageEntries + " /Broken (unclosed >>", 3},
        {"a page-tree node", "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R 9 0 R] /Count 2 >>", 4},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        PdfBuilder tree = PdfBuilder::withPages(3);
        tree.set(6, test.page);
        tree.set(7, "<< /Length 0 >>\nstream\n\nendstream");
        tree.set(8, "<< /Type /Page /Parent 6 0 R /MediaBox [0 0 500 500] >>");
        tree.set(9, "<< /Type /Page /Parent 6 0 R /MediaBox [0 0 600 600] >>");
        const QByteArray bytes = tree.build();
        const auto fromBytes = QBPDFDocument::initWithData(bytes, {}, &error);
        ASSERT_TRUE(fromBytes) << error.toStdString();
        const auto fromPath = opened(written(bytes, QString::fromLatin1(test.name)));
        ASSERT_TRUE(fromPath);
        EXPECT_EQ(fromPath->pageCount(), test.pages);
        ASSERT_EQ(fromPath->pageCount(), fromBytes->pageCount());
        for (quint64 index = 0; index < fromPath->pageCount(); ++index)
            EXPECT_EQ(fromPath->pageAtIndex(index)->mediaBox(), fromBytes->pageAtIndex(index)->mediaBox()) << index;
    }
}

// Text that the content's tokens show answers whether the page shows text without setting up
// its fonts: the piece that holds the font's descriptor is not read.
TEST_F(FileBytesTest, ShowsTextFromTheTokensLeavesTheFontsUnread)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(3, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor 30 0 R >>");
    // The descriptor lies alone between fillers: away from what open reads, the file's start and
    // its tail.
    pdf.set(20, "(" + QByteArray(3 * kPiece, 'x') + ")");
    pdf.set(30, "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /Ascent 905 /Descent -212 >>");
    pdf.set(31, "(" + QByteArray(2 * kPiece, 'y') + ")");
    pdf.setTrailer("/Root 1 0 R /Extra [20 0 R 31 0 R]");
    const auto document = opened(written(pdf.build()));
    ASSERT_TRUE(document);
    const qbpdf::FileBytes *backing = qbpdf::FileBytes::backing(qbpdf::documentDetail(*document).sourceBytes());
    ASSERT_NE(backing, nullptr);
    ASSERT_FALSE(backing->isLoaded(pdf.offsetOf(30), 1));
    EXPECT_TRUE(document->pageAtIndex(0)->showsText());
    EXPECT_FALSE(backing->isLoaded(pdf.offsetOf(30), 1));
}

TEST_F(FileBytesTest, AFileChangedAfterOpenReportsItInsteadOfReadingOtherBytes)
{
    struct Change
    {
        const char *name;
        QByteArray original;
        QByteArray bytes;
    };
    const QByteArray file = spanningFile().bytes;
    // Read whole, this one is read in parts on several threads.
    const QByteArray large = spanningFile(12).bytes;
    ASSERT_GT(large.size(), 1024 * 1024);
    for (const Change &change : {Change{"shortened", file, file.first(file.size() / 2)},
                                 Change{"rewritten", file, QByteArray(file).replace("line 1", "LINE 1")},
                                 Change{"large shortened", large, large.first(large.size() - 100)}}) {
        SCOPED_TRACE(change.name);
        const QString path = written(change.original, QString::fromLatin1(change.name) + QStringLiteral(".pdf"));
        const auto document = opened(path);
        ASSERT_TRUE(document);
        written(change.bytes, QString::fromLatin1(change.name) + QStringLiteral(".pdf"));
        QFile changed(path);
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        changed.close();

        LogCapture log;
        EXPECT_FALSE(document->objectWithNumber(22, 0, true));
        EXPECT_TRUE(log.contains(QStringLiteral("Unable to resolve object 22 0: The file changed since it was opened"))) << log.lines().join('\n').toStdString();
        try {
            document->dataRepresentation();
            ADD_FAILURE() << "the whole bytes were handed out";
        } catch (const qbpdf::FolvexParseFailure &failure) {
            EXPECT_EQ(failure.reason(), QStringLiteral("The file changed since it was opened"));
        }
    }
}

TEST_F(FileBytesTest, OpeningFromAPathReadsAsOpeningTheBytes)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    PdfBuilder table = PdfBuilder::withPages(3);
    // A table longer than the first window read at its offset.
    for (int i = 0; i < 4000; ++i)
        table.add("<< /Filler " + QByteArray::number(i) + " >>");
    PdfBuilder stream = PdfBuilder::withPages(3);
    stream.setXrefForm(PdfBuilder::XrefForm::Stream);
    stream.setCompressed(20, "<< /Kept true >>");
    PdfBuilder hybrid = PdfBuilder::withPages(2);
    hybrid.setXrefForm(PdfBuilder::XrefForm::Hybrid);
    hybrid.setCompressed(20, "<< /Kept true >>");
    PdfBuilder updated = PdfBuilder::withPages(2);
    updated.startUpdate();
    updated.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    const QByteArray plain = PdfBuilder::withPages(2).build();
    // Bytes inserted after the header move every object away from its listed offset.
    const QByteArray shifted = QByteArray(plain).insert(plain.indexOf('\n') + 1, QByteArray(37, ' ') + "\n");
    for (const Case &test : {Case{"table", table.build()}, Case{"stream", stream.build()}, Case{"hybrid", hybrid.build()},
                             Case{"update", updated.build()}, Case{"wrong offsets", shifted},
                             Case{"junk before header", PdfBuilder::withJunkBeforeHeader(plain)}}) {
        SCOPED_TRACE(test.name);
        QString error;
        const auto fromBytes = QBPDFDocument::initWithData(test.bytes, {}, &error);
        ASSERT_TRUE(fromBytes) << error.toStdString();
        const auto fromPath = opened(written(test.bytes, QString::fromLatin1(test.name)));
        ASSERT_TRUE(fromPath);
        EXPECT_EQ(fromPath->repairTry(), test.bytes == shifted);
        EXPECT_EQ(fromPath->pageCount(), fromBytes->pageCount());
        EXPECT_EQ(fromPath->objectCount(), fromBytes->objectCount());
        EXPECT_EQ(qbpdf::documentDetail(*fromPath).openAttempt(), qbpdf::documentDetail(*fromBytes).openAttempt());
        for (quint32 number = 1; number <= std::min<quint32>(fromBytes->objectCount(), 30); ++number) {
            const auto expected = fromBytes->objectWithNumber(number, 0, true);
            const auto actual = fromPath->objectWithNumber(number, 0, true);
            ASSERT_EQ(bool(actual), bool(expected)) << number;
            if (expected) {
                EXPECT_EQ(actual->objectType(), expected->objectType()) << number;
            }
        }
    }
}

} // namespace

TEST_F(FileBytesTest, AnUnreadObjectIsCopiedAsItsOwnText)
{
    // Writers copy an object never parsed as its text; open has not read that part of the file.
    const SpanningFile file = spanningFile();
    const auto document = opened(written(file.bytes));
    ASSERT_TRUE(document);
    const auto source = qbpdf::SourceObject::ofUnparsedEntry(qbpdf::documentDetail(*document).loadedReferenceWithNumber(23, 0), nullptr);
    ASSERT_TRUE(source);
    QByteArray written;
    source->appendIndirectObject(written, 23, 0, "\n");
    EXPECT_EQ(written, "23 0 obj\n<< /Unread true >>\nendobj\n");
}

// A large file read whole goes in parts on several threads: every byte lands where it belongs,
// around ranges read before, and a file shortened since it was opened still fails the read.
TEST_F(FileBytesTest, ALargeFileReadWholeInPartsHoldsEveryByteInPlace)
{
    const QByteArray bytes = patternedBytes(20 * 1024 * 1024 + 12345);
    const QString path = written(bytes, QStringLiteral("large.bin"));
    const auto file = qbpdf::FileBytes::open(path, nullptr);
    ASSERT_TRUE(file);
    qbpdf::FileBytes::load(file, 5 * kPiece + 17, 3);
    qbpdf::FileBytes::load(file, bytes.size() - 10, 10);
    qbpdf::FileBytes::loadAll(file);
    EXPECT_TRUE(*file == bytes);

    const auto shortened = qbpdf::FileBytes::open(path, nullptr);
    ASSERT_TRUE(shortened);
    written(bytes.first(bytes.size() - 1), QStringLiteral("large.bin"));
    EXPECT_THROW(qbpdf::FileBytes::loadAll(shortened), qbpdf::FolvexParseFailure);
}

// Header scans read many small ranges and look at the file once, after their last visit: a file
// changed between two reads still fails the scan.
TEST_F(FileBytesTest, AHeaderScanOverAFileChangedWhileItReadsFails)
{
    const QByteArray bytes(4 * qbpdf::HeaderBytes::kChunkSize, 'x');
    const QString path = written(bytes, QStringLiteral("scanned.bin"));
    const auto file = qbpdf::FileBytes::open(path, nullptr);
    ASSERT_TRUE(file);
    const std::vector<qsizetype> offsets{0, 2 * qbpdf::HeaderBytes::kChunkSize, 3 * qbpdf::HeaderBytes::kChunkSize};
    qbpdf::HeaderBytes unchanged(file);
    int visits = 0;
    unchanged.visitEach(offsets, 16, [&](size_t, QByteArrayView near) { visits += near == QByteArray(16, 'x'); });
    EXPECT_EQ(visits, 3);

    qbpdf::HeaderBytes headers(file);
    EXPECT_THROW(headers.visitEach(offsets, 16,
                                   [&](size_t i, QByteArrayView) {
                                       if (i == 0)
                                           written(bytes.first(bytes.size() - 1), QStringLiteral("scanned.bin"));
                                   }),
                 qbpdf::FolvexParseFailure);
}

// A file's bytes are compared with bytes in memory without loading them: the same bytes (a part
// loaded, the rest not), one byte apart in the last part, another length, and a file changed
// since it was opened.
TEST_F(FileBytesTest, BytesAreComparedWithAFileWithoutLoadingIt)
{
    const QByteArray bytes = patternedBytes(3 * 1024 * 1024 + 321);
    const QString path = written(bytes, QStringLiteral("same.bin"));
    const auto file = qbpdf::FileBytes::open(path, nullptr);
    ASSERT_TRUE(file);
    qbpdf::FileBytes::load(file, 2 * kPiece, 10);
    QByteArray lastApart = bytes;
    lastApart[lastApart.size() - 1] = char(lastApart.back() ^ 1);
    EXPECT_TRUE(qbpdf::FileBytes::holdSame(file, QByteArray(bytes)));
    EXPECT_FALSE(qbpdf::FileBytes::holdSame(file, lastApart));
    EXPECT_FALSE(qbpdf::FileBytes::holdSame(file, bytes.first(bytes.size() - 1)));
    EXPECT_FALSE(qbpdf::FileBytes::backing(file)->isLoaded(0, kPiece)) << "the comparison loaded the file";
    EXPECT_TRUE(qbpdf::FileBytes::holdSame(file, *file)) << "the very buffer";

    written(lastApart, QStringLiteral("same.bin"));
    QFile changed(path);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    changed.close();
    EXPECT_FALSE(qbpdf::FileBytes::holdSame(file, lastApart));
}
