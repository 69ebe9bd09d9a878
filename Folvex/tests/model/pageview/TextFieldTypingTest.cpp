/*
 * Checks typing into text fields: which changes the rules admit, how the form's scripts rewrite or
 * refuse input, how Tab moves on, and how a size-to-fit font and a password are saved. Most tests
 * run the command line tool's type command on a freshly built form, passing steps such as keys,
 * paste, select, tab and commit, and compare the lines it prints for each step. The rules and the
 * font fitting are also called directly through TextFieldEditing, where exact limits matter. Saved
 * files are expanded with qpdf so that their contents can be searched as text.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/forms/TextFieldEditing.h"

#include "support/PdfBuilder.h"

#include <QFile>
#include <QFont>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Text fields in Tab order: Short (MaxLen 5), Line (one line), Upper (a keystroke script that
// upper-cases), Checked (value "old", a validate script refusing "bad"), Fit (sized to fit) and
// Secret (a password).
QByteArray typingForm()
{
    // The order of this list sets the object numbers, the positions and the Tab order. Brackets
    // inside the scripts are escaped because each script is a PDF literal string. A font size of 0
    // in /DA asks for a size that fits, and /Ff 8192 is the password bit.
    const QList<QByteArray> fields{
        "/T (Short) /MaxLen 5",
        "/T (Line)",
        "/T (Upper) /AA << /K << /S /JavaScript /JS (if \\(!event.willCommit\\) event.change = event.change.toUpperCase\\(\\);) >> >>",
        "/T (Checked) /V (old) /AA << /V << /S /JavaScript /JS (event.rc = event.value != \"bad\";) >> >>",
        "/T (Fit) /DA (/Helv 0 Tf 0 g)",
        "/T (Secret) /Ff 8192",
    };
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray references;
    for (qsizetype index = 0; index < fields.size(); ++index) {
        // Fields are 100 wide, 16 high and 40 apart going down: index 2 gets the rectangle [50 620
        // 150 636].
        const QByteArray y = QByteArray::number(700 - 40 * index);
        pdf.set(quint32(10 + index), "<< /Type /Annot /Subtype /Widget /FT /Tx " + fields.at(index) + " /Rect [50 " + y
                                         + " 150 " + QByteArray::number(700 - 40 * index + 16) + "] /P 4 0 R >>");
        references += QByteArray::number(10 + index) + " 0 R ";
    }
    // Objects 1 and 4 of the ready-made page are replaced to hook in the fields, while its font 3
    // and contents 5 stay in use.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [" + references + "] >>");
    // The same objects serve as the page's annotations and as the form's fields, since each one is
    // field and widget in one dictionary.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + references + "] /DA (/Helv 10 Tf 0 g) >> >>");
    return pdf.build();
}

class TextFieldTypingTest : public FolderTest
{
protected:
    // Builds the form anew for each call, so steps from one run cannot affect the next, and
    // returns the tool's output lines without empty ones. A failing run is reported but does not
    // stop the test.
    QStringList type(const QString &field, const QStringList &steps)
    {
        const ToolRun run = folvexdoc(QStringList{u"type"_s, file(u"form.pdf"_s, typingForm()), u"--field"_s, field} + steps);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out.split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(TextFieldTypingTest, TheLengthLimitAndLinesRefuseChanges)
{
    const TextFieldEditing::Rules limited{5, false, false, false};
    // The change replaces the characters from start up to end, and the limit applies to the
    // result: replacing one character of "abcde" gives 5 - 1 + 1 = 5 and passes, while adding "f"
    // gives 6 and is refused. Either kind of line break is refused in a one-line field, even with
    // room to spare.
    const struct
    {
        const char *text;
        qsizetype start, end;
        const char *change;
        bool admitted;
    } cases[] = {
        {"abcd", 4, 4, "e", true},   {"abcde", 5, 5, "f", false}, {"abcde", 1, 2, "x", true},
        {"abcde", 0, 5, "", true},   {"", 0, 0, "a\nb", false},   {"ab", 0, 0, "c\r", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextFieldEditing::admits(limited, QString::fromUtf8(c.text), c.start, c.end, QString::fromUtf8(c.change)),
                  c.admitted)
            << c.text << " + " << c.change;
    }
    // A limit of 0 means no limit, and the second rule lets line breaks in.
    EXPECT_TRUE(TextFieldEditing::admits({0, true, false, false}, u"x"_s, 1, 1, u"a\nb"_s));

    // Each key prints a line, so the four skipped ones are "a" to "abcd". The fifth fills the
    // field and the sixth is refused without changing the text.
    EXPECT_EQ(type(u"Short"_s, {u"keys"_s, u"abcdef"_s}).mid(4),
              (QStringList{u"text abcde"_s, u"refused f"_s}));
    // A paste with a line break is refused as a whole, not trimmed, so the second paste starts
    // from an empty field. The tool prints the break as a backslash and n.
    EXPECT_EQ(type(u"Line"_s, {u"paste"_s, u"a\nb"_s, u"paste"_s, u"ab"_s}),
              (QStringList{u"refused a\\nb"_s, u"text ab"_s}));
}

TEST_F(TextFieldTypingTest, ScriptsRewriteRefuseAndTabMovesOn)
{
    EXPECT_EQ(type(u"Upper"_s, {u"keys"_s, u"abc"_s}).last(), u"text ABC"_s);
    // The validate script runs at commit, not while typing, and its refusal puts the old value
    // back.
    const QStringList refused = type(u"Checked"_s, {u"keys"_s, u"bad"_s, u"commit"_s});
    EXPECT_TRUE(refused.contains(u"value old"_s)) << refused.join(u'|').toStdString();
    const QStringList taken = type(u"Checked"_s, {u"keys"_s, u"good"_s, u"commit"_s});
    EXPECT_TRUE(taken.contains(u"value good"_s)) << taken.join(u'|').toStdString();
    EXPECT_EQ(type(u"Short"_s, {u"tab"_s, u"tab"_s}), (QStringList{u"focus Line"_s, u"focus Upper"_s}));
}

TEST_F(TextFieldTypingTest, ASizeToFitFieldShrinksItsFont)
{
    // Sixty wide letters cannot fit a field 100 points wide at the default size, so the font has
    // to shrink.
    const QString long60 = QString(60, u'W');
    const QString out = path(u"out.pdf"_s);
    const ToolRun run = folvexdoc({u"type"_s, file(u"form.pdf"_s, typingForm()), u"-o"_s, out, u"--field"_s, u"Fit"_s,
                                   u"keys"_s, long60, u"commit"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The commit ends with a line "font" and the size, which is read from the last line here.
    ASSERT_EQ(lines.last().section(u' ', 0, 0), u"font"_s);
    const double size = lines.last().section(u' ', 1).toDouble();
    EXPECT_LT(size, TextFieldEditing::kDefaultSize);
    EXPECT_GE(size, TextFieldEditing::kSmallestSize);
    EXPECT_TRUE(lines.contains(u"value "_s + long60));
    if (!have(u"pdftotext"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "pdftotext or qpdf is not installed";
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {out, u"-"_s}).contains(u"WWWW"_s));
    // Other readers find the fitted size in the saved default appearance.
    const QString expanded = path(u"expanded.pdf"_s);
    // Expanding the file takes compression and object streams away, so the entry can be found by a
    // plain byte search.
    runProgram(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, out, expanded});
    QFile saved(expanded);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("/DA (/Helv " + QByteArray::number(size) + " Tf")) << size;

    // With the fitted size written over the 0, the field still fits: shorter text grows back.
    const QStringList again = type(u"Fit"_s, {u"keys"_s, long60, u"select"_s, u"0"_s, u"60"_s, u"keys"_s, u"W"_s,
                                              u"commit"_s});
    EXPECT_EQ(again.last(), u"font "_s + QString::number(TextFieldEditing::kDefaultSize)) << again.join(u'|').toStdString();

    // Shorter text grows back, never past the default size.
    QFont font(u"Helvetica"_s);
    // The third argument is the size in use and the fourth the largest allowed, so a lone W climbs
    // from the shrunk size back to 12 and stops there.
    const double shrunk = TextFieldEditing::fittedSize(long60, font, 12, 12, {96, 12}, false);
    EXPECT_LT(shrunk, 12);
    EXPECT_EQ(TextFieldEditing::fittedSize(u"W"_s, font, shrunk, 12, {96, 12}, false), 12);
    // Five hundred letters fit at no readable size; the result stops at the lower bound instead of
    // going on towards zero.
    EXPECT_GE(TextFieldEditing::fittedSize(QString(500, u'W'), font, 12, 12, {96, 12}, false), 5.5);
}

TEST_F(TextFieldTypingTest, APasswordStaysOutOfTheFile)
{
    const QString out = path(u"out.pdf"_s);
    const ToolRun run = folvexdoc({u"type"_s, file(u"form.pdf"_s, typingForm()), u"-o"_s, out, u"--field"_s, u"Secret"_s,
                                   u"keys"_s, u"hunter2"_s, u"commit"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The tool reports the typed value, so its absence from the file below is not just a sign that
    // typing failed.
    EXPECT_TRUE(run.out.contains(u"value hunter2\n"_s)) << run.out.toStdString();
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf is not installed";
    const QString expanded = path(u"expanded.pdf"_s);
    // Searching the file as saved could miss a password inside a compressed stream, so the
    // expanded copy is searched.
    runProgram(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, out, expanded});
    QFile saved(expanded);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("hunter2"));
}
