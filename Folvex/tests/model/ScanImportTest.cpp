/*
 * Takes scanned pictures into PDF documents at two levels. The first tests call ScanImport
 * directly on PNG files drawn here and read the result back from the document's bytes. The others
 * run folvexdoc as a separate process against SANE's test backend, whose settings the fixture
 * writes to a temporary folder and announces through an environment variable. Those tests edit
 * that configuration between runs to change what the pretend scanner sends, and judge the outcome
 * by the tool's printed lines, its exit status and the files it writes.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"
#include "services/scan/ScanImport.h"
#include "services/scan/ScannerBackend.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The bits per component of the page's first content image, as the document's bytes hold it;
// 0 without one.
quint64 firstImageBits(RZPDFDocument &document, qint64 index)
{
    // The document is serialised and opened again, so the depth reported is that of the written
    // image, not of one still held in memory. The embedded images are processed before the
    // imprints are walked.
    const auto reread = ModelFixtures::opened(document.pdfDocument()->dataRepresentationForUpdatedDocument());
    RZPDFPage &page = *reread->pageAtIndex(index);
    page.processEmbeddedImages();
    for (const auto &imprint : *page.imprints()) {
        if (const auto *proxy = dynamic_cast<const RZPDFProxyImageImprint *>(imprint.get()))
            return proxy->pdfImage()->bitspercomponent();
    }
    return 0;
}

// A white 200 x 100 picture with a darker block of 100 x 60 pixels: dark gray for the grayscale
// format, red for the others, so that a colour scan really contains colour.
QImage scanImage(QImage::Format format)
{
    QImage image(200, 100, format);
    image.fill(Qt::white);
    for (int y = 20; y < 80; ++y) {
        for (int x = 20; x < 120; ++x)
            image.setPixelColor(x, y, format == QImage::Format_Grayscale8 ? QColor(40, 40, 40) : QColor(200, 40, 40));
    }
    // 11811 dots per metre is 300 dpi (11811 x 0.0254 = 300), which makes the picture 48 x 24
    // points.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    return image;
}

class ScanImportTest : public FolderTest
{
protected:
    // Writes the PNG into the test's folder and returns its path; a second call with the same name
    // replaces the file, as the loop over the cases below does.
    QString scanFile(const QString &name, QImage::Format format) const
    {
        const QString file = path(name);
        scanImage(format).save(file, "PNG");
        return file;
    }
};

TEST_F(ScanImportTest, LineArtMakesGrayImagesOneBitAndKeepsColourOnes)
{
    struct Case
    {
        QImage::Format format;
        bool blackAndWhite;
        quint64 bits;
    };
    // Black and white affects only gray input: the gray picture drops from 8 bits to 1, while the
    // RGB one keeps 8 bits for each component even when line art is asked for.
    const Case cases[] = {
        {QImage::Format_Grayscale8, true, 1},
        {QImage::Format_Grayscale8, false, 8},
        {QImage::Format_RGB32, true, 8},
    };
    for (const Case &scan : cases) {
        QString error;
        const auto document = ScanImport::documentFromFile(scanFile(u"scan.png"_s, scan.format), scan.blackAndWhite, &error);
        ASSERT_TRUE(document) << qPrintable(error);
        const auto page = document->pageAtIndex(0);
        EXPECT_EQ(firstImageBits(*document, 0), scan.bits) << int(scan.format) << scan.blackAndWhite;
        EXPECT_EQ(page->ocrCandidateStatus(), 1);
        // The new document has no file of its own, so it is not tied to the temporary scan.
        EXPECT_TRUE(document->fileURL().isEmpty());
    }
}

TEST_F(ScanImportTest, AScanGoesAfterThePageAndItsFileOnlyOnceRead)
{
    const auto target = ModelFixtures::opened(ModelFixtures::pages(2));
    const QString scan = scanFile(u"scan.png"_s, QImage::Format_Grayscale8);
    std::shared_ptr<RZPDFDocument> scanned;
    // The result is asserted right after the call with no event loop running, so the callback has
    // to come before importScan returns.
    ScanImport::importScan(scan, true, 4, [&scanned](const std::shared_ptr<RZPDFDocument> &document, const QString &) {
        scanned = document;
    });
    ASSERT_TRUE(scanned);
    EXPECT_FALSE(QFile::exists(scan));
    // The last argument is the index of the page to insert after: 0 puts the scan at index 1 of
    // what are now three pages.
    ASSERT_TRUE(ScanImport::insertLastPage(*target, *scanned, 0));
    ASSERT_EQ(target->pageCount(), 3);
    EXPECT_EQ(target->pageAtIndex(1)->ocrCandidateStatus(), 1);
    // The source document can still be read after its page was inserted into the target.
    EXPECT_EQ(firstImageBits(*scanned, 0), 1u);

    // A file that is no picture: a message naming it, nothing made, the file kept.
    const QString broken = file(u"broken.png"_s, "not a picture");
    QString message;
    ScanImport::importScan(broken, false, 0, [&](const std::shared_ptr<RZPDFDocument> &document, const QString &error) {
        // On failure the callback still comes, with a null document and the error text.
        EXPECT_FALSE(document);
        message = error;
    });
    EXPECT_TRUE(message.contains(u"broken.png"_s)) << qPrintable(message);
    EXPECT_TRUE(QFile::exists(broken));
}

// SANE's test backend alone, through a private configuration folder.
class SaneTestBackend : public FolderTest
{
protected:
    // Skipping here keeps the test bodies from running on machines without the backend. Otherwise
    // the installed test.conf is copied line by line with the picture and the scan area replaced,
    // so settings not named here keep their installed values.
    void SetUp() override
    {
        if (!QFile::exists(u"/etc/sane.d/test.conf"_s))
            GTEST_SKIP() << "SANE's test backend is not installed";
        QFile dll(path(u"dll.conf"_s));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        // The dll backend loads only what this list names, so no real scanner can turn up in the
        // tests.
        dll.write("test\n");
        dll.close();
        // A colour test picture of 200 × 200 mm, which MRC compresses well.
        QFile installed(u"/etc/sane.d/test.conf"_s);
        QFile conf(path(u"test.conf"_s));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly) && conf.open(QIODevice::WriteOnly));
        // left(4) keeps the axis name, so a br_x line becomes "br_x 200.0" and a br_y line "br_y
        // 200.0". The split removes the line ends, so each write puts one back.
        for (const QByteArray &line : installed.readAll().split('\n')) {
            if (line.startsWith("test-picture"))
                conf.write("test-picture \"Color pattern\"\n");
            else if (line.startsWith("br_x") || line.startsWith("br_y"))
                conf.write(line.left(4) + " 200.0\n");
            else
                conf.write(line + '\n');
        }
        // Must be set before folvexdoc starts, since the child process inherits its environment
        // from this one.
        qputenv("SANE_CONFIG_DIR", path({}).toLocal8Bit());
    }
    // Keeps later tests in the same process from using a configuration folder that no longer
    // exists.
    void TearDown() override { qunsetenv("SANE_CONFIG_DIR"); }
};

TEST_F(SaneTestBackend, ListsTheTestDevicesUnderDevices)
{
    const ToolRun run = folvexdoc({u"scanners"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // test:0 is the name that the scan tests pass to --device.
    EXPECT_TRUE(run.out.contains(u"Devices test:0"_s)) << qPrintable(run.out);
}

TEST_F(SaneTestBackend, LineArtScansBecomeOneBitAndScansJoinADocument)
{
    const ToolRun lineart = folvexdoc({u"scan"_s, u"--device"_s, u"test:0"_s, u"--mode"_s, u"lineart"_s, u"--resolution"_s,
                                       u"75"_s, u"-o"_s, path(u"bw.pdf"_s)});
    ASSERT_EQ(lineart.status, 0) << qPrintable(lineart.err);
    // The last number on the image line is the depth. The multiline option lets ^ and $ match at
    // each line of the output, which also holds lines such as "pages 1".
    EXPECT_TRUE(lineart.out.contains(QRegularExpression(u"^image \\d+ \\d+ 1$"_s, QRegularExpression::MultilineOption)))
        << qPrintable(lineart.out);
    EXPECT_TRUE(lineart.out.contains(u"pages 1"_s));

    const QString into = file(u"two.pdf"_s, ModelFixtures::pages(2));
    const ToolRun color = folvexdoc({u"scan"_s, u"--device"_s, u"test:0"_s, u"--mode"_s, u"color"_s, u"--resolution"_s,
                                     u"75"_s, u"--into"_s, into, u"-o"_s, path(u"joined.pdf"_s)});
    ASSERT_EQ(color.status, 0) << qPrintable(color.err);
    // Two existing pages and one scan make three. The compressed run below expects three again
    // from the same input, so --into must not have changed that file.
    EXPECT_TRUE(color.out.contains(u"pages 3"_s)) << qPrintable(color.out);
    if (have(u"qpdf"_s))
        EXPECT_TRUE(qpdfFindsNoErrors(path(u"joined.pdf"_s)));
    // Through the OCR service's MRC the page is far smaller.
    const ToolRun compressed = folvexdoc({u"scan"_s, u"--device"_s, u"test:0"_s, u"--resolution"_s, u"75"_s, u"--mrc"_s,
                                          u"4"_s, u"--into"_s, into, u"-o"_s, path(u"mrc.pdf"_s)});
    ASSERT_EQ(compressed.status, 0) << qPrintable(compressed.err);
    EXPECT_TRUE(compressed.out.contains(u"pages 3"_s));
    // Both files add one scan at 75 dpi to the same two pages, so the comparison is between the
    // scans.
    EXPECT_LT(QFileInfo(path(u"mrc.pdf"_s)).size(), QFileInfo(path(u"joined.pdf"_s)).size());

    EXPECT_EQ(folvexdoc({u"scan"_s, u"--device"_s, u"nothing:0"_s, u"-o"_s, path(u"none.pdf"_s)}).status, 1);

    // A scanner that sends one-bit rows: still a one-bit image.
    QFile conf(path(u"test.conf"_s));
    ASSERT_TRUE(conf.open(QIODevice::ReadWrite));
    const QByteArray oneBit = conf.readAll().replace("depth 8", "depth 1");
    // Truncating also moves the write position back to the start, so the new text replaces the old
    // one without leaving a tail.
    conf.resize(0);
    conf.write(oneBit);
    conf.close();
    const ToolRun bits = folvexdoc({u"scan"_s, u"--device"_s, u"test:0"_s, u"--mode"_s, u"lineart"_s, u"--resolution"_s,
                                    u"75"_s, u"-o"_s, path(u"bits.pdf"_s)});
    ASSERT_EQ(bits.status, 0) << qPrintable(bits.err);
    EXPECT_TRUE(bits.out.contains(QRegularExpression(u"^image \\d+ \\d+ 1$"_s, QRegularExpression::MultilineOption)))
        << qPrintable(bits.out);
}

// The scanner's resolution reaches the page: 300 dpi of an 80 x 100 mm area is a page of
// 226.8 x 283.5 points, as scanned and through the compressed layers alike.
TEST_F(SaneTestBackend, AScanComesInAtTheSizeOfTheAreaScanned)
{
    if (!have(u"pdfinfo"_s))
        GTEST_SKIP() << "pdfinfo reads the page size";
    QFile conf(path(u"test.conf"_s));
    ASSERT_TRUE(conf.open(QIODevice::ReadWrite));
    // These replacements rely on the exact text written by SetUp; with any other spelling they
    // would match nothing and the area would stay 200 x 200 mm.
    const QByteArray area = conf.readAll().replace("br_x 200.0", "br_x 80.0").replace("br_y 200.0", "br_y 100.0");
    conf.resize(0);
    conf.write(area);
    conf.close();
    // Both rounds write the same output path, the second replacing the first.
    for (const QStringList &compression : {QStringList(), QStringList{u"--mrc"_s, u"4"_s}}) {
        SCOPED_TRACE(qPrintable(compression.join(u' ')));
        const QString out = path(u"area.pdf"_s);
        const ToolRun run = folvexdoc(QStringList{u"scan"_s, u"--device"_s, u"test:0"_s, u"--mode"_s, u"color"_s,
                                                  u"--resolution"_s, u"300"_s, u"-o"_s, out}
                                      + compression);
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        const auto size = QRegularExpression(u"Page size: *([0-9.]+) x ([0-9.]+) pts"_s).match(toolOutput(u"pdfinfo"_s, {out}));
        ASSERT_TRUE(size.hasMatch());
        // 80 mm at 300 dpi is about 945 pixels, and 945 / 300 x 72 = 226.8 points. A lost
        // resolution would give a page several times larger. One point of tolerance covers
        // rounding to whole pixels, each 0.24 points.
        EXPECT_NEAR(size.captured(1).toDouble(), 226.8, 1.0);
        EXPECT_NEAR(size.captured(2).toDouble(), 283.5, 1.0);
    }
}

} // namespace
