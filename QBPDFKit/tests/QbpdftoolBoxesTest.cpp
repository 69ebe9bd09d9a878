/*
 * Checks how qbpdftool reports page boxes and font resources, using small documents built in
 * memory. The boxes document puts defaults on the Pages node, so that the pages show inheritance,
 * overriding and an unusable crop box. Expected lines are looked up whole in the output, in
 * whatever order they come.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

// Three pages under a Pages node that gives them a crop box and a rotation: the first keeps
// both, the second overrides them, the third has a crop box without area.
QByteArray boxedDocument()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 595 842]"
               " /CropBox [20.5 30 500 800] /Rotate -90 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [612 792 0 0] /CropBox [-10 100 700 400] /Rotate 450 >>");
    pdf.set(5, "<< /Type /Page /Parent 2 0 R /CropBox [10 10 10 400] /Rotate 0 >>");
    return pdf.build();
}

} // namespace

TEST(QbpdftoolBoxes, InheritedClippedAndTurnedBoxes)
{
    const auto run = runQbpdftool({QStringLiteral("boxes"), QStringLiteral("{in}")},
                                  boxedDocument());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 0) << run->output.constData();
    const QList<QByteArray> lines = run->output.split('\n');
    // Everything is inherited here, and -90 degrees is given as 270.
    EXPECT_TRUE(lines.contains("1 media 0 0 595 842 crop 20.5 30 500 800 rotate 270")) << run->output.constData();
    // Reversed media corners are put in order, the crop box is cut to the media box (-10 becomes
    // 0, 700 becomes 612), and 450 degrees is 90 after a full turn.
    EXPECT_TRUE(lines.contains("2 media 0 0 612 792 crop 0 100 612 400 rotate 90")) << run->output.constData();
    // A crop box of zero width gives way to the inherited media box.
    EXPECT_TRUE(lines.contains("3 media 0 0 595 842 crop 0 0 595 842 rotate 0")) << run->output.constData();
}

TEST(QbpdftoolFonts, OneLinePerFontResource)
{
    const auto run = runQbpdftool({QStringLiteral("fonts"), QStringLiteral("{in}")},
                                  PdfBuilder::withPages(2).build());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 0) << run->output.constData();
    const QList<QByteArray> lines = run->output.split('\n');
    EXPECT_TRUE(lines.contains("1 F1 Type1 Helvetica -")) << run->output.constData();
    EXPECT_TRUE(lines.contains("2 F1 Type1 Helvetica -")) << run->output.constData();
}
