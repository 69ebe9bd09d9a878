/*
 * Replaces a word in text that a page draws through a form, then has pdftotext read the result and
 * qpdf check its structure. A second run looks for a word that does not occur and must fail. The
 * outside programs are optional, and their checks are left out when they give no result.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two lines in a text object drawn by a form, the word to replace twice on the first.
QByteArray formTextPage()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    // The page's own resources name only the form. The font /T1 is found in the form's resources,
    // so the text can be read only with those.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /XObject << /Fm1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "q 1 0 0 1 20 30 cm /Fm1 Do Q");
    // Td counts from the start of the current line, so "Nothing else" starts at 10 80 in the form,
    // which the page's cm moves to 30 110.
    pdf.setStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << /Font << /T1 3 0 R >> >>",
                  "BT /T1 12 Tf 10 100 Td (The cat sat. ) Tj (The cat ran.) Tj 0 -20 Td (Nothing else) Tj ET");
    return pdf.build();
}

} // namespace

TEST(QbpdftoolReplaceText, EveryOccurrenceReadsAsTheNewWordAndTheRestStays)
{
    const auto replaced = runQbpdftool({u"replace-text"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"--find"_s,
                                        u"cat"_s, u"--with"_s, u"dog"_s},
                                       formTextPage());
    ASSERT_TRUE(replaced);
    ASSERT_EQ(replaced->exitCode, 0) << replaced->output.constData();
    const auto text = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, replaced->outputFile);
    if (text) {
        EXPECT_TRUE(text->output.contains("The dog sat.")) << text->output.constData();
        EXPECT_TRUE(text->output.contains("The dog ran.")) << text->output.constData();
        EXPECT_TRUE(text->output.contains("Nothing else")) << text->output.constData();
        // The search covers the whole extracted text, so one replaced occurrence out of two is not
        // enough.
        EXPECT_FALSE(text->output.contains("cat")) << text->output.constData();
    }
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, replaced->outputFile)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }

    // A word that is not found ends with exit code 1.
    const auto missing = runQbpdftool({u"replace-text"_s, u"{in}"_s, u"{out}"_s, u"--page"_s, u"1"_s, u"--find"_s,
                                       u"cow"_s, u"--with"_s, u"dog"_s},
                                      formTextPage());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->exitCode, 1);
}
