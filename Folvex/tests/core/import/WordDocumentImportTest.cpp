/*
 * Runs HTML, Markdown, plain text and RTF through the import and checks the PDF that comes out, as
 * well as the detection of types and the messages for unreadable input. A typical test writes a
 * file into the fixture's temporary folder, asks FileContentType for its type, passes both to
 * DocumentImport and measures the resulting pages. Page sizes often come from the engine, so those
 * checks run on any machine, while text and colours need command-line tools. Where such a tool
 * gives no answer, the check is left out or the test is skipped.
 */
#include "PdfChecks.h"

#include "model/import/DocumentImport.h"
#include "model/import/FileContentType.h"
#include "model/import/ImageImport.h"
#include "model/import/TextDocumentPrinter.h"
#include "model/import/WordDocumentImport.h"
#include "model/richtext/RZRichTextCodec.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class WordDocumentImportTest : public ::testing::Test
{
protected:
    // Writes the contents and returns the full path. The file is closed when the method returns,
    // so the bytes are on disk before a caller uses the path; an existing file of that name is
    // replaced.
    QString writeFile(const QString &name, const QByteArray &contents)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // Created anew for each test and deleted with its files afterwards, so tests can't see each
    // other's documents.
    QTemporaryDir m_folder;
};

// Half a point of tolerance absorbs the rounding of page sizes on their way through the PDF.
void expectPageSize(const QSizeF &actual, const QSizeF &expected)
{
    EXPECT_NEAR(actual.width(), expected.width(), 0.5);
    EXPECT_NEAR(actual.height(), expected.height(), 0.5);
}

TEST_F(WordDocumentImportTest, TextFormatsAreLaidOutOnTheDefaultPaper)
{
    struct Case { const char *name; QString fileName; QByteArray contents; QStringList words; };
    // The lone byte E9 is not valid UTF-8, so that text can only come out right when read as
    // Latin-1. The UTF-8 literal is split before its last letter because the hex escape would
    // otherwise take in the e as another digit.
    const Case cases[] = {
        {"HTML", u"letter.html"_s,
         "<html><body><h1>Quarterly</h1><p>Revenue <b>grew</b> &amp; costs fell.</p></body></html>",
         {u"Quarterly"_s, u"grew"_s, u"costs fell"_s}},
        {"Markdown", u"notes.md"_s, "# Agenda\n\n- first *item*\n- second item\n", {u"Agenda"_s, u"second item"_s}},
        {"plain text in Latin-1", u"plain.txt"_s, "Caf\xE9 au lait\n", {u"Café au lait"_s}},
        {"plain text in UTF-8", u"utf8.txt"_s, "Gr\xC3\xBC\xC3\x9F" "e\n", {u"Grüße"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(c.fileName, c.contents);
        const QString type = FileContentType::of(path);
        // Stops here with the detected type in the message, since a wrong type would send the file
        // down another import path and make later failures misleading.
        ASSERT_TRUE(WordDocumentImport::isWordDocumentType(type)) << qPrintable(type);
        const ImportResult result = DocumentImport::makePDFDataFromFile(path, type);
        ASSERT_TRUE(result.ok()) << qPrintable(result.errorMessage);
        const QList<QSizeF> sizes = enginePageSizes(result.pdfData);
        ASSERT_EQ(sizes.size(), 1);
        expectPageSize(sizes[0], TextDocumentPrinter::defaultPaperSize());
        if (const auto text = pdftotextText(result.pdfData)) {
            for (const QString &word : c.words)
                EXPECT_TRUE(text->contains(word)) << qPrintable(word) << " not in " << qPrintable(*text);
        }
    }
}

// No file name or type is given here, so the bytes alone decide. Angle brackets in plain text must
// survive as text instead of being taken for tags, and empty data must give an error and no
// document.
TEST(WordDocumentDataImportTest, TheFormatIsTakenFromTheContent)
{
    struct Case { const char *name; QByteArray data; bool ok; QString shown; };
    const Case cases[] = {
        {"HTML", "<html><body><p>Hello <i>there</i></p></body></html>", true, u"Hello there"_s},
        {"plain text", "Plain <words>\n", true, u"Plain <words>"_s},
        {"RTF", "{\\rtf1\\ansi Hello}", true, u"Hello"_s},
        {"nothing", {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = WordDocumentImport::makePDFDataFromWordDocumentData(c.data);
        EXPECT_EQ(result.ok(), c.ok) << qPrintable(result.errorMessage);
        // The same bytes go through the second entry point, which returns an opened document
        // instead of PDF data; both must agree on success.
        const auto document = DocumentImport::pdfDocumentFromWordDocument(c.data).document;
        EXPECT_EQ(document != nullptr, c.ok);
        // A failed import has no document to count pages of.
        if (!c.ok)
            continue;
        EXPECT_EQ(document->pageCount(), 1u);
        if (const auto text = pdftotextText(result.pdfData)) {
            EXPECT_TRUE(text->contains(c.shown)) << qPrintable(*text);
        }
    }
}

// Two hundred short lines must break over at least three pages, and the later pages must have the
// same paper size as the first.
TEST_F(WordDocumentImportTest, LongTextFlowsOverPagesOfOneSize)
{
    QByteArray text;
    for (int line = 1; line <= 200; ++line)
        text += "Line " + QByteArray::number(line) + " of the report.\n";
    const ImportResult result = WordDocumentImport::makePDFDataFromWordDocumentFile(writeFile(u"long.txt"_s, text));
    ASSERT_TRUE(result.ok());
    const auto sizes = pdfinfoPageSizes(result.pdfData);
    if (!sizes)
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_GE(sizes->size(), 3);
    for (const QSizeF &size : *sizes)
        expectPageSize(size, TextDocumentPrinter::defaultPaperSize());
    const auto extracted = pdftotextText(result.pdfData);
    // Reached only after pdfinfo has answered; pdftotext comes from the same poppler tools and is
    // required here, not optional.
    ASSERT_TRUE(extracted);
    EXPECT_TRUE(extracted->contains(u"Line 1 of"_s));
    EXPECT_TRUE(extracted->contains(u"Line 200 of"_s));
}

TEST(TextDocumentPrinterTest, FrameIsThePaperLessTheMarginsAndWidePaperIsLandscape)
{
    struct Case { QSizeF paper; QMarginsF margins; QSizeF frame; };
    // Margins are left, top, right, bottom. The last case has four different ones so that a mix-up
    // shows: 595 - 36 - 54 = 505 wide and 842 - 18 - 90 = 734 high.
    const Case cases[] = {
        {{612, 792}, {72, 72, 72, 72}, {468, 648}},
        {{842, 595}, {72, 72, 72, 72}, {698, 451}},
        {{595, 842}, {36, 18, 54, 90}, {505, 734}},
    };
    for (const Case &c : cases) {
        QTextDocument document;
        document.setPlainText(u"Margins"_s);
        const QByteArray pdfData = TextDocumentPrinter::makePDFData(document, c.paper, c.margins);
        // Printing changes the document it is given: its page size afterwards is the frame that
        // the text was laid out in, not the paper.
        EXPECT_EQ(document.pageSize(), c.frame);
        const auto sizes = pdfinfoPageSizes(pdfData);
        if (!sizes)
            GTEST_SKIP() << "pdfinfo is not installed";
        ASSERT_EQ(sizes->size(), 1);
        expectPageSize(sizes->first(), c.paper);
    }
}

// Red stands for a picture that may not be loaded and green for one that must show. The red file
// really exists and is named twice, by its full file URL and by its bare name, so its absence from
// the page is not due to a missing file.
TEST_F(WordDocumentImportTest, ResourcesThatADocumentNamesAreNotLoadedButDataURLsShow)
{
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString picturePath = m_folder.filePath(u"picture.png"_s);
    ASSERT_TRUE(picture.save(picturePath));
    // Green is encoded into memory only and reaches the document as a base64 data URL, with no
    // file behind it.
    QImage embedded(20, 20, QImage::Format_RGB32);
    embedded.fill(Qt::green);
    QByteArray embeddedPNG;
    QBuffer buffer(&embeddedPNG);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(embedded.save(&buffer, "PNG"));
    const QByteArray html = "<p>Before</p><img src=\"" + QUrl::fromLocalFile(picturePath).toEncoded()
        + "\"><img src=\"picture.png\"><img src=\"data:image/png;base64," + embeddedPNG.toBase64() + "\"><p>After</p>";
    const ImportResult result = WordDocumentImport::makePDFDataFromWordDocumentData(html, u"text/html"_s);
    ASSERT_TRUE(result.ok());
    // Qt draws a small placeholder for an image it could not load: look for the pictures' colours.
    const auto rendered = pdftoppmFirstPage(result.pdfData);
    if (!rendered)
        GTEST_SKIP() << "pdftoppm is not installed";
    // A known 32-bit format makes the colour tests below independent of the format in which the
    // PNG was decoded.
    const QImage pixels = rendered->convertToFormat(QImage::Format_RGB32);
    int redPixels = 0;
    int greenPixels = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            // Each comparison adds 0 or 1. The wide limits, over 200 for one channel and under 60
            // for the others, still accept colours slightly altered by rendering, while black text
            // and white paper match neither.
            redPixels += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
            greenPixels += qGreen(pixel) > 200 && qRed(pixel) < 60 && qBlue(pixel) < 60;
        }
    }
    EXPECT_EQ(redPixels, 0);
    EXPECT_GT(greenPixels, 0);
}

// RTF goes onto the paper and inside the margins it names, in twips; a paper wider than tall is
// printed in landscape, and numbers beyond reason give way to the defaults.
TEST_F(WordDocumentImportTest, RTFIsReadOntoItsOwnPaper)
{
    struct Case { const char *name; QByteArray rtf; QSizeF paper; };
    // A twip is a twentieth of a point, so 16840 x 11900 twips are 842 x 595 points. The
    // unreasonable paper would be about 500000 points wide and half a point high, and falls back
    // to the default size.
    const Case cases[] = {
        {"A4 landscape", "{\\rtf1\\ansi\\paperw16840\\paperh11900\\margl720\\margr720 {\\b Quarterly} report\\par}",
         {842, 595}},
        {"no paper named", "{\\rtf1\\ansi Quarterly report\\par}", TextDocumentPrinter::defaultPaperSize()},
        {"paper beyond reason", "{\\rtf1\\ansi\\paperw9999999\\paperh10 Quarterly report\\par}",
         TextDocumentPrinter::defaultPaperSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same name serves every case; each write replaces the file of the previous one.
        const QString path = writeFile(u"report.rtf"_s, c.rtf);
        const ImportResult result = DocumentImport::makePDFDataFromFile(path, FileContentType::of(path));
        ASSERT_TRUE(result.ok()) << qPrintable(result.errorMessage);
        const QList<QSizeF> sizes = enginePageSizes(result.pdfData);
        ASSERT_EQ(sizes.size(), 1);
        expectPageSize(sizes[0], c.paper);
        if (const auto text = pdftotextText(result.pdfData)) {
            // In the first case the bold run ends between the two words, so this also shows that
            // the runs are joined with their space intact.
            EXPECT_TRUE(text->contains(u"Quarterly report"_s)) << qPrintable(*text);
        }
    }
    // The letters alone fill the limit and the RTF wrapper adds 13 bytes, so the data is just over
    // it.
    const QByteArray huge = "{\\rtf1\\ansi " + QByteArray(RZRichTextCodec::kMaxBytes, 'a') + "}";
    EXPECT_EQ(WordDocumentImport::makePDFDataFromWordDocumentData(huge).errorMessage,
              WordDocumentImport::rtfTooLargeMessage);
}

TEST_F(WordDocumentImportTest, TypesAreChosenByContent)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString pngPath = m_folder.filePath(u"picture.png"_s);
    ASSERT_TRUE(picture.save(pngPath));
    QFile png(pngPath);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));

    struct Case { QString fileName; QByteArray contents; QString type; bool wordDocument; bool pdf; };
    // Content wins over the name where it has a recognisable signature, as with the PDF, PNG and
    // HTML hidden behind .txt. Plain words have none, so there the extension decides: text named
    // .png is still reported as image/png. SVG and XML are text too, but do not count as word
    // documents.
    const Case cases[] = {
        {u"disguised.txt"_s, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< >>\nendobj\n", u"application/pdf"_s, false, true},
        {u"picture.txt"_s, png.readAll(), u"image/png"_s, false, false},
        {u"page.html"_s, "<!DOCTYPE html><html><body>Hi</body></html>", u"text/html"_s, true, false},
        {u"notes.md"_s, "# Notes\n", u"text/markdown"_s, true, false},
        {u"drawing.svg"_s, "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", u"image/svg+xml"_s,
         false, false},
        {u"data.xml"_s, "<?xml version=\"1.0\"?><records/>", u"application/xml"_s, false, false},
        {u"text-named.png"_s, "neither an image nor a PDF", u"image/png"_s, false, false},
        {u"html-named.txt"_s, "<!DOCTYPE html><html><body>Hi</body></html>", u"text/html"_s, true, false},
        {u"no-extension"_s, "just words", u"text/plain"_s, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.fileName));
        const QString type = FileContentType::of(writeFile(c.fileName, c.contents));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(WordDocumentImport::isWordDocumentType(type), c.wordDocument);
        EXPECT_EQ(DocumentImport::isPDFType(type), c.pdf);
    }
    // These answers are for bare paths to which the test writes nothing; the extension settles
    // them.
    EXPECT_TRUE(WordDocumentImport::isWordDocumentFile(u"/any/where/report.docx"_s));
    EXPECT_TRUE(WordDocumentImport::isWordDocumentFile(u"/any/where/page.htm"_s));
    EXPECT_FALSE(WordDocumentImport::isWordDocumentFile(u"/any/where/scan.tiff"_s));
}

// The type passed in chooses the importer and with it the message: the missing PNG gets the image
// message and the missing HTML file the document one.
TEST_F(WordDocumentImportTest, FilesThatCannotBeReadGiveTheirMessage)
{
    const QString missing = m_folder.filePath(u"missing.png"_s);
    EXPECT_EQ(DocumentImport::makePDFDataFromFile(missing, u"image/png"_s).errorMessage,
              ImageImport::unreadableImageMessage);
    EXPECT_EQ(DocumentImport::makePDFDataFromFile(m_folder.filePath(u"missing.html"_s), u"text/html"_s).errorMessage,
              WordDocumentImport::unreadableDocumentMessage);
    // Bytes of no known format are neither PDF nor word document and end up with the image
    // message.
    const QString garbage = writeFile(u"garbage.bin"_s, QByteArray(64, '\x01'));
    EXPECT_EQ(DocumentImport::makePDFDataFromFile(garbage, FileContentType::of(garbage)).errorMessage,
              ImageImport::unreadableImageMessage);
}

} // namespace
