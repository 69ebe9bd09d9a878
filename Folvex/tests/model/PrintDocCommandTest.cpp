/*
 * Runs the folvexdoc tool's print-doc command on small PDFs built in the test and compares the
 * sheets it writes with the source pages, both rendered by external tools. One test follows a page
 * range from source to sheets and checks how bad ranges are refused; the other checks that stamps
 * keep their resources. Both assert a zero exit status before reading the output, and a missing
 * tool skips the test instead of failing it.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class PrintDocCommandTest : public FolderTest
{
};

TEST_F(PrintDocCommandTest, PrintsTheChosenPagesAsTheyAreDrawn)
{
    if (!have(u"qpdf"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs qpdf and pdftoppm";
    // Five pages, each filled with its own shade: a sheet renders like its page when its shade
    // and placement match.
    std::vector<PdfBuilder::Page> pages;
    // The shades run 0.0, 0.2, 0.4, 0.6, 0.8, so page 3 gets 0.4 and page 5 gets 0.8. Neighbouring
    // pages differ by about 51 of 255 grey levels, well over the tolerance of 16 below.
    for (int index = 0; index < 5; ++index)
        pages.push_back({612, 792, QByteArray::number(index * 0.2, 'f', 1) + " g 100 100 300 500 re f"});
    const QString source = file(u"in.pdf"_s, PdfBuilder::withPages(pages).build());
    const QString out = path(u"out.pdf"_s);
    const ToolRun printed = folvexdoc({u"print-doc"_s, source, u"-o"_s, out, u"--pages"_s, u"3-5"_s});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.out, u"pages 3\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    // At 18 dpi a 612 x 792 page becomes 153 x 198 pixels. With -singlefile pdftoppm adds no page
    // number, so the result is name.pgm.
    const auto render = [&](const QString &pdf, int page, const QString &name) {
        runProgram(u"pdftoppm"_s, {u"-r"_s, u"18"_s, u"-gray"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                   QString::number(page), u"-singlefile"_s, pdf, path(name)});
        return QImage(path(name + u".pgm"_s));
    };
    // Sheets count from 1 again: page 3 becomes sheet 1 and page 5 becomes sheet 3.
    for (const auto &[sheet, page] : {std::pair{1, 3}, std::pair{3, 5}}) {
        const QImage expected = render(source, page, u"page"_s);
        const QImage actual = render(out, sheet, u"sheet"_s);
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(actual.size(), expected.size());
        // The limit is a fiftieth of 30294 pixels, 605; a wrong shade over the rectangle's 75 x
        // 125 pixels would give about 9375.
        qsizetype different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x)
                different += std::abs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y))) > 16;
        }
        // Edges may fall on neighbouring pixels.
        EXPECT_LT(different, expected.width() * expected.height() / 50) << "sheet " << sheet;
    }

    // A page past the end gives status 1, a range that cannot be read gives 2.
    EXPECT_EQ(folvexdoc({u"print-doc"_s, source, u"-o"_s, out, u"--pages"_s, u"6"_s}).status, 1);
    EXPECT_EQ(folvexdoc({u"print-doc"_s, source, u"-o"_s, out, u"--pages"_s, u"x"_s}).status, 2);
}

// Stamps whose appearances hold resources of different kinds under the same numbers (a picture,
// a graphics state) print each with its own: the pictures are on the sheet and it renders like
// the page with its stamps.
TEST_F(PrintDocCommandTest, StampsPrintWithTheirOwnPictures)
{
    if (!have(u"pdfimages"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdfimages and pdftoppm";
    constexpr int stampCount = 6;
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    QByteArray annotations;
    for (int index = 0; index < stampCount; ++index) {
        // Stamp n owns objects 10 + 4n (annotation), the next one (appearance) and the one after
        // (its resource), so numbers never collide.
        const quint32 first = 10 + 4 * index;
        const bool picture = index % 2 == 0;
        const QByteArray box = QByteArray::number(50 + 80 * index) + " 300 " + QByteArray::number(120 + 80 * index) + " 370";
        pdf.set(first, "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [" + box + "] /AP << /N " + QByteArray::number(first + 1)
                           + " 0 R >> >>");
        const QByteArray resource = picture ? "/XObject << /Im0 " : "/ExtGState << /GS0 ";
        pdf.setStream(first + 1, "/Type /XObject /Subtype /Form /BBox [0 0 70 70] /Resources << " + resource
                                     + QByteArray::number(first + 2) + " 0 R >> >>",
                      picture ? "q 70 0 0 70 0 0 cm /Im0 Do Q" : "/GS0 gs 0 0 1 rg 0 0 70 70 re f");
        if (picture) {
            // The length is given because the data holds zero bytes: 2 x 2 pixels x 3 components =
            // 12.
            pdf.setStream(first + 2, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                          QByteArray("\xff\0\0\0\xff\0\0\0\xff\xff\xff\0", 12));
        } else {
            pdf.set(first + 2, "<< /Type /ExtGState /ca 0.5 >>");
        }
        annotations += QByteArray::number(first) + " 0 R ";
    }
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + annotations + "] >>");
    pdf.setStream(4, "", "0 g 50 500 500 50 re f");
    const QString source = file(u"stamps.pdf"_s, pdf.build());
    const QString out = path(u"out.pdf"_s);
    const ToolRun printed = folvexdoc({u"print-doc"_s, source, u"-o"_s, out});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();

    const QString images = toolOutput(u"pdfimages"_s, {u"-list"_s, out});
    // Stamps 0, 2 and 4 carry pictures, so three are listed.
    EXPECT_EQ(images.count(u" rgb "_s), stampCount / 2) << images.toStdString();
    EXPECT_FALSE(images.contains(u"wrong type"_s)) << images.toStdString();
    EXPECT_GT(shareOfPixelsWithin10Percent(firstPageRender(out, path(u"sheet"_s)), firstPageRender(source, path(u"page"_s))),
              0.995);
}
