#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray imagePage()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "0 0 1 rg 10 10 30 30 re f q 40 0 0 40 100 100 cm /Im1 Do Q q 20 0 0 20 20 150 cm /Im1 Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  "\x80");
    return pdf.build();
}

std::optional<ToolRun> qbpdftool(const QStringList &arguments, const QByteArray &input)
{
    return runTool(QStringLiteral(QBPDFTOOL_PATH), arguments, input);
}

} // namespace

TEST(QbpdftoolContentEditing, ObjectsListsWhatThePageDrawsAndRemoveAtTakesExactlyTheHitImage)
{
    const auto listed = qbpdftool({u"objects"_s, u"{in}"_s, u"--page"_s, u"1"_s}, imagePage());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->exitCode, 0);
    EXPECT_TRUE(listed->output.startsWith("path 9.00 9.00 41.00 41.00\n"
                                          "image 100.00 100.00 140.00 140.00\n"
                                          "image 20.00 150.00 40.00 170.00\n"))
        << listed->output.constData();

    const auto removed = qbpdftool({u"remove-at"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"120"_s, u"120"_s},
                                   imagePage());
    ASSERT_TRUE(removed);
    ASSERT_EQ(removed->exitCode, 0) << removed->output.constData();
    const auto after = qbpdftool({u"objects"_s, u"{in}"_s, u"--page"_s, u"1"_s}, removed->outputFile);
    EXPECT_FALSE(after->output.contains("image 100.00"));
    EXPECT_TRUE(after->output.contains("image 20.00 150.00"));
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, removed->outputFile)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }

    const auto missed = qbpdftool({u"remove-at"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"190"_s, u"5"_s},
                                  imagePage());
    EXPECT_EQ(missed->exitCode, 1);
}
