#include "objects/ParseWindow.h"
#include "document/QBPDFDocumentDetail.h"
#include "support/FileBytes.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kPiece = 64 * 1024;

QByteArray longStreamData(const QByteArray &opening)
{
    QByteArray data = opening;
    for (int i = 0; data.size() < 5 * kPiece; ++i)
        data += "line " + QByteArray::number(i) + "\n";
    return data;
}

QByteArray streamBody(const QByteArray &length, const QByteArray &data)
{
    return "<< /Length " + length + " >>\nstream\n" + data + "\nendstream";
}

// The path of a file in `directory` holding `bytes`; empty when it cannot be written.
QString writtenFile(const QTemporaryDir &directory, const QString &name, const QByteArray &bytes)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Streams longer than the bytes first read for them, their data past those bytes not read
// when the object is parsed: read from a path they read as from the bytes themselves.
TEST(WindowedObjectParse, StreamsLongerThanTheFirstWindowReadAsFromTheBytes)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        QByteArray data;
    };
    // A document embedded in a stream holds the keyword that ends its own stream.
    const QByteArray embedded = longStreamData("%PDF-1.4\n1 0 obj\n<< /Length 2 >>\nstream\nxx\nendstream\nendobj\n");
    const QByteArray plain = longStreamData("");
    const QByteArray length = QByteArray::number(plain.size());
    const std::vector<Case> cases = {
        {"keyword inside the data", streamBody(QByteArray::number(embedded.size()), embedded), embedded},
        {"length too short", streamBody("10", plain), plain},
        {"indirect length after the stream", streamBody("30 0 R", plain), plain},
    };
    QTemporaryDir directory;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        PdfBuilder pdf = PdfBuilder::withPages(1);
        pdf.set(22, test.body);
        pdf.set(30, length);
        // Keeps the stream's end away from the file's tail, which open reads.
        pdf.set(31, "(" + QByteArray(4 * kPiece, 'f') + ")");
        pdf.setTrailer("/Root 1 0 R /Extra [22 0 R]");
        const QByteArray bytes = pdf.build();
        const QString path = writtenFile(directory, QString::fromLatin1(test.name), bytes);
        ASSERT_FALSE(path.isEmpty());

        QString error;
        const auto fromPath = QBPDFDocument::initWithURL(path, {}, &error);
        ASSERT_TRUE(fromPath) << error.toStdString();
        const auto fromBytes = QBPDFDocument::initWithData(bytes, {}, &error);
        ASSERT_TRUE(fromBytes) << error.toStdString();
        const auto *backing = qbpdf::FileBytes::backing(qbpdf::documentDetail(*fromPath).sourceBytes());
        ASSERT_TRUE(backing);
        ASSERT_FALSE(backing->isLoaded(pdf.offsetOf(22) + kPiece, pdf.offsetOf(30) - pdf.offsetOf(22)));

        const auto read = std::dynamic_pointer_cast<QBPDFObjectStream>(fromPath->objectWithNumber(22, 0, true));
        const auto expected = std::dynamic_pointer_cast<QBPDFObjectStream>(fromBytes->objectWithNumber(22, 0, true));
        ASSERT_TRUE(read && expected);
        EXPECT_EQ(read->decodedData()->data(), expected->decodedData()->data());
        EXPECT_EQ(read->decodedData()->data(), test.data);
    }
}

// Object streams longer than the bytes first read for them, decoded on several threads: every
// object reads as from the bytes.
TEST(WindowedObjectParse, LongObjectStreamsDecodedOnSeveralThreadsReadAsFromTheBytes)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    const QByteArray filler(1000, 'a');
    constexpr int kStreams = 6;
    constexpr quint32 kPerStream = 100;
    for (int revision = 0; revision < kStreams; ++revision) {
        if (revision > 0)
            pdf.startUpdate();
        for (quint32 i = 0; i < kPerStream; ++i)
            pdf.setCompressed(20 + quint32(revision) * kPerStream + i, "<< /Filler (" + filler + QByteArray::number(i) + ") >>");
    }
    const QByteArray bytes = pdf.build();
    QTemporaryDir directory;
    const QString path = writtenFile(directory, QStringLiteral("streams.pdf"), bytes);
    ASSERT_FALSE(path.isEmpty());

    QString error;
    const auto fromPath = QBPDFDocument::initWithURL(path, {}, &error);
    ASSERT_TRUE(fromPath) << error.toStdString();
    // Counting the entries reads every object stream, on several threads.
    EXPECT_EQ(fromPath->objectEntryCount(), QBPDFDocument::initWithData(bytes, {}, &error)->objectEntryCount());
    for (quint32 number = 20; number < 20 + kStreams * kPerStream; number += 37) {
        const auto object = fromPath->objectWithNumber(number, 0, true);
        ASSERT_TRUE(object) << number;
        EXPECT_EQ(object->dictionaryValue().value(QStringLiteral("Filler"))->stringValue().toLatin1(),
                  filler + QByteArray::number((number - 20) % kPerStream)) << number;
    }
}

// What a parse may read of a file read on demand ends where the bytes loaded for it end.
TEST(WindowedObjectParse, ParsesSeeTheFileOnlyAsFarAsItIsLoaded)
{
    QTemporaryDir directory;
    const QString path = writtenFile(directory, QStringLiteral("bytes.bin"), QByteArray(8 * kPiece, 'x'));
    ASSERT_FALSE(path.isEmpty());
    const auto bytes = qbpdf::FileBytes::open(path, nullptr);
    ASSERT_TRUE(bytes);
    qbpdf::FileBytes *backing = qbpdf::FileBytes::backing(bytes);
    backing->loadRange(kPiece + 10, 100);
    backing->loadRange(5 * kPiece, kPiece);
    const QByteArray other(100, 'y');

    EXPECT_EQ(qbpdf::ParseWindow::bytes(*bytes, kPiece + 10).size(), 8 * kPiece);
    {
        const qbpdf::ParseWindow window(*backing, *bytes, kPiece + 10, kPiece + 110);
        EXPECT_EQ(qbpdf::ParseWindow::bytes(*bytes, kPiece + 10).size(), kPiece + 110);
        EXPECT_EQ(qbpdf::ParseWindow::bytes(*bytes, 5 * kPiece + 3).size(), 6 * kPiece);
        EXPECT_EQ(qbpdf::ParseWindow::bytes(*bytes, 3 * kPiece).size(), 3 * kPiece);
        EXPECT_EQ(qbpdf::ParseWindow::bytes(other, 0).size(), other.size());
        {
            const qbpdf::ParseWindow inner(*backing, *bytes, 5 * kPiece, 6 * kPiece);
            EXPECT_EQ(qbpdf::ParseWindow::bytes(*bytes, 5 * kPiece).size(), 6 * kPiece);
        }
        EXPECT_EQ(qbpdf::ParseWindow::bytes(*bytes, kPiece + 10).size(), kPiece + 110);
    }
    EXPECT_EQ(qbpdf::ParseWindow::bytes(*bytes, kPiece + 10).size(), 8 * kPiece);
}

} // namespace
