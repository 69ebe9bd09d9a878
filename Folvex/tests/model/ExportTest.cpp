/*
 * Follows pages on their way out of a document: copies, print sheets, flattened files, TIFF and
 * bitmap images, plain text, pictures for text recognition and mail copies. Most test PDFs are
 * built object by object, so positions, flags and texts are known. The output goes to a buffer or
 * a temporary file and is then opened again, drawn, or read by qpdf and the poppler tools. Files
 * are closed before a tool reads them. The tests on text recognition also need a running event
 * loop on the main thread.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "core/LogCapture.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/ScanReduction.h"
#include "model/export/FlattenedCopy.h"
#include "model/export/DocumentText.h"
#include "model/export/MailCopy.h"
#include "model/export/PageCopies.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/DocumentPrinter.h"
#include "render/export/PageImaging.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QEventLoop>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// In points of 1/72 inch: 8.5 by 11 inches.
constexpr QSizeF letter(612, 792);

// The answer of checkDocumentNeedsOCR, which must come through the caller's event loop on the
// caller's thread, never while the caller waits in the call; none when it did not come.
std::optional<bool> documentNeedsOCR(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document)
{
    struct Answer
    {
        std::optional<bool> needsOCR;
        // Noted inside the callback and compared after the wait, as the callback itself is no good
        // place for a check.
        QThread *thread = nullptr;
    };
    // Shared with the callback, which may still come after the wait below has given up; a
    // reference to a local variable would then point at nothing.
    const auto answer = std::make_shared<Answer>();
    PageImaging::checkDocumentNeedsOCR(renderer, document, [answer](bool needsOCR) {
        answer->needsOCR = needsOCR;
        answer->thread = QThread::currentThread();
    });
    // Tests whether there is an answer, not what it says: an optional holding false would count as
    // one and fail here.
    EXPECT_FALSE(answer->needsOCR) << "answered inside the call";
    // Runs the event loop for up to 20 seconds, so that an answer posted to this thread can
    // arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->needsOCR.has_value(); }, 20'000));
    if (answer->needsOCR) {
        EXPECT_EQ(answer->thread, QThread::currentThread());
    }
    return answer->needsOCR;
}

// Every page flattened, then written, as the window's export does it.
bool flattened(RZPDFDocument &document, const QString &path)
{
    FlattenedCopy flat(document);
    // Each call flattens one page, so the body stays empty. A page that fails ends the loop early,
    // and write() then refuses because not every page is done.
    while (flat.isValid() && !flat.atEnd() && flat.flattenNextPage()) {
    }
    return flat.write(path);
}

// Three letter pages. Page 1: a link to page 3, a link to a web address and a note whose text
// holds markup; page 2: a text box; page 3: nothing but its content.
QByteArray annotatedDocument()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    // Left open on purpose: each page below adds its own annotations, or none, and closes the
    // dictionary.
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R "
                            "/Resources << /Font << /F1 6 0 R >> >> ";
    pdf.set(3, page + "/Annots [10 0 R 11 0 R 12 0 R] >>");
    pdf.set(4, page + "/Annots [13 0 R] >>");
    pdf.set(5, page + ">>");
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The three pages share this content stream, so their text appears three times in the
    // document's plain text.
    pdf.setStream(7, "", "BT /F1 24 Tf 72 600 Td (Folvex page) Tj ET");
    // Object 5 is the third page, so this link leads inside the document, unlike the next one.
    pdf.set(10, "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Border [0 0 0] /Dest [5 0 R /Fit] >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Link /Rect [72 650 200 670] /Border [0 0 0] "
                "/A << /S /URI /URI (https://example.org/) >> >>");
    // Flag 4 marks an annotation as one that prints. /T holds the author, whose name the printed
    // summary must show.
    pdf.set(12, "<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /F 4 /T (Alice) "
                "/Contents (See <img src=\"http://example.org/x.png\"> here) >>");
    // The rectangle is 200 by 50 points, as large as the box of its appearance in object 14, so
    // the text is drawn unscaled.
    pdf.set(13, "<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 150] /F 4 /DA (/Helv 12 Tf 0 g) "
                "/Contents (Box on page two) /AP << /N 14 0 R >> >>");
    pdf.setStream(14, "/Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /Font << /F1 6 0 R >> >>",
                  "BT /F1 12 Tf 5 20 Td (Box on page two) Tj ET");
    return pdf.build();
}

// One letter page with content and annotations read from the file: a highlight whose own
// appearance multiplies (its box away from the origin), a note whose appearance is turned a
// quarter by its matrix, the note's closed pop-up, and a hidden square.
QByteArray fileAnnotationsDocument()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> /Annots [10 0 R 12 0 R 14 0 R 15 0 R] >>");
    // The grey bar and the letters give the annotations something to cover: the highlight lies
    // across the line of text.
    pdf.setStream(4, "", "0.5 g 60 400 500 40 re f BT /F1 48 Tf 72 590 Td (Folvex page) Tj ET");
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Highlight /Rect [60 560 360 660] /F 4 /C [1 1 0] "
                "/QuadPoints [60 660 360 660 60 560 360 560] /AP << /N 11 0 R >> >>");
    // The box starts at (10, 10) and is as large as the rectangle, 300 by 100, so placing it means
    // a move by (50, 550) and no scaling. Code that ignored the box's origin would be off by 10
    // points each way.
    pdf.setStream(11, "/Type /XObject /Subtype /Form /BBox [10 10 310 110] "
                      "/Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
                  "/M gs 1 1 0 rg 10 10 300 100 re f");
    pdf.set(12, "<< /Type /Annot /Subtype /Text /Rect [400 680 480 760] /F 4 /Contents (A note) "
                "/Popup 14 0 R /AP << /N 13 0 R >> >>");
    // The matrix sends (x, y) to (80 - y, x). The blue strip along the bottom becomes one along
    // the right edge, and the red square from the top left lands at the bottom left, so a turn
    // left out shows at once.
    pdf.setStream(13, "/Type /XObject /Subtype /Form /BBox [0 0 80 80] /Matrix [0 1 -1 0 80 0]",
                  "0 0 1 rg 0 0 80 20 re f 1 0 0 rg 0 60 20 20 re f");
    pdf.set(14, "<< /Type /Annot /Subtype /Popup /Rect [420 500 600 600] /Parent 12 0 R /Open false >>");
    // Flag 2 hides the square. If it were stamped all the same, a red area of 200 by 200 points
    // would appear.
    pdf.set(15, "<< /Type /Annot /Subtype /Square /Rect [60 100 260 300] /F 2 /AP << /N 16 0 R >> >>");
    pdf.setStream(16, "/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "1 0 0 rg 0 0 200 200 re f");
    return pdf.build();
}

QStringList classNames(RZPDFPage &page)
{
    QStringList names;
    for (const auto &imprint : *page.imprints())
        names.append(imprint->className());
    return names;
}

// Names each link in page order: "page" when it resolves to a page of the document, "other" when
// it does not, as with a web address.
QString linkKinds(RZPDFPage &page)
{
    QStringList kinds;
    for (const auto &imprint : *page.imprints()) {
        if (imprint->kind() == ImprintKind::link)
            kinds.append(page.linkTarget(*imprint) ? u"page"_s : u"other"_s);
    }
    return kinds.join(u' ');
}

// Gives -1 for a file that cannot be opened, a number no real document has.
int pageCountOf(const QString &path)
{
    const auto document = QBPDFDocument::initWithURL(path);
    return document ? int(document->pageCount()) : -1;
}

// Each test gets its own document and renderer, so one may rename or alter the document without
// touching the next.
class Export : public FolderTest
{
protected:
    std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(annotatedDocument());
    RZPDFBackgroundPageRenderer renderer{1, 0};
};

} // namespace

TEST_F(Export, PageCopiesDropLinksIntoTheSourceAndKeepTheRest)
{
    // Page 3, where the first link leads, is not among the copied pages.
    const auto copy = PageCopies::documentCopyWithPages(*document, {document->pageAtIndex(0), document->pageAtIndex(1)});
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->pageCount(), 2);
    EXPECT_EQ(linkKinds(*document->pageAtIndex(0)), u"page other"_s);
    EXPECT_EQ(linkKinds(*copy->pageAtIndex(0)), u"other"_s);
    EXPECT_EQ(classNames(*copy->pageAtIndex(0)), QStringList({u"RZPDFAnnotationLink"_s, u"RZPDFAnnotationText"_s}));
    EXPECT_EQ(classNames(*copy->pageAtIndex(1)), QStringList({u"RZPDFAnnotationFreeText"_s}));
    // The source is untouched.
    EXPECT_EQ(document->pageCount(), 3);
    // Two links and the note, as before the copy.
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 3);

    const QString out = path(u"copy.pdf"_s);
    ASSERT_TRUE(copy->writeSafelyToURL(out, SaveOperation::saveAs, {}));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    EXPECT_EQ(pageCountOf(out), 2);
    // Reads the written file back, which shows that the link is missing from the file too and not
    // just from the copy in memory.
    const auto reread = ModelFixtures::opened([&] { QFile f(out); f.open(QIODevice::ReadOnly); return f.readAll(); }());
    EXPECT_EQ(linkKinds(*reread->pageAtIndex(0)), u"other"_s);
}

TEST_F(Export, CroppedCopiesAreTheCropsSizeWithTheirObjectsMoved)
{
    // Holds the note, whose rectangle starts at (300, 700), while both links end at x = 200 and
    // lie to the left of it.
    const QRectF crop(250, 650, 100, 100);
    const auto copy = PageCopies::documentCopyWithPages(*document, {document->pageAtIndex(0)}, crop);
    ASSERT_TRUE(copy);
    RZPDFPage &page = *copy->pageAtIndex(0);
    EXPECT_EQ(page.bounds().size(), QSizeF(100, 100));
    // The note stands last in the page's list of annotations.
    const auto note = page.imprints()->last();
    ASSERT_EQ(note->className(), u"RZPDFAnnotationText"_s);
    EXPECT_EQ(note->geometry().bounds().topLeft(), QPointF(50, 50)); // (300, 700) less the crop's origin
}

TEST_F(Export, PrintingPutsTheSummaryAfterThePagesWithoutChangingTheDocument)
{
    struct Case
    {
        const char *name;
        bool summary;
        // Has an effect together with summary; alone it leaves all three pages to print.
        bool summaryOnly;
        // Zero-based page numbers. No value prints the whole document.
        std::optional<QList<qint64>> pages;
        // Expected both as the return value and as the page count of the output, so a wrong report
        // and a missing sheet each show.
        qint64 sheets;
    };
    const Case cases[] = {
        {"all pages", false, false, std::nullopt, 3},
        {"pages and summary", true, false, std::nullopt, 4},
        {"summary alone", true, true, std::nullopt, 1},
        {"chosen pages", false, false, QList<qint64>{0, 2}, 2},
        {"summary only without the summary prints the pages", false, true, std::nullopt, 3},
    };
    for (const Case &c : cases) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        PrintJob job;
        job.options.annotationsSummary = c.summary;
        job.options.annotationsSummaryOnly = c.summaryOnly;
        job.pages = c.pages;
        EXPECT_EQ(DocumentPrinter::print(renderer, *document, out, letter, job), c.sheets) << c.name;
        EXPECT_EQ(QBPDFDocument::initWithData(out.data())->pageCount(), quint64(c.sheets)) << c.name;
        // The mark that a print is running must be gone once the call returns.
        EXPECT_FALSE(document->autosaveActivity().performingPrint) << c.name;
        // The summary sheet belongs to the output; it must not be added to the document.
        EXPECT_EQ(document->pageCount(), 3) << c.name;
    }
}

TEST_F(Export, TheSummaryPrintsAnnotationTextsLiterally)
{
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString out = path(u"summary.pdf"_s);
    {
        // The inner block closes the file, so all bytes are on disk before pdftotext reads it.
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PrintJob job;
        job.options.annotationsSummary = true;
        job.options.annotationsSummaryOnly = true;
        ASSERT_EQ(DocumentPrinter::print(renderer, *document, file, letter, job), 1);
    }
    const QString text = toolOutput(u"pdftotext"_s, {out, u"-"_s});
    // Had the note's text been taken as markup, the image tag would have vanished from the sheet.
    EXPECT_TRUE(text.contains(u"See <img src=\"http://example.org/x.png\"> here"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"Box on page two"_s));
    EXPECT_TRUE(text.contains(u"Alice"_s));
    // Numbers run through the document: the note is 1 (links have no text), the text box 2.
    EXPECT_LT(text.indexOf(u"1."_s), text.indexOf(u"2."_s));
    EXPECT_TRUE(text.contains(u"Page 3"_s));
}

// A page whose crop box lies off its media box shows nothing: the print fails, naming it.
TEST_F(Export, APageThatCannotBeDrawnFailsThePrint)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
    // The media box ends at 612 by 792, and the crop box begins at (700, 800), so the two have no
    // point in common.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [700 800 750 850] /Contents 5 0 R >>");
    pdf.setStream(5, "", "0 g 100 100 200 200 re f");
    const auto offMedia = ModelFixtures::opened(pdf.build());
    // The document still opens with both pages; it is the drawing that must fail.
    ASSERT_EQ(offMedia->pageCount(), 2);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DocumentAlert error;
    // One page that cannot be drawn fails the whole print, though page 1 is fine. No sheet count
    // is given, and the message counts pages from one.
    EXPECT_EQ(DocumentPrinter::print(renderer, *offMedia, buffer, letter, {}, &error), std::nullopt);
    EXPECT_EQ(error.informativeText, u"Page 2 could not be drawn."_s);
}

TEST_F(Export, PrintingWithoutPermissionPrintsNothing)
{
    // Clears the permission bit of value 4, which stands for printing. The file opens without a
    // password because just the owner's is set.
    const auto locked = ModelFixtures::opened(ModelFixtures::encrypted(annotatedDocument(), {}, u"owner"_s, 0xFFFFFFFC & ~4u));
    // Makes sure of the premise: with printing allowed, the refusal below would have another
    // cause.
    ASSERT_FALSE(locked->permissions().canPrint());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DocumentAlert error;
    EXPECT_EQ(DocumentPrinter::print(renderer, *locked, buffer, letter, {}, &error), std::nullopt);
    EXPECT_EQ(error.code, DocumentPrinter::notPermittedCode);
    EXPECT_EQ(error.domain, u"NSCocoaErrorDomain"_s);
    // The refusal comes before the first byte goes out.
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(Export, FlatteningStampsTheObjectsIntoPlainPages)
{
    const QString out = path(u"flat.pdf"_s);
    ASSERT_TRUE(flattened(*document, out));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    EXPECT_EQ(pageCountOf(out), 3);
    const auto flat = QBPDFDocument::initWithURL(out);
    ASSERT_TRUE(flat);
    // Nothing may be left as an annotation, neither links nor notes; what they showed is now part
    // of the content.
    for (const auto &page : flat->pages())
        EXPECT_TRUE(page->annotationImprints().isEmpty());
    // The document keeps its own objects.
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 3);
}

// Annotations read from the file are stamped from their own appearances, placed as readers
// place them: the flattened page draws what the original draws with its annotations.
TEST_F(Export, FlatteningStampsAnnotationsReadFromTheFile)
{
    if (!have(u"pdftoppm"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "needs pdftoppm and qpdf";
    // The same bytes, not flattened, as the picture to compare with.
    const QString original = file(u"annotated.pdf"_s, fileAnnotationsDocument());
    const QString out = path(u"flat-annotated.pdf"_s);
    ASSERT_TRUE(flattened(*ModelFixtures::opened(fileAnnotationsDocument()), out));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    // The JSON lists the file's objects, so the key would turn up if even one page still had a
    // list of annotations.
    EXPECT_FALSE(toolOutput(u"qpdf"_s, {u"--json"_s, out}).contains(u"/Annots"_s));

    const QImage withAnnotations = firstPageRender(original, path(u"original"_s), 72);
    const QImage flat = firstPageRender(out, path(u"flat"_s), 72);
    // At one pixel per point the page has 484,704 pixels, of which about 970 may differ, which
    // leaves room for the edges of shapes and letters.
    EXPECT_GE(shareOfPixelsWithin10Percent(withAnnotations, flat), 0.998);
    // The annotations make a difference that the comparison sees.
    const QImage without = firstPageRender(original, path(u"without"_s), 72, {u"-hide-annotations"_s});
    // The highlight alone covers 30,000 pixels, about 6 percent, so a flattened page without its
    // annotations could not have passed above.
    EXPECT_LT(shareOfPixelsWithin10Percent(withAnnotations, without), 0.95);
}

TEST_F(Export, ACancelledFlatteningLeavesNoFile)
{
    const QString out = path(u"cancelled.pdf"_s);
    {
        // The object marks the document as being exported for as long as it lives, so the inner
        // block decides when the mark goes.
        FlattenedCopy flat(*document);
        // Two of the three pages are flattened; the third is left undone, as when the user
        // cancels.
        ASSERT_TRUE(flat.flattenNextPage());
        ASSERT_TRUE(flat.flattenNextPage());
        EXPECT_TRUE(document->autosaveActivity().performingExport);
        // Not every page flattened: nothing is written.
        EXPECT_FALSE(flat.write(out));
    }
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(document->autosaveActivity().performingExport);
}

TEST_F(Export, TiffPagesAtTheAskedResolution)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(PageImaging::writeTIFF(renderer, *document, buffer, 72));
    // Writing leaves the position at the end, and the reader starts from wherever the buffer
    // stands.
    buffer.seek(0);
    QImageReader reader(&buffer, "tiff");
    EXPECT_EQ(reader.imageCount(), 3);
    const QImage first = reader.read();
    // At 72 pixels per inch one point becomes one pixel.
    EXPECT_EQ(first.size(), QSize(612, 792));
    // The resolution is stored as whole dots per metre: 72 per inch is 2835, which gives 72.009 on
    // the way back, hence the rounding.
    EXPECT_EQ(qRound(first.dotsPerMeterX() * 0.0254), 72);
}

TEST_F(Export, OneBitBitmapsNumberedFromOne)
{
    // Collects the numbers in the order of the calls, which shows that no page is left out,
    // repeated or out of turn.
    QList<qsizetype> numbers;
    ASSERT_TRUE(
        PageImaging::iteratePageBitmaps(renderer, *document, 36, 1, [&numbers](const QImage &image, qsizetype number) {
            EXPECT_EQ(image.format(), QImage::Format_Mono);
            // 36 pixels per inch is half a pixel per point, so 612 by 792 becomes 306 by 396.
            EXPECT_EQ(image.size(), QSize(306, 396));
            numbers.append(number);
            // Asks for the next page. Returning false ends the iteration and makes the whole call
            // answer false, as checked below.
            return true;
        }));
    EXPECT_EQ(numbers, QList<qsizetype>({1, 2, 3}));
    // The handler stops the iteration.
    EXPECT_FALSE(
        PageImaging::iteratePageBitmaps(renderer, *document, 36, 8, [](const QImage &, qsizetype) { return false; }));
}

TEST_F(Export, PlainTextOfAllPages)
{
    const QByteArray text = DocumentText::plainTextData(*document);
    EXPECT_EQ(text.count("Folvex page"), 3);
}

TEST(ExportScans, OCRCandidatesAreJudgedByCoverageAndBlackness)
{
    RZPDFBackgroundPageRenderer renderer(1, 0);
    struct Case
    {
        const char *name;
        QByteArray pdf;
        // White full-page scans are candidates. One that is all black is not, nor is one with
        // text. A page just 200 points wide stays undecided.
        OCRImaging::Candidate verdict;
    };
    const Case cases[] = {
        {"a white scan", ModelFixtures::scanPage({612, 792}, {61, 79}, char(0xFF)), OCRImaging::Candidate::yes},
        {"a black scan", ModelFixtures::scanPage({612, 792}, {61, 79}, 0), OCRImaging::Candidate::no},
        {"a scan with text", ModelFixtures::scanPage({612, 792}, {61, 79}, char(0xFF), true), OCRImaging::Candidate::no},
        {"a narrow scan", ModelFixtures::scanPage({200, 792}, {20, 79}, char(0xFF)), OCRImaging::Candidate::undecided},
    };
    for (const Case &c : cases) {
        const auto document = ModelFixtures::opened(c.pdf);
        EXPECT_EQ(PageImaging::ocrCandidate(renderer, *document->pageAtIndex(0)), c.verdict) << c.name;
    }
}

TEST(ExportScans, AVerdictIsKeptOnThePageAndADocumentNeedsOCRWhenItsFirstPagesAreScans)
{
    RZPDFBackgroundPageRenderer renderer(1, 0);
    const auto scan = ModelFixtures::opened(ModelFixtures::scanPage({612, 792}, {61, 79}, char(0xFF)));
    // Compared as an optional, so an answer that did not come fails here as well.
    EXPECT_EQ(documentNeedsOCR(renderer, *scan), true);
    // The page keeps its verdict as a number: 1 for a scan, -1 for a page that is none, 0 while
    // there is no verdict.
    EXPECT_EQ(scan->pageAtIndex(0)->ocrCandidateStatus(), 1);

    // A kept verdict is answered as it is: a page with text marked as a scan counts as one.
    const auto text = ModelFixtures::opened(ModelFixtures::pages(3));
    EXPECT_EQ(documentNeedsOCR(renderer, *text), false);
    EXPECT_EQ(text->pageAtIndex(0)->ocrCandidateStatus(), -1);
    // Overrides the kept -1. The next calls use the mark without looking at the page again, which
    // the test relies on to steer the answer.
    text->pageAtIndex(0)->setOcrCandidateStatus(1);
    EXPECT_EQ(documentNeedsOCR(renderer, *text), false) << "the second page has text";
    text->pageAtIndex(1)->setOcrCandidateStatus(1);
    EXPECT_EQ(documentNeedsOCR(renderer, *text), true) << "only the first two pages count";

    // Too small for a verdict: no candidate, and judged again next time.
    const auto narrow = ModelFixtures::opened(ModelFixtures::scanPage({200, 792}, {20, 79}, char(0xFF)));
    // The caller gets a plain no, while the page stays at 0, so the missing verdict is not taken
    // for a settled one.
    EXPECT_FALSE(PageImaging::isOCRCandidateComputed(renderer, *narrow->pageAtIndex(0)));
    EXPECT_EQ(narrow->pageAtIndex(0)->ocrCandidateStatus(), 0);
}

// Of the three pages, the grey scan without text gets 8 bits; the coloured scan and the scan with
// text get 32.
TEST(ExportScans, ColourScansAndTextAreRecognisedInColour)
{
    EXPECT_EQ(OCRImaging::preferredOCRBitDepth(*ModelFixtures::opened(ModelFixtures::scanPage({612, 792}, {61, 79}, 0))->pageAtIndex(0)), 8);
    EXPECT_EQ(OCRImaging::preferredOCRBitDepth(
                  *ModelFixtures::opened(ModelFixtures::scanPage({612, 792}, {61, 79}, 0, false, true))->pageAtIndex(0)),
              32);
    EXPECT_EQ(OCRImaging::preferredOCRBitDepth(*ModelFixtures::opened(ModelFixtures::scanPage({612, 792}, {61, 79}, 0, true))->pageAtIndex(0)),
              32);
}

// Opening reduces them.
TEST(ExportScans, SeventyTwoDpiScansBecomeTheirPaperSize)
{
    // Must exist before the document is opened, since the reduction and its log line happen during
    // opening.
    const LogCapture log;
    // The image has as many pixels as the page has points, which is what makes it a scan at 72
    // dots per inch.
    const auto scan = ModelFixtures::opened(ModelFixtures::scanPage({1000, 1414}, {1000, 1414}, char(0xFF)));
    EXPECT_TRUE(log.lines().contains(u"Reducing 72dpi image page: 0, (1000,1414)"_s)) << qPrintable(log.lines().join(u'\n'));
    EXPECT_FALSE(ScanReduction::diminishLargeScan(*scan)); // once is enough
    EXPECT_NEAR(scan->bounds().width(), 595.28, 0.01);
    const QRectF bounds = scan->pageAtIndex(0)->bounds();
    EXPECT_NEAR(bounds.width(), 595.28, 0.01);
    // The page takes the exact A4 size. Scaling both sides by 0.59528 would give a height of
    // 841.72, which is outside the margin.
    EXPECT_NEAR(bounds.height(), 841.89, 0.01);
    QTemporaryDir folder;
    const QString saved = folder.filePath(u"reduced.pdf"_s);
    // Saves the reduced page, so that an outside reader can confirm that the new size reached the
    // file.
    ASSERT_TRUE(scan->writeSafelyToURL(saved, SaveOperation::saveTo, {}));
    EXPECT_TRUE(qpdfFindsNoErrors(saved));
    if (have(u"pdfinfo"_s)) {
        const QString info = toolOutput(u"pdfinfo"_s, {saved});
        EXPECT_TRUE(info.contains(u"595.276 x 841.89 pts"_s)) << qPrintable(info);
    }

    // Not one pixel per point, or with text: nothing changes.
    for (const QByteArray &pdf : {ModelFixtures::scanPage({1000, 1414}, {500, 707}, char(0xFF)),
                                  ModelFixtures::scanPage({1000, 1414}, {1000, 1414}, char(0xFF), true)}) {
        // The first has half a pixel per point, so it is no scan at 72 dots per inch; the second
        // is one but carries text. Both must keep their size.
        const auto kept = ModelFixtures::opened(pdf);
        EXPECT_EQ(kept->pageAtIndex(0)->bounds().size(), QSizeF(1000, 1414));
    }
}

TEST(ExportScans, WorkerThreadsGetOCRImagesDrawnOnTheMainThread)
{
    RZPDFBackgroundPageRenderer renderer(1, 0);
    const auto document = ModelFixtures::opened(ModelFixtures::scanPage({612, 792}, {61, 79}, char(0xFF)));
    QImage image;
    // Keeps the main thread handling events. The worker waits for a drawing made there, so calling
    // wait() at once would leave each thread waiting for the other.
    QEventLoop loop;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { image = PageImaging::imageForOCRFromAnyThread(renderer, *document->pageAtIndex(0), 8); }));
    // Connected before the thread starts, so an early finish is not missed. The signal comes from
    // the worker while the loop belongs to this thread, so the call to quit is queued.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The thread must have ended before image is read and before the QThread is deleted, since
    // deleting a running one ends the program.
    worker->wait();
    // 8.5 by 11 inches at 300 pixels per inch, whatever the scan's own 61 by 79 pixels.
    EXPECT_EQ(image.size(), QSize(2550, 3300));
    EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
}

TEST(ExportCopies, PagesAreFoundWhereTheyAreNowAndUnsavedPagesAreRefused)
{
    // Each page has a size of its own, which tells after the reordering which one was copied.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{100, 100}, {200, 200}, {300, 300}}));
    auto reversed = document->pages();
    std::reverse(reversed.begin(), reversed.end());
    document->setPagesReordered(reversed);
    // After the reversal these places hold the pages of 300 and 100 points. A copy that went by
    // the places in the opened file would return them the other way round.
    const auto copy = PageCopies::documentCopyWithPages(*document, {document->pageAtIndex(0), document->pageAtIndex(2)});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pageAtIndex(0)->bounds().size(), QSizeF(300, 300));
    EXPECT_EQ(copy->pageAtIndex(1)->bounds().size(), QSizeF(100, 100));

    const auto other = ModelFixtures::opened(ModelFixtures::pages(1));
    // A page of another document, not taken into this one's objects, is not in its bytes.
    document->insertPage(RZPDFPage::pageWith(other->pageAtIndex(0)->pdfPage(), document), 3);
    QString error;
    // The inserted page stands at index 3, and the message counts from one, hence "Page 4".
    EXPECT_FALSE(PageCopies::documentCopyWithPages(*document, {document->pageAtIndex(3)}, std::nullopt, &error));
    EXPECT_EQ(error, u"Page 4 has not been saved yet: save the document, then copy it."_s);
    // Both entries are saved pages, so the refusal is due to the repetition alone.
    EXPECT_FALSE(PageCopies::documentCopyWithPages(*document, {document->pageAtIndex(0), document->pageAtIndex(0)},
                                                   std::nullopt, &error));
    EXPECT_EQ(error, u"A page is chosen twice."_s);
}

TEST(ExportScans, PagesTooLargeForTheResolutionAreDrawnAtALowerOne)
{
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // 17 by 22 inches. At 600 pixels per inch that would be 10200 by 13200, about 135 million
    // pixels, against a limit of some 16.8 million.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{1224, 1584}}));
    const QImage image = PageImaging::imageDataForPage(renderer, *document->pageAtIndex(0), 600, 8);
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(qint64(image.width()) * image.height(), qint64(4096) * 4096);
    const double drawnAt = image.dotsPerMeterX() * 0.0254;
    // Pixels divided by the 17 inches give the resolution really used, and the image must state
    // that one and not the 600 asked for. Within the limit it can be about 211 at most.
    EXPECT_NEAR(image.width() / (1224 / 72.0), drawnAt, 1);
    EXPECT_LT(drawnAt, 600);
}

TEST_F(Export, NotesPrintInATableBelowTheirPage)
{
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString out = path(u"notes.pdf"_s);
    {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PrintJob job;
        job.options.notes = true;
        // The first page, the one with the note.
        job.pages = QList<qint64>{0};
        // The table fits on the same sheet as the page, so one sheet is expected.
        ASSERT_EQ(DocumentPrinter::print(renderer, *document, file, letter, job), 1);
    }
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QString text = toolOutput(u"pdftotext"_s, {out, u"-"_s});
    EXPECT_TRUE(text.contains(u"See <img src=\"http://example.org/x.png\"> here"_s)) << qPrintable(text);
    // The note's number stands in the table and on its icon.
    const QString words = toolOutput(u"pdftotext"_s, {u"-bbox"_s, out, u"-"_s});
    // With -bbox pdftotext puts each word in an element of its own, so this counts the word 1 by
    // itself and not a 1 inside a longer word.
    EXPECT_EQ(words.count(u">1</word>"_s), 2) << qPrintable(words);
}

// The objects that print are placed over the page as the options say: text boxes only with
// comments; with objects only, the page content stays off the sheet.
TEST_F(Export, PrintedObjectsFollowThePrintOptions)
{
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    struct Case
    {
        const char *name;
        bool comments;
        bool objectsOnly;
        // Expected when comments print. Without them the box is left out, while the page's content
        // still appears.
        bool showsBox;
        bool showsContent;
    };
    const Case cases[] = {
        {"plain", false, false, false, true},
        {"with comments", true, false, true, true},
        {"objects only", true, true, true, false},
    };
    for (const Case &c : cases) {
        // The rows share one file name. Opening for writing empties the file, so nothing of the
        // row before is left in it.
        const QString out = path(u"objects.pdf"_s);
        {
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            PrintJob job;
            job.options.comments = c.comments;
            job.options.imprintsOnly = c.objectsOnly;
            // The second page, which holds the text box.
            job.pages = QList<qint64>{1};
            ASSERT_EQ(DocumentPrinter::print(renderer, *document, file, letter, job), 1) << c.name;
        }
        EXPECT_TRUE(qpdfFindsNoErrors(out)) << c.name;
        const QString text = toolOutput(u"pdftotext"_s, {out, u"-"_s});
        EXPECT_EQ(text.contains(u"Box on page two"_s), c.showsBox) << c.name << qPrintable(text);
        EXPECT_EQ(text.contains(u"Folvex page"_s), c.showsContent) << c.name;
    }
}

// Pages go to the printer as vectors, their text still text; as images of at most 150 dots per
// inch when the document may not be printed at full resolution.
TEST_F(Export, PagesReachThePrinterAsVectorsOrBoundedImages)
{
    if (!have(u"pdfimages"_s) || !have(u"pdftotext"_s))
        GTEST_SKIP() << "pdfimages and pdftotext are needed";
    // Clears the permission bit of value 2048, which stands for printing at full quality, and
    // leaves the bit for printing itself set.
    const auto restricted = ModelFixtures::opened(
        ModelFixtures::encrypted(ModelFixtures::pages(1), {}, u"owner"_s, 0xFFFFFFFC & ~2048u));
    // Both premises count: without the first the print would be refused, and without the second
    // denied the pages would go out as vectors.
    ASSERT_TRUE(restricted->permissions().canPrint());
    ASSERT_FALSE(restricted->permissions().canPrintFullResolution());
    const auto plain = ModelFixtures::opened(ModelFixtures::pages(1));
    // Pairs each document with the number of images its sheet must hold. The name document hides
    // the fixture's own inside the loop.
    for (const auto &[document, images] : {std::pair(restricted, 1), std::pair(plain, 0)}) {
        const QString out = path(u"sheets.pdf"_s);
        {
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(DocumentPrinter::print(renderer, *document, file, letter, {}), 1);
        }
        EXPECT_TRUE(qpdfFindsNoErrors(out));
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi …
        const QStringList rows = runProgram(u"pdfimages"_s, {u"-list"_s, out}).out.split(u'\n', Qt::SkipEmptyParts);
        // pdfimages begins its list with a heading and a line of dashes, so a sheet without images
        // still gives two rows.
        ASSERT_EQ(rows.size(), 2 + images);
        const bool vectors = images == 0;
        // Text can be found on a vector sheet; on a sheet sent as an image there is none left to
        // extract.
        EXPECT_EQ(toolOutput(u"pdftotext"_s, {out, u"-"_s}).contains(u"Folvex"_s), vectors);
        if (!vectors) {
            const QStringList columns = rows.last().split(u' ', Qt::SkipEmptyParts);
            // 612 points are 8.5 inches, at 150 dots per inch 1275 pixels. Multiplying first keeps
            // the integer division exact.
            EXPECT_EQ(columns.at(3).toInt(), 612 * 150 / 72);
            EXPECT_EQ(columns.at(12).toInt(), 150);
        }
    }
}

// The objects from the file print the same whether the pages go out as vectors or, for a
// document that may only be printed at low resolution, as images.
TEST_F(Export, FileAnnotationsPrintAlsoAsImages)
{
    const auto restricted = ModelFixtures::opened(ModelFixtures::encrypted(annotatedDocument(), {}, u"owner"_s, 0xFFFFFFFC & ~2048u));
    ASSERT_FALSE(restricted->permissions().canPrintFullResolution());
    // Inside the braces document is still the fixture's, as the loop variable of that name begins
    // with the body. There it is the current one of the two.
    for (const auto &document : {restricted, document}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PrintJob job;
        job.options.comments = true;
        job.options.imprintsOnly = true;
        job.pages = QList<qint64>{1};
        ASSERT_EQ(DocumentPrinter::print(renderer, *document, buffer, letter, job), 1);
        const auto printed = QBPDFDocument::initWithData(bytes);
        ASSERT_TRUE(printed);
        // Drawn at one pixel per point, so page coordinates serve as pixel positions once y is
        // turned over.
        const QImage sheet = RZPDFImager::imagerForDocument(printed)->uprightImage(*printed->pageAtIndex(0), 1);
        ASSERT_EQ(sheet.size(), QSize(612, 792));
        // The text box's appearance, [100 100 300 150] in page space, is all that prints.
        int dark = 0;
        // Image rows run down while page space runs up, so the box from 100 to 150 lies in rows
        // 642 to 691. A dark pixel inside adds 1 and one outside takes off 1000, so page content
        // on the sheet drives the sum far below zero.
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (qGray(sheet.pixel(x, y)) < 128)
                    dark += QRect(100, 792 - 150, 200, 50).contains(x, y) ? 1 : -1000;
        // More than a few dark pixels, so an empty sheet does not pass for a correct one.
        EXPECT_GT(dark, 20) << (document == restricted ? "as images" : "as vectors");
    }
}

TEST_F(Export, MailedCopiesLieInAPrivateFolderOfTheirOwn)
{
    // Nothing needs to lie at this address: the copies take their file name from it and their
    // content from the document.
    document->setFileURL(u"/somewhere/Report 2026.pdf"_s);
    const auto first = MailCopy::writeTemporaryCopy(*document);
    const auto second = MailCopy::writeTemporaryCopy(*document);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->endsWith(u"/Report 2026.pdf"_s));
    // Both copies bear the document's name, so they can exist side by side just because their
    // folders differ.
    EXPECT_NE(QFileInfo(*first).dir(), QFileInfo(*second).dir());
    // Neither the group nor others may read the folder, so the copies inside are out of their
    // reach too.
    EXPECT_EQ(QFile::permissions(QFileInfo(*first).absolutePath()) & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(pageCountOf(*first), 3);
    // The document stays the file it was.
    EXPECT_EQ(document->fileURL(), u"/somewhere/Report 2026.pdf"_s);
    EXPECT_EQ(MailCopy::subjectFor(*document), u"Report 2026.pdf"_s);
    // At quit the folders go with what they hold.
    MailCopy::removeTemporaryFolders();
    for (const QString &copy : {*first, *second})
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
}

// A highlight prints as the screen shows it: multiplied with the page beneath at the opacity its
// appearance sets (as /CA says), whether the page goes out as vectors or as an image.
TEST(ExportPrinting, HighlightsPrintBlendedAtTheirOpacityAsOnScreen)
{
    RZPDFBackgroundPageRenderer renderer(1, 0);
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [5 0 R] >>");
    // A square of 50 percent grey from 100 to 300 both ways; the rest of the page stays white.
    pdf.setStream(4, "", "0.5 g 100 100 200 200 re f");
    // Reaches 50 points beyond the square on the left and right, so the highlight lies over grey
    // and over white.
    pdf.set(5, "<< /Type /Annot /Subtype /Highlight /Rect [50 150 350 250] /F 4 /C [1 1 0] /CA 0.5 "
               "/QuadPoints [50 250 350 250 50 150 350 150] /AP << /N 6 0 R >> >>");
    // The appearance sets the opacity but names no blend mode, so the multiplying has to come from
    // the annotation being a highlight.
    pdf.setStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 300 100] /Resources << /ExtGState << /G << /ca 0.5 >> >> >>",
                  "/G gs 1 1 0 rg 0 0 300 100 re f");
    const QByteArray bytes = pdf.build();
    const auto plain = ModelFixtures::opened(bytes);
    const auto restricted = ModelFixtures::opened(ModelFixtures::encrypted(bytes, {}, u"owner"_s, 0xFFFFFFFC & ~2048u));
    auto &page = *plain->pageAtIndex(0);
    // Drawn at 72 pixels per inch like the printed sheet below, so one pixel position means the
    // same spot in both.
    const QImage screen = PageImaging::imageForPage(renderer, page, page.bounds(), 32, 72, true, false);
    ASSERT_FALSE(screen.isNull());
    // Points in page space (y up) over the grey and beside it, both under the highlight.
    const QPoint overGrey(200, 792 - 200), overWhite(75, 792 - 200);
    // The grey is about 128, and yellow has no blue, so multiplying gives 0 and half opacity
    // leaves 64. Applying both /CA and the appearance's own opacity would give a quarter, and a
    // blue of 96.
    EXPECT_NEAR(screen.pixelColor(overGrey).blue(), 64, 8) << "the screen multiplies at half opacity";
    // The unrestricted document prints as vectors; the one without full-quality printing goes out
    // as an image.
    for (const auto &document : {plain, restricted}) {
        QByteArray sheets;
        QBuffer buffer(&sheets);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_EQ(DocumentPrinter::print(renderer, *document, buffer, letter, {}), 1);
        const auto printed = QBPDFDocument::initWithData(sheets);
        ASSERT_TRUE(printed);
        const QImage sheet = RZPDFImager::imagerForDocument(printed)->uprightImage(*printed->pageAtIndex(0), 1);
        ASSERT_EQ(sheet.size(), QSize(612, 792));
        const char *kind = document == plain ? "as vectors" : "as an image";
        for (const QPoint at : {overGrey, overWhite}) {
            const QColor printedColour = sheet.pixelColor(at), shown = screen.pixelColor(at);
            // Red tells multiplying from plain covering: over the grey it stays at 128 when
            // multiplied, while yellow laid over it at half opacity would raise it to about 191.
            EXPECT_NEAR(printedColour.red(), shown.red(), 8) << kind;
            EXPECT_NEAR(printedColour.green(), shown.green(), 8) << kind;
            EXPECT_NEAR(printedColour.blue(), shown.blue(), 8) << kind;
        }
    }
}
