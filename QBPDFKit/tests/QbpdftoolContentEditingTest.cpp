/*
 * Runs qbpdftool over small PDFs built in memory and checks how it lists what a page draws,
 * removes the drawing at a point, and turns rotated pages upright. Each test hands the built bytes
 * to a run as {in} and passes the outputFile of one run on to the next run or to another tool.
 * qpdf, pdfinfo and pdftoppm act as independent judges; their checks sit under an if, so a tool
 * that gives no result drops just its own check.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One image object is drawn twice, so removing a hit must take away one drawing and leave the
// object usable for the other.
QByteArray imagePage()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    // An image fills the unit square, so its matrix gives the box: 40 0 0 40 100 100 covers 100 to
    // 140 both ways, and 20 0 0 20 20 150 covers x 20 to 40, y 150 to 170.
    pdf.setStream(5, "", "0 0 1 rg 10 10 30 30 re f q 40 0 0 40 100 100 cm /Im1 Do Q q 20 0 0 20 20 150 cm /Im1 Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  "\x80");
    return pdf.build();
}

} // namespace

TEST(QbpdftoolContentEditing, ObjectsListsWhatThePageDrawsAndRemoveAtTakesExactlyTheHitImage)
{
    const auto listed = runQbpdftool({u"objects"_s, u"{in}"_s, u"--page"_s, u"1"_s}, imagePage());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->exitCode, 0);
    // Entries come in drawing order. The path's box reaches one unit beyond the filled rectangle
    // on each side: 10 to 40 is listed as 9 to 41.
    EXPECT_TRUE(listed->output.startsWith("path 9.00 9.00 41.00 41.00\n"
                                          "image 100.00 100.00 140.00 140.00\n"
                                          "image 20.00 150.00 40.00 170.00\n"))
        << listed->output.constData();

    // The point 120, 120 lies inside the first image's box and outside the boxes of the path and
    // the second image.
    const auto removed = runQbpdftool({u"remove-at"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"120"_s, u"120"_s},
                                      imagePage());
    ASSERT_TRUE(removed);
    ASSERT_EQ(removed->exitCode, 0) << removed->output.constData();
    const auto after = runQbpdftool({u"objects"_s, u"{in}"_s, u"--page"_s, u"1"_s}, removed->outputFile);
    EXPECT_FALSE(after->output.contains("image 100.00"));
    EXPECT_TRUE(after->output.contains("image 20.00 150.00"));
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, removed->outputFile)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }

    // The point 190, 5 is on the page but in none of the three boxes; hitting nothing is an error,
    // not a silent copy.
    const auto missed = runQbpdftool({u"remove-at"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"190"_s, u"5"_s},
                                     imagePage());
    EXPECT_EQ(missed->exitCode, 1);
}

TEST(QbpdftoolContentEditing, ObjectsListsInlineImagesAndImagesOfAnyFilterWhoseLengthIsIndirect)
{
    // The lengths of the content and of the JPEG 2000 image are objects of their own, read only
    // while the page is parsed: the document must still be there.
    const QByteArray content = "q 40 0 0 40 100 100 cm /Im1 Do Q q 10 0 0 5 20 150 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q";
    PdfBuilder pdf;
    // Objects kept in an object stream can be located only through a cross-reference stream, so
    // this form goes with the setCompressed calls.
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    pdf.setCompressed(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.setCompressed(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.setCompressed(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 9 0 R /Contents 5 0 R >>");
    pdf.setCompressed(9, "<< /XObject << /Im1 6 0 R >> >>");
    // The dictionary is written out by hand so that /Length can be a reference, to object 8 here
    // and to object 7 for the image.
    pdf.set(5, "<< /Length 8 0 R >>\nstream\n" + content + "\nendstream");
    pdf.set(8, QByteArray::number(content.size()));
    pdf.set(6, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Filter /JPXDecode /Length 7 0 R >>\nstream\n0123\nendstream");
    pdf.set(7, "4");
    const auto listed = runQbpdftool({u"objects"_s, u"{in}"_s, u"--page"_s, u"1"_s}, pdf.build());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->exitCode, 0);
    EXPECT_TRUE(listed->output.contains("image 100.00 100.00 140.00 140.00\ninline-image 20.00 150.00 30.00 155.00\n"))
        << listed->output.constData();
}

TEST(QbpdftoolContentEditing, UnrotateTurnsEveryPageUprightAndDrawsItTheSame)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // /Rotate is inherited: page 4 overrides it with 90, while page 6 has none of its own and is
    // turned by 270.
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 /Rotate 270 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 /Contents 5 0 R >>");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /CropBox [20 10 180 90] /Contents 5 0 R >>");
    // Both pages share this stream although they are turned differently, so a change made for one
    // must not reach the other. The two unequal rectangles make a wrong turn visible.
    pdf.setStream(5, "", "0 0 1 rg 20 10 60 30 re f 1 0 0 rg 150 60 20 20 re f");
    const QByteArray rotated = pdf.build();
    const auto unrotated = runQbpdftool({u"unrotate"_s, u"{in}"_s, u"{out}"_s}, rotated);
    ASSERT_TRUE(unrotated);
    ASSERT_EQ(unrotated->exitCode, 0) << unrotated->output.constData();
    if (const auto boxes = runTool(u"pdfinfo"_s, {u"-box"_s, u"-f"_s, u"1"_s, u"-l"_s, u"2"_s, u"{in}"_s},
                                   unrotated->outputFile)) {
        const QString report = QString::fromUtf8(boxes->output);
        EXPECT_EQ(report.count(QRegularExpression(u"rot:\\s+0\\n"_s)), 2) << boxes->output.constData();
    }
    for (const QString &page : {u"1"_s, u"2"_s}) {
        // At 72 dpi one pixel is one point. Without an output name pdftoppm writes the picture to
        // standard output, where the run captures it.
        const QStringList render{u"-r"_s, u"72"_s, u"-gray"_s, u"-f"_s, page, u"-l"_s, page, u"{in}"_s};
        const auto before = runTool(u"pdftoppm"_s, render, rotated);
        const auto after = runTool(u"pdftoppm"_s, render, unrotated->outputFile);
        if (before && after) {
            // Two empty pictures would compare equal, so the first must hold something.
            EXPECT_FALSE(before->output.isEmpty());
            EXPECT_EQ(before->output, after->output) << "page " << page.toStdString();
        }
    }
}
