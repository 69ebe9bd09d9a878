/*
 * Exports small generated PDFs to text, rich text, PDF, pictures and office files and reads the
 * results back. Some tests drive LocalExport directly: an ExportResult provides the path,
 * exportNextPage is called page by page, and finish has to succeed before the result is read.
 * Others run the folvexdoc tool and compare its status, its output and the files it leaves. unzip,
 * pdftotext and the Tesseract language data come from the machine, so checks that need them are
 * left out where they are not installed.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/ExportChoices.h"
#include "model/export/ExportResult.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/LocalExport.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three letter pages, each saying which it is.
QByteArray textPages()
{
    // Objects 3 to 5 are the pages, 6 is their shared font and 7 to 9 are their contents. The
    // second page, for instance, is object 4, draws object 8 and reads "Folvex page 2".
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    for (int page = 0; page < 3; ++page) {
        pdf.set(quint32(3 + page), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
                                       + QByteArray::number(7 + page)
                                       + " 0 R /Resources << /Font << /F1 6 0 R >> >> >>");
        pdf.setStream(quint32(7 + page), "",
                      "BT /F1 24 Tf 72 600 Td (Folvex page " + QByteArray::number(page + 1) + ") Tj ET");
    }
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

// One page that is only a scan: a grey picture of a line of text, 300 dots per inch.
QByteArray scannedPage()
{
    // 1500 by 300 pixels on a page of 360 by 72 points, which is 5 by 1 inches, gives the 300 dots
    // per inch.
    QImage scan(1500, 300, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so it needs the white background before the text is
    // drawn.
    scan.fill(Qt::white);
    QPainter painter(&scan);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(80);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(40, 0, 1460, 300), Qt::AlignVCenter, u"Quick brown foxes"_s);
    painter.end();
    QByteArray pixels;
    // Rows are copied one at a time at their pixel width, because QImage pads its scan lines to a
    // multiple of four bytes and a PDF image of this kind has no such padding. The width of 1500
    // happens to need none, but another width could.
    for (int y = 0; y < scan.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(scan.constScanLine(y)), scan.width());
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 72] /Contents 4 0 R "
               "/Resources << /XObject << /Im1 5 0 R >> >> >>");
    // An image is drawn into a square of 1 by 1 units, so the matrix stretches it to the full 360
    // by 72 points. The page has no text operators, which leaves recognition as the one way to its
    // words.
    pdf.setStream(4, "", "q 360 0 0 72 0 0 cm /Im1 Do Q");
    pdf.setStream(5, "/Type /XObject /Subtype /Image /Width 1500 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  pixels);
    return pdf.build();
}

// A filled form: a text field with its value drawn, a ticked check box, a field without an
// appearance (readers draw its value, "Paris “π”", in Helvetica, which has no π), a combo box
// without one (the window draws its choice) and a hidden field, beside the labels of the page.
QByteArray filledForm()
{
    PdfBuilder pdf;
    // The form's default resources name both fonts, because a field without an appearance has to
    // be drawn from its /DA string, which refers to /Helv.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 8 0 R 10 0 R 12 0 R 15 0 R] "
               "/DR << /Font << /Helv 5 0 R /ZaDb 11 0 R >> >> /DA (/Helv 0 Tf 0 g) >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R 8 0 R 10 0 R 12 0 R 15 0 R] >>");
    // Each label starts at x 72 and its field at x 150 at about the same height. Text taken in
    // reading order therefore puts a value right after its label.
    pdf.setStream(4, "", "BT /F1 12 Tf 72 700 Td (Name:) Tj ET BT /F1 12 Tf 72 660 Td (Subscribe:) Tj ET "
                         "BT /F1 12 Tf 72 620 Td (City:) Tj ET BT /F1 12 Tf 72 590 Td (Country:) Tj ET "
                         "BT /F1 12 Tf 72 560 Td (End of form) Tj ET");
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada Lovelace) /F 4 /P 3 0 R "
               "/Rect [150 695 350 715] /DA (/Helv 12 Tf 0 g) /AP << /N 7 0 R >> >>");
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 5 0 R >> >>",
                  "/Tx BMC q BT /Helv 12 Tf 0 g 2 5 Td (Ada Lovelace) Tj ET Q EMC");
    // The tick is the character 4 in ZapfDingbats, which text export has to turn into U+2714 and
    // not into the digit. /AS picks the /Yes appearance, and the one for /Off is empty.
    pdf.set(8, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (subscribe) /V /Yes /AS /Yes /F 4 /P 3 0 R "
               "/Rect [150 655 165 670] /MK << /CA (4) >> /DA (/ZaDb 0 Tf 0 g) /AP << /N << /Yes 9 0 R /Off 13 0 R >> >> >>");
    pdf.setStream(9, "/Type /XObject /Subtype /Form /BBox [0 0 15 15] /Resources << /Font << /ZaDb 11 0 R >> >>",
                  "q BT /ZaDb 12 Tf 0 g 2 3 Td (4) Tj ET Q");
    // /F 2 is the hidden flag, while the visible fields carry 4, the print flag. This field has a
    // complete appearance, so the flag alone must keep its words out of the text.
    pdf.set(10, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (secret) /V (Hidden words) /F 2 /P 3 0 R "
                "/Rect [400 695 550 715] /DA (/Helv 12 Tf 0 g) /AP << /N 14 0 R >> >>");
    pdf.set(11, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    // The leading FEFF marks the value as UTF-16, which it needs for the letter π. There is no /AP
    // entry, so the value has to be drawn from /DA.
    pdf.set(12, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (city) /V <FEFF005000610072006900730020201C03C0201D> /F 4 /P 3 0 R "
                "/Rect [150 615 350 635] /DA (/Helv 12 Tf 0 g) >>");
    pdf.setStream(13, "/Type /XObject /Subtype /Form /BBox [0 0 15 15]", "");
    pdf.setStream(14, "/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /Font << /Helv 5 0 R >> >>",
                  "BT /Helv 12 Tf 2 5 Td (Hidden words) Tj ET");
    // The flag value 131072 is bit 18 of the field flags and makes this choice field a combo box.
    // It has no appearance either.
    pdf.set(15, "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (country) /Opt [(France) (Spain)] /V (France) "
                "/F 4 /P 3 0 R /Rect [150 585 350 605] /DA (/Helv 12 Tf 0 g) >>");
    return pdf.build();
}

using ModelFixtures::contentsOf;
using ModelFixtures::withoutWhiteSpace;

// An inch is 0.0254 metres. QImage stores whole dots per metre, so 200 dots per inch becomes 7874,
// and 7874 * 0.0254 = 199.9996 needs the rounding to give 200 again.
int dotsPerInch(const QImage &image)
{
    return qRound(image.dotsPerMeterX() * 0.0254);
}

} // namespace

// Each target writes its result page by page, at the resolution and depth asked.
TEST(LocalExportTest, EachTargetWritesItsResult)
{
    const auto document = ModelFixtures::opened(textPages());
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // Pairs the options of an export with a check that gets the path of the finished result, a
    // single file or a folder of pictures depending on the target.
    struct Case
    {
        LocalExport::Options options;
        std::function<void(const QString &path)> check;
    };
    // The options are the target, the resolution, the colour depth in bits and whether each page
    // gets a file of its own. The text and PDF targets name just the target and keep the defaults.
    const Case cases[] = {
        {{ExportChoices::plainText},
         [](const QString &path) {
             const QString text = QString::fromUtf8(contentsOf(path));
             EXPECT_TRUE(text.contains(u"Folvex page 1"_s) && text.contains(u"Folvex page 3"_s)) << qPrintable(text);
         }},
        {{ExportChoices::richText}, [](const QString &path) { EXPECT_TRUE(contentsOf(path).startsWith("{\\rtf")); }},
        {{ExportChoices::flattenedPDF},
         [](const QString &path) {
             const auto flat = QBPDFDocument::initWithURL(path);
             ASSERT_TRUE(flat);
             EXPECT_EQ(flat->pageCount(), 3u);
         }},
        {{ExportChoices::tiff, 200, 1, false},
         [](const QString &path) {
             QImageReader reader(path, "tiff");
             EXPECT_EQ(reader.imageCount(), 3);
             const QImage page = reader.read();
             EXPECT_EQ(dotsPerInch(page), 200);
             // 612 points are 8.5 inches, and 8.5 * 200 = 1700 pixels.
             EXPECT_EQ(page.width(), 1700);
         }},
        {{ExportChoices::jpeg, 72, 8, true},
         [](const QString &path) {
             // With separate files the result path is a folder. The page numbers are padded to
             // four digits, so sorting by name keeps the page order.
             EXPECT_EQ(QDir(path).entryList(QDir::Files),
                       (QStringList{u"Page 0001.jpg"_s, u"Page 0002.jpg"_s, u"Page 0003.jpg"_s}));
             const QImage page(QDir(path).filePath(u"Page 0002.jpg"_s));
             // At 72 dots per inch one point is one pixel, so the picture has the size of the
             // page.
             EXPECT_EQ(page.size(), QSize(612, 792));
             EXPECT_TRUE(page.isGrayscale());
         }},
        {{ExportChoices::png, 72, 32, true},
         [](const QString &path) {
             EXPECT_EQ(QDir(path).entryList(QDir::Files).size(), 3);
             EXPECT_EQ(QImage(QDir(path).filePath(u"Page 0003.png"_s)).size(), QSize(612, 792));
         }},
    };
    for (const Case &c : cases) {
        const int target = c.options.target;
        ExportResult result(ExportChoices::resultName(u"Report"_s, target, c.options.separateFiles));
        // The export writes to the path the result owns. It is declared after the result and so
        // goes first at the end of each round.
        LocalExport work(*document, renderer, c.options, result.path());
        // The flag is already up before the first page is written, and it must be down again once
        // the last export is gone.
        EXPECT_TRUE(document->autosaveActivity().performingExport) << target;
        EXPECT_EQ(work.pageCount(), 3);
        // A page that fails ends the test at once through the assertion, so the loop cannot spin
        // on a page that never succeeds.
        while (!work.atEnd())
            ASSERT_TRUE(work.exportNextPage()) << target << qPrintable(work.error().oneLine());
        ASSERT_TRUE(work.finish()) << target << qPrintable(work.error().oneLine());
        // The check has to run inside the loop body, because the result's folder is removed
        // together with the result.
        c.check(result.path());
    }
    EXPECT_FALSE(document->autosaveActivity().performingExport);
}

// A stopped export writes nothing more, and what it wrote goes with its private folder.
TEST(LocalExportTest, AStoppedExportLeavesNothing)
{
    const auto document = ModelFixtures::opened(textPages());
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // Declared outside the block so that the path can still be tested after the result has been
    // destroyed.
    QString folder;
    {
        ExportResult result(u"Report"_s);
        folder = QFileInfo(result.path()).absolutePath();
        LocalExport work(*document, renderer, {ExportChoices::png, 72, 32, true}, result.path());
        ASSERT_TRUE(work.exportNextPage());
        // One page of three is done, so finish must answer false. The folder then still holds that
        // single picture.
        EXPECT_FALSE(work.finish());
        EXPECT_EQ(QDir(result.path()).entryList(QDir::Files).size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// folvexdoc runs the same export: a line per page, the saved result, and a stop that leaves
// nothing; export-panel shows the panel's rules for stored preferences.
TEST(LocalExportTest, FolvexdocExportsAndShowsThePanel)
{
    QTemporaryDir dir;
    const QString source = ModelFixtures::writeFile(dir, u"Report.pdf"_s, textPages());
    const QString tiff = dir.filePath(u"Report.tiff"_s);
    ToolRun run = folvexdoc({u"export"_s, source, u"--to"_s, u"tiff"_s, u"--dpi"_s, u"200"_s, u"-o"_s, tiff});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The whole output is compared, so an extra line or a different order of lines would fail too.
    EXPECT_EQ(run.out, u"page 1/3\npage 2/3\npage 3/3\nsaved %1\n"_s.arg(tiff));
    EXPECT_EQ(QImageReader(tiff, "tiff").imageCount(), 3);

    const QString pages = dir.filePath(u"Pages"_s);
    run = folvexdoc({u"export"_s, source, u"--to"_s, u"jpeg"_s, u"--stop-after"_s, u"2"_s, u"-o"_s, pages});
    // A stop ends with status 1, unlike the status 2 of a refused option further down. Nothing may
    // remain under the output name, although two pages had been exported.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.endsWith(u"page 2/3\nstopped\n"_s)) << qPrintable(run.out);
    EXPECT_FALSE(QFileInfo::exists(pages));
    run = folvexdoc({u"export"_s, source, u"--to"_s, u"jpeg"_s, u"--dpi"_s, u"150"_s, u"-o"_s, pages});
    EXPECT_EQ(run.status, 2) << "not a resolution the panel offers";

    run = folvexdoc({u"export-panel"_s, u"--locale"_s, u"de"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The first word of the line is a label and is dropped, which leaves the 21 language codes. A
    // star marks a chosen one, and for the German locale that is exactly one.
    const QStringList codes = lines.first().split(u' ').mid(1);
    EXPECT_EQ(codes.size(), 21);
    EXPECT_EQ(codes.filter(u"*"_s), QStringList{u"*LANG_GER"_s});
    run = folvexdoc({u"export-panel"_s, u"--set"_s, u"exportOption=-2"_s, u"--set"_s, u"exportColorMode=2"_s});
    EXPECT_TRUE(run.out.endsWith(u"one-bit off\nseparate on\n"_s)) << qPrintable(run.out);

    // Five minutes are 5 * 60 = 300 seconds. The other way round, 100.7 loses its fraction and
    // becomes 100S: it is neither rounded to 101 nor split into minutes and seconds.
    EXPECT_EQ(folvexdoc({u"cnv-duration"_s, u"P0Y0M0DT0H5M0S"_s}).out, u"300\n"_s);
    EXPECT_EQ(folvexdoc({u"cnv-timespan"_s, u"100.7"_s}).out, u"P0Y0M0DT0H0M100S\n"_s);
    // Without a password (CNV_PASSWORD) the conversion service is not asked.
    run = folvexdoc({u"convert"_s, source, u"--job-type"_s, u"13"_s, u"-o"_s, dir.filePath(u"R.docx"_s), u"--service"_s,
                     u"https://svc.invalid/pox"_s, u"--token-url"_s, u"https://sts.invalid/wrap"_s, u"--user"_s, u"u"_s},
                    [] { ::unsetenv("CNV_PASSWORD"); });
    // Names under .invalid never resolve, and the expected message is the one for a missing
    // service, not a network error.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.startsWith(u"error 1000 Conversion failed: No conversion service"_s)) << qPrintable(run.out);
}

// The OCR helper converts the document as it is in memory: its text into a minimal DOCX or
// XLSX; an encrypted document is refused before anything is sent.
TEST(LocalExportTest, TheHelperConvertsToOfficeFiles)
{
    if (QStandardPaths::findExecutable(u"unzip"_s).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    const QString source = ModelFixtures::writeFile(dir, u"Report.pdf"_s, textPages());
    // Office files are zip archives, so each case names the archive's part that holds the text:
    // the document body for Word, the first sheet for Excel.
    const struct
    {
        const char *to;
        const char *part;
        const char *name;
    } cases[] = {{"docx", "word/document.xml", "Report.docx"}, {"xlsx", "xl/worksheets/sheet1.xml", "Report.xlsx"}};
    for (const auto &c : cases) {
        const QString out = dir.filePath(QString::fromLatin1(c.name));
        const ToolRun run = folvexdoc({u"export"_s, source, u"--to"_s, QString::fromLatin1(c.to), u"-o"_s, out});
        ASSERT_EQ(run.status, 0) << c.to << qPrintable(run.err);
        EXPECT_EQ(run.out, u"saved %1\n"_s.arg(out));
        // The -p option makes unzip print the part to standard output, so nothing has to be
        // unpacked to disk.
        const ToolRun part = runProgram(u"unzip"_s, {u"-p"_s, out, QString::fromLatin1(c.part)});
        EXPECT_EQ(part.status, 0) << c.to;
        for (const char *line : {"Folvex page 1", "Folvex page 2", "Folvex page 3"})
            EXPECT_TRUE(part.out.contains(QString::fromLatin1(line))) << c.to << qPrintable(part.out);
    }
    // Recognition needs the English language data, so this part runs just where that file exists.
    // The check asks for two of the three words.
    if (QFile::exists(u"/usr/share/tesseract-ocr/5/tessdata/eng.traineddata"_s)) {
        const QString scan = ModelFixtures::writeFile(dir, u"Scan.pdf"_s, scannedPage());
        const QString out = dir.filePath(u"Scan.docx"_s);
        ASSERT_EQ(folvexdoc({u"export"_s, scan, u"--to"_s, u"docx"_s, u"-o"_s, out}).status, 0);
        const QString text = runProgram(u"unzip"_s, {u"-p"_s, out, u"word/document.xml"_s}).out;
        EXPECT_TRUE(text.contains(u"brown foxes"_s)) << "a page without text is recognised: " << qPrintable(text);
    }
    const QString locked = ModelFixtures::writeFile(
        dir, u"Locked.pdf"_s, ModelFixtures::encrypted(textPages(), {}, u"owner"_s, 0xFFFFFFFC));
    const ToolRun refused = folvexdoc({u"export"_s, locked, u"--to"_s, u"docx"_s, u"-o"_s, dir.filePath(u"L.docx"_s)});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(u"Encrypted documents cannot be converted."_s)) << qPrintable(refused.err);
    // The refusal must come before an output file is created, so not even an empty one may be
    // left.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"L.docx"_s)));
}

// A filled form's text holds what its fields show, where they show it, as other readers read
// it: the value after its label, the tick, the value a field without a look draws, and nothing
// of a hidden field. The window's export and the office conversion take the same text.
TEST(LocalExportTest, TheTextOfAFilledFormHoldsWhatItsFieldsShow)
{
    QTemporaryDir dir;
    const QString source = ModelFixtures::writeFile(dir, u"Form.pdf"_s, filledForm());
    const QString out = dir.filePath(u"Form.txt"_s);
    const ToolRun run = folvexdoc({u"export"_s, source, u"--to"_s, u"txt"_s, u"-o"_s, out});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const QString text = QString::fromUtf8(contentsOf(out));
    // White space is removed first, since spacing and line breaks depend on the layout. The two
    // quotation marks stand side by side because Helvetica has no π to show between them, and
    // "Hidden words" does not appear at all.
    EXPECT_EQ(withoutWhiteSpace(text), u"Name:AdaLovelaceSubscribe:\u2714City:Paris\u201C\u201DCountry:FranceEndofform"_s) << qPrintable(text);
    // GTEST_SKIP leaves the test here, so the rich text and office checks below also run just
    // where pdftotext is installed.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // The final "-" sends pdftotext's result to standard output, where it is compared without
    // white space as well.
    const ToolRun theirs = runProgram(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, source, u"-"_s});
    EXPECT_EQ(withoutWhiteSpace(text), withoutWhiteSpace(theirs.out)) << qPrintable(theirs.out);

    const auto document = ModelFixtures::opened(filledForm());
    RZPDFBackgroundPageRenderer renderer(1, 0);
    ExportResult result(u"Form.rtf"_s);
    LocalExport work(*document, renderer, {ExportChoices::richText}, result.path());
    // The form has a single page, so one call completes the pages and finish can succeed.
    ASSERT_TRUE(work.exportNextPage());
    ASSERT_TRUE(work.finish());
    // The name is plain ASCII, which RTF stores as it is. Characters such as the tick are written
    // as escapes and could not be searched for this way.
    EXPECT_TRUE(contentsOf(result.path()).contains("Ada Lovelace"));

    // A plain return keeps the checks already made as a passed test, where a skip would report it
    // as skipped.
    if (QStandardPaths::findExecutable(u"unzip"_s).isEmpty())
        return;
    const QString docx = dir.filePath(u"Form.docx"_s);
    ASSERT_EQ(folvexdoc({u"export"_s, source, u"--to"_s, u"docx"_s, u"-o"_s, docx}).status, 0);
    const QString body = runProgram(u"unzip"_s, {u"-p"_s, docx, u"word/document.xml"_s}).out;
    EXPECT_TRUE(body.contains(u"Ada Lovelace"_s) && body.contains(u"Paris"_s) && body.contains(u"France"_s))
        << qPrintable(body);
}
