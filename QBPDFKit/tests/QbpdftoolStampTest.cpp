/*
 * Stamps headers, footers and watermarks onto small generated PDFs and checks the result by
 * extracted text and by rendered pixels. The helpers run the tool and the outside programs, and
 * give nothing when a program is not available, so the checks that depend on it are left out.
 * Pages that share resources show that a change to one page does not reach the other, and removing
 * the stamps must bring back the original render. The last test measures where stamps land on
 * rotated pages.
 */
#include "support/PdfBuilder.h"
#include "support/RenderedPage.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two pages sharing one Resources dictionary: the first names it, the second inherits it.
QByteArray sharedResourcesPages()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Page 2 has no Resources of its own and takes object 8 from here, the same object that page 1
    // names. An entry changed in place in object 8 would therefore show on both pages.
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 /Resources 8 0 R >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 8 0 R /Contents 5 0 R >>");
    pdf.setStream(5, "", "0 0 1 rg 20 20 100 50 re f BT /F1 14 Tf 40 200 Td (Page one) Tj ET");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 7 0 R >>");
    pdf.setStream(7, "", "1 0 0 rg 150 300 60 60 re f BT /F1 14 Tf 40 200 Td (Page two) Tj ET");
    pdf.set(8, "<< /Font << /F1 3 0 R >> >>");
    return pdf.build();
}

QByteArray stamped(const QStringList &options, const QByteArray &input)
{
    const auto run = runQbpdftool(QStringList{u"stamp"_s, u"{in}"_s, u"{out}"_s} + options, input);
    EXPECT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    return run ? run->outputFile : QByteArray();
}

void expectCheckedClean(const QByteArray &pdf)
{
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, pdf)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

// The page texts as pdftotext extracts them; nothing when it is not installed.
std::optional<QStringList> pageTexts(const QByteArray &pdf)
{
    const auto run = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, pdf);
    if (!run)
        return std::nullopt;
    // pdftotext ends each page with a form feed, so two pages give three parts, the last one
    // empty. Index 0 is page 1.
    return QString::fromUtf8(run->output).split(u'\f');
}

std::optional<QByteArray> render(const QByteArray &pdf, int page)
{
    const QString number = QString::number(page);
    // At 72 dpi one point is one pixel, and the same number as first and last page limits the
    // output to that page.
    const auto run = runTool(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-f"_s, number, u"-l"_s, number, u"{in}"_s}, pdf);
    if (!run)
        return std::nullopt;
    EXPECT_FALSE(run->output.isEmpty());
    return run->output;
}

// Options and their texts alternate. The small-page test relies on this when it takes the list two
// entries at a time.
const QStringList kStamps{u"--header"_s, u"Top line"_s, u"--footer"_s, u"Bottom line"_s, u"--watermark"_s, u"DRAFT"_s};

} // namespace

TEST(QbpdftoolStamp, StampedTextsShowOnEveryPageAndUnstampRestoresTheRender)
{
    const QByteArray original = sharedResourcesPages();
    const QByteArray withStamps = stamped(kStamps, original);
    ASSERT_FALSE(withStamps.isEmpty());
    expectCheckedClean(withStamps);
    if (const auto texts = pageTexts(withStamps)) {
        for (int page = 0; page < 2; ++page) {
            // Pages are counted from 0 here, and value() gives an empty string for a page that is
            // not there, which fails the check without a crash.
            for (const QString &text : {u"Top line"_s, u"Bottom line"_s, u"DRAFT"_s})
                EXPECT_TRUE(texts->value(page).contains(text)) << page << " " << texts->value(page).toStdString();
        }
    }

    const auto unstamped = runQbpdftool({u"unstamp"_s, u"{in}"_s, u"{out}"_s}, withStamps);
    ASSERT_TRUE(unstamped);
    ASSERT_EQ(unstamped->exitCode, 0) << unstamped->output.constData();
    expectCheckedClean(unstamped->outputFile);
    if (const auto texts = pageTexts(unstamped->outputFile)) {
        EXPECT_FALSE(texts->join(u' ').contains(u"DRAFT"_s));
        // "line" stands in both the header and the footer text but in neither page's own "Page
        // one" or "Page two".
        EXPECT_FALSE(texts->join(u' ').contains(u"line"_s));
    }
    for (const int page : {1, 2}) {
        const auto before = render(original, page);
        const auto after = render(unstamped->outputFile, page);
        if (before && after) {
            // The image bytes must be equal, so any leftover mark or shifted graphics state would
            // show.
            EXPECT_EQ(*before, *after) << "page " << page;
        }
    }
}

// Text wider than the page is shrunk onto it, or text extraction, which keeps what lies on
// the page, finds none of it.
TEST(QbpdftoolStamp, StampsOnAPageSmallerThanTheirTextStayOnThePage)
{
    for (const QByteArray &side : {QByteArrayLiteral("3"), QByteArrayLiteral("40")}) {
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + side + " " + side + "] >>");
        // One stamp at a time: on so small a page they would lie over each other.
        for (qsizetype option = 0; option < kStamps.size(); option += 2) {
            // Offsets 0, 2 and 4 pick the header, the footer and the watermark, each with its text
            // at the next index.
            const QByteArray withStamp = stamped(kStamps.mid(option, 2), pdf.build());
            ASSERT_FALSE(withStamp.isEmpty());
            expectCheckedClean(withStamp);
            if (const auto texts = pageTexts(withStamp)) {
                // simplified() turns line breaks and runs of spaces into single spaces, so the
                // text is found even if extraction breaks it up.
                EXPECT_TRUE(texts->value(0).simplified().contains(kStamps.at(option + 1)))
                    << side.constData() << " " << texts->value(0).toStdString();
            }
        }
    }
}

TEST(QbpdftoolStamp, RestampingOnePagesHeaderInSharedResourcesLeavesTheOtherPageAlone)
{
    const QByteArray withStamps = stamped(kStamps, sharedResourcesPages());
    ASSERT_FALSE(withStamps.isEmpty());
    // Both pages carry a header by now. Page 1's is to be replaced, not joined by a second one,
    // while page 2 keeps its own.
    const QByteArray restamped = stamped({u"--header"_s, u"New top"_s, u"--pages"_s, u"1"_s}, withStamps);
    ASSERT_FALSE(restamped.isEmpty());
    expectCheckedClean(restamped);
    if (const auto texts = pageTexts(restamped)) {
        EXPECT_TRUE(texts->value(0).contains(u"New top"_s));
        EXPECT_FALSE(texts->value(0).contains(u"Top line"_s));
        EXPECT_TRUE(texts->value(1).contains(u"Top line"_s));
    }
    // The text could be right while the drawing changed, so page 2 is compared as an image too.
    const auto before = render(withStamps, 2);
    const auto after = render(restamped, 2);
    if (before && after) {
        EXPECT_EQ(*before, *after);
    }
}

TEST(QbpdftoolStamp, StampWithoutTextsOrWithAPageOutsideTheDocumentIsAUsageError)
{
    const QByteArray pdf = sharedResourcesPages();
    // The first run names no text to stamp, the second asks for page 3 of two. Both end with 2,
    // the code for wrong usage.
    for (const QStringList &options : {QStringList{}, QStringList{u"--header"_s, u"H"_s, u"--pages"_s, u"3"_s}}) {
        const auto run = runQbpdftool(QStringList{u"stamp"_s, u"{in}"_s, u"{out}"_s} + options, pdf);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, 2) << run->output.constData();
    }
}

namespace {

// One page, 300 wide and 400 high in its own space, turned by `rotate` when shown, with a small
// mark in the middle so that it is not empty.
QByteArray rotatedPage(int rotate)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate " + QByteArray::number(rotate)
                   + " /Resources << >> /Contents 4 0 R >>");
    // The mark spans 140 to 160 across and 190 to 210 up, centred on 150 200, the middle of the
    // page. Turning the page by any quarter leaves it in the middle.
    pdf.setStream(4, "", "0 g 140 190 20 20 re f");
    return pdf.build();
}

// The rectangle around the dark pixels of the image, empty when there are none.
QRect darkArea(const QImage &image)
{
    // The area starts as a null rectangle, which adds nothing to a union, so the first dark pixel
    // alone sets it.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST(QbpdftoolStamp, StampsLandOnTheViewedPageWhateverItsRotation)
{
    struct Case
    {
        const char *option;
        bool top;
    };
    for (const int rotate : {0, 90, 180, 270}) {
        // A turn by 90 or 270 swaps the sides, so the page is seen 400 wide and 300 high.
        const bool quarter = rotate % 180 != 0;
        const QSize viewed = quarter ? QSize(400, 300) : QSize(300, 400);
        // The band of the stamp and the middle mark in view; nothing else may be drawn.
        for (const Case &stampCase : {Case{"--footer", false}, Case{"--header", true}}) {
            const QByteArray pdf =
                stamped({QString::fromLatin1(stampCase.option), u"Edge text"_s}, rotatedPage(rotate));
            ASSERT_FALSE(pdf.isEmpty());
            expectCheckedClean(pdf);
            const auto image = renderedFirstPage(pdf);
            if (!image)
                GTEST_SKIP() << "pdftoppm is not installed";
            // This also fixes the scale at one pixel per point, which the pixel positions below
            // depend on.
            ASSERT_EQ(image->size(), viewed) << rotate;
            // The band is 36 pixels high. For a footer on the unrotated page it covers rows 364 to
            // 399.
            const QRect band(0, stampCase.top ? 0 : viewed.height() - 36, viewed.width(), 36);
            const QRect text = darkArea(image->copy(band));
            EXPECT_GT(darkPixels(*image, band), 0) << stampCase.option << " " << rotate;
            // Level text, written left to right across the middle of the band.
            EXPECT_GT(text.width(), 2 * text.height()) << stampCase.option << " " << rotate;
            const QRect rest = stampCase.top ? QRect(0, 36, viewed.width(), viewed.height() - 36)
                                             : QRect(0, 0, viewed.width(), viewed.height() - 36);
            // The mark's corner is at 140 190 when the page is seen upright and at 190 140 after a
            // quarter turn.
            const QRect mark((viewed.width() - 20) / 2, (viewed.height() - 20) / 2, 20, 20);
            // The copied part counts from its own corner, so the area is moved back into the
            // image's coordinates. Below a header, a mark found at row 154 of the copy is row 190
            // of the page. Equality leaves no room for dark pixels anywhere else outside the band.
            EXPECT_EQ(darkArea(image->copy(rest)).translated(rest.topLeft()), mark)
                << stampCase.option << " " << rotate;
        }
    }
}
