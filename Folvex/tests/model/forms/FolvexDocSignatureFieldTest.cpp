/*
 * Drives the folvexdoc tool's sig-field command on small PDFs made on the spot, and checks the
 * report it prints, its exit status and the PDFs it writes. One test reads a field, puts ink into
 * it, takes the ink out again and then tries bad input. The other draws two new fields, the second
 * into the file that the first run saved, so one run's result reaches the next through the disk.
 * Saved results are also given to qpdf as an outside reader.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FolvexDocSignatureFieldTest, SigFieldShowsTheMarkerAndTakesInkUndoably)
{
    QTemporaryDir folder;
    const QString form = ModelFixtures::writeFile(
        folder, u"form.pdf"_s,
        ModelFixtures::pagesWithFields({{"/FT /Sig /T (Wide)", "/FT /Sig /T (Narrow) /MK << >> /Border [0 0 0]"}}));
    // The index counts the page's fields from 0, so 0 is Wide and 1 is Narrow.
    const ToolRun wide = folvexdoc({u"sig-field"_s, form, u"--page"_s, u"1"_s, u"--index"_s, u"0"_s});
    ASSERT_EQ(wide.status, 0) << wide.err.toStdString();
    // The field is 80 by 20 points. The width allows a stamp scale of 80/112 = 0.714286 and the
    // height 20/22 = 0.909, and the smaller one holds.
    EXPECT_EQ(wide.out, u"field Wide 10.00 10.00 90.00 30.00\nappearance no\nstamp sign-here\nmarker brackets 16 12\nstamp-scale 0.714286\n"_s);

    const QString ink = ModelFixtures::writeFile(folder, u"ink.pdf"_s, PdfBuilder::withPages(1).build());
    const QString out = folder.filePath(u"inked.pdf"_s);
    const ToolRun applied =
        folvexdoc({u"sig-field"_s, form, u"--page"_s, u"1"_s, u"--index"_s, u"0"_s, u"--apply"_s, ink, u"-o"_s, out});
    ASSERT_EQ(applied.status, 0) << applied.err.toStdString();
    EXPECT_TRUE(applied.out.contains(u"appearance yes"_s));
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    // The ink is applied and undone within one run, so the report shows the state after the undo.
    // No output file is named here.
    const ToolRun undone = folvexdoc(
        {u"sig-field"_s, form, u"--page"_s, u"1"_s, u"--index"_s, u"0"_s, u"--apply"_s, ink, u"--undo"_s});
    EXPECT_TRUE(undone.out.contains(u"appearance no"_s));

    // Ink that is no PDF is refused and changes nothing.
    const QString bad = ModelFixtures::writeFile(folder, u"bad.pdf"_s, "not a pdf");
    const ToolRun refused =
        folvexdoc({u"sig-field"_s, form, u"--page"_s, u"1"_s, u"--index"_s, u"0"_s, u"--apply"_s, bad});
    EXPECT_EQ(refused.status, 1);
    // The page has two fields, so index 2 is the first one out of range. It ends with 1, as
    // refused ink does.
    EXPECT_EQ(folvexdoc({u"sig-field"_s, form, u"--page"_s, u"1"_s, u"--index"_s, u"2"_s}).status, 1);
}

TEST(FolvexDocSignatureFieldTest, SigFieldNewDrawsNamedFieldsWithTheTool)
{
    QTemporaryDir folder;
    const QString blank = ModelFixtures::writeFile(folder, u"blank.pdf"_s, ModelFixtures::pages(1));
    const QString first = folder.filePath(u"first.pdf"_s);
    const ToolRun one = folvexdoc({u"sig-field"_s, blank, u"-o"_s, first, u"--page"_s, u"1"_s, u"--new"_s, u"--at"_s,
                                   u"100"_s, u"700"_s, u"--size"_s, u"150"_s, u"60"_s});
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    // The point given with --at is the top left corner, and y grows upwards: the field reaches
    // from 700 down to 700 - 60 = 640.
    EXPECT_EQ(one.out, u"field SignatureField1 100.00 640.00 250.00 700.00\nappearance no\nstamp sign-here\nmarker brackets 16 12\n"
                       u"stamp-scale 1\n"_s);
    // A click gives the tool's size, widened to the least a signature field has.
    const ToolRun two = folvexdoc(
        {u"sig-field"_s, first, u"-o"_s, folder.filePath(u"second.pdf"_s), u"--page"_s, u"1"_s, u"--new"_s, u"--at"_s,
         u"100"_s, u"500"_s});
    ASSERT_EQ(two.status, 0) << two.err.toStdString();
    // The input already holds SignatureField1, hence the number 2. Without --size the field is 120
    // by 50, so its bottom is 500 - 50 = 450.
    EXPECT_TRUE(two.out.startsWith(u"field SignatureField2 100.00 450.00 220.00 500.00\n"_s)) << two.out.toStdString();
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, folder.filePath(u"second.pdf"_s)}).status, 0);
    // Drawing a new field and picking an existing one exclude each other. Such a call ends with 2,
    // unlike the 1 for a field that is not there.
    EXPECT_EQ(folvexdoc({u"sig-field"_s, blank, u"--page"_s, u"1"_s, u"--new"_s, u"--index"_s, u"0"_s}).status, 2);
}
