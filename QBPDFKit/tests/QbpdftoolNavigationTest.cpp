/*
 * Checks how qbpdftool reads destinations, attachments, outlines and form fields, and what becomes
 * of them when assemble builds a new file from chosen pages. The run helper expects success,
 * returns what was printed and hands the written file over through a pointer, so a test assembles
 * first and then lists or searches the result. Some checks search the raw bytes of the new file,
 * to show that an object was carried over or left out.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Three pages with different texts; page 1 links to page 3 and has a named destination "end";
// one embedded file.
QByteArray navigationDocument()
{
    // withPages numbers the pages 4, 6 and 8, each followed by its content stream, and the font is
    // object 3. The destinations and the replaced page below depend on these numbers.
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 12 Tf 72 700 Td (one) Tj ET"},
                                            {612, 792, "BT /F1 12 Tf 72 700 Td (two) Tj ET"},
                                            {612, 792, "BT /F1 12 Tf 72 700 Td (three) Tj ET"}});
    // Object 99 is never defined, so "nowhere" is a name whose destination has no page.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Dests << /end [8 0 R /Fit] /nowhere [99 0 R /Fit] >> "
               "/Names << /EmbeddedFiles << /Names [(a.txt) << /Type /Filespec /F (a.txt) /EF << /F 21 0 R >> >>] >> >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /Dest [8 0 R /Fit] >>] >>");
    pdf.setStream(21, "/Type /EmbeddedFile", "hello");
    return pdf.build();
}

// Expectations do not stop the caller: without a result it gets an empty array, and the array
// behind output stays as it was.
QByteArray run(const QStringList &arguments, const QByteArray &input, QByteArray *output = nullptr)
{
    const auto result = runQbpdftool(arguments, input);
    EXPECT_TRUE(result && !result->crashed && result->exitCode == 0) << (result ? result->output.constData() : "");
    if (output && result)
        *output = result->outputFile;
    return result ? result->output : QByteArray();
}

}

TEST(QbpdftoolNavigation, DestsAndAttachments)
{
    // Each line holds the page number and the name, with a dash where the destination leads to no
    // page.
    EXPECT_EQ(run({u"dests"_qs, u"{in}"_qs}, navigationDocument()), QByteArray("3 end\n- nowhere\n"));
    // The line gives the size in bytes, the MD5 digest of "hello" and the file name.
    EXPECT_EQ(run({u"attachments"_qs, u"{in}"_qs}, navigationDocument()), QByteArray("5 5d41402abc4b2a76b9719d911017c592 a.txt\n"));
}

TEST(QbpdftoolNavigation, AssembleKeepsPagesAndDropsLinksToPagesNotTaken)
{
    QByteArray assembled;
    // In the page list z stands for the last page, so the new file holds page 3 and then page 1.
    run({u"assemble"_qs, u"{out}"_qs, u"{in}:z,1"_qs}, navigationDocument(), &assembled);
    const auto pages = runQbpdftool({u"text"_qs, u"{in}"_qs}, assembled);
    ASSERT_TRUE(pages);
    // Pages are separated by form feeds. Trimming first removes one at the end, which would
    // otherwise count as an extra page.
    EXPECT_EQ(pages->output.trimmed().split('\f').size(), 2);
    EXPECT_TRUE(pages->output.startsWith("three")) << pages->output.constData();
    // Page 1's link led to page 3, which was taken: it stays, and leads to the new first page.
    EXPECT_TRUE(assembled.contains("/Subtype /Link")) << assembled.constData();
    QByteArray withoutThird;
    // Without page 3 the link on page 1 has no target and must go. The text of page 3 must be gone
    // too, so its content is not carried along unused.
    run({u"assemble"_qs, u"{out}"_qs, u"{in}:1-2"_qs}, navigationDocument(), &withoutThird);
    EXPECT_FALSE(withoutThird.contains("/Subtype /Link"));
    EXPECT_FALSE(withoutThird.contains("three"));
    if (const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, withoutThird)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

TEST(QbpdftoolNavigation, AssembleCarriesTheOutlineEntriesOfThePagesItTakes)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, "BT /F1 12 Tf 72 700 Td (one) Tj ET"},
                                            {612, 792, "BT /F1 12 Tf 72 700 Td (two) Tj ET"},
                                            {612, 792, "BT /F1 12 Tf 72 700 Td (three) Tj ET"}});
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 30 0 R >>");
    // The three entries are siblings joined by /Next and /Prev, so leaving out the middle one
    // means joining its neighbours anew.
    pdf.set(30, "<< /Type /Outlines /First 31 0 R /Last 33 0 R /Count 3 >>");
    pdf.set(31, "<< /Title (First) /Parent 30 0 R /Next 32 0 R /Dest [4 0 R /Fit] >>");
    pdf.set(32, "<< /Title (Second) /Parent 30 0 R /Prev 31 0 R /Next 33 0 R /Dest [6 0 R /Fit] >>");
    pdf.set(33, "<< /Title (Third) /Parent 30 0 R /Prev 32 0 R /Dest [8 0 R /Fit] >>");
    QByteArray assembled;
    // Page 3 becomes page 1 and page 1 becomes page 2, so Third is expected before First, each
    // with its new page number.
    run({u"assemble"_qs, u"{out}"_qs, u"{in}:3,1"_qs}, pdf.build(), &assembled);
    // The entry of the page left out goes; the others follow their pages' new order.
    EXPECT_EQ(run({u"outline"_qs, u"{in}"_qs}, assembled), QByteArray("0 1 Third\n0 2 First\n"));
    if (const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, assembled)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}


namespace {

// Two pages under a form: a radio group "form.radio" with a widget on each page, a text field
// "form.name" on page 1, a field "lone" on page 2 whose /Parent is no dictionary, and the
// form's default appearance, resources, appearance flag and calculation order.
QByteArray formDocument()
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    // /Fields names just the root, object 32. The field "lone" is not in it and can be found only
    // through the annotations of page 2.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [32 0 R] /DA (/Helv 0 Tf 0 g) "
               "/DR << /Font << /Helv 41 0 R >> >> /NeedAppearances true /CO [31 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 22 0 R] >>");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Annots [21 0 R 24 0 R] >>");
    pdf.set(32, "<< /T (form) /Kids [30 0 R 31 0 R] >>");
    // 49152 is 32768 + 16384, the flags for a radio group and for one that cannot be switched off
    // by a click. Its value b belongs to the widget on page 2; the one on page 1 is Off.
    pdf.set(30, "<< /FT /Btn /Ff 49152 /T (radio) /V /b /Parent 32 0 R /Kids [20 0 R 21 0 R] >>");
    pdf.set(31, "<< /FT /Tx /T (name) /V (Ann) /Parent 32 0 R /Kids [22 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /Rect [10 10 30 30] /Parent 30 0 R /AS /Off "
                "/AP << /N << /a 40 0 R /Off 40 0 R >> >> >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /Rect [10 10 30 30] /Parent 30 0 R /AS /b "
                "/AP << /N << /b 40 0 R /Off 40 0 R >> >> >>");
    pdf.set(22, "<< /Type /Annot /Subtype /Widget /Rect [50 10 150 30] /Parent 31 0 R >>");
    // Object 40 is the stream that serves as an appearance, so following /Parent does not lead to
    // a field.
    pdf.set(24, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (lone) /V (x) /Rect [50 50 150 70] /Parent 40 0 R >>");
    pdf.setStream(40, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
    pdf.set(41, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

}

TEST(QbpdftoolNavigation, AssembleKeepsTheFormOfThePagesItTakes)
{
    const QByteArray form = formDocument();
    const QByteArray fields = run({u"fields"_qs, u"{in}"_qs}, form);
    // The listing of the source is the yardstick for the assembled file, so a wrong one ends the
    // test here.
    ASSERT_EQ(fields, "Btn form.radio = b\nTx form.name = Ann\nTx lone = x\n");

    QByteArray whole;
    const QByteArray log = run({u"assemble"_qs, u"{out}"_qs, u"{in}"_qs}, form, &whole);
    EXPECT_EQ(run({u"fields"_qs, u"{in}"_qs}, whole), fields);
    // The parent that is no field is left behind, said once; its field stays.
    EXPECT_EQ(log.count("parent is missing"), 1) << log.constData();
    EXPECT_TRUE(whole.contains("/NeedAppearances true")) << whole.constData();
    EXPECT_TRUE(whole.contains("/DA (/Helv 0 Tf 0 g)"));
    EXPECT_TRUE(whole.contains("/CO ["));
    // The font is reached through the form's /DR, so finding it shows that the resources came
    // along, not just the entry naming them.
    EXPECT_TRUE(whole.contains("/BaseFont /Helvetica"));

    // One page: the group keeps the widget that moves, and its value.
    QByteArray first;
    // Page 1 brings one radio widget and the text field; "lone" stays behind with page 2. The
    // group still reports b although the widget for b was not taken.
    run({u"assemble"_qs, u"{out}"_qs, u"{in}:1"_qs}, form, &first);
    EXPECT_EQ(run({u"fields"_qs, u"{in}"_qs}, first), "Btn form.radio = b\nTx form.name = Ann\n");
    if (const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, first)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}
