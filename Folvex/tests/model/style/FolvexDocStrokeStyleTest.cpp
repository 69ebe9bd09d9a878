/*
 * Runs the folvexdoc tool with its line-preview, dash, stroke-style, fill-style and shadow-style
 * commands and checks what it prints, the status it ends with and the files it writes. Drawings
 * are judged from the pixels of a rendered preview, and saved annotations from the PDF text that
 * qpdf unpacks. Stroke choices go to the selected annotations, or become the defaults of a tool
 * when nothing is selected. Those defaults outlive a run, so the fixture gives each test a
 * configuration folder of its own. Where pdftoppm or qpdf is not installed, the checks that need
 * it are skipped.
 */
#include "model/ModelFixtures.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// findExecutable gives an empty string when the program is not on the search path, which lets a
// test skip instead of failing on a machine without it.
bool have(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A page with a note (object 1) and a red line half a point wide (object 2).
QByteArray noteAndLine()
{
    // The order of the two dictionaries matters, since the tests select them by number. The /Rect
    // of the line lies 10 points outside its ends on each side: 90 to 310 around 100 to 300.
    return ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /Contents (note) >>",
         "<< /Type /Annot /Subtype /Line /Rect [90 90 310 210] /L [100 100 300 200] /C [1 0 0] "
         "/BS << /W 0.5 >> >>"});
}

// The values a run printed last for each key.
QMap<QString, QString> lastValues(const QString &out)
{
    // Inserting a key again replaces its value, so the state printed after the last choice wins. A
    // line such as "stored 98-patternArray nil" is filed under "stored", so several of them leave
    // just the last; tests that need each one search the whole output instead.
    QMap<QString, QString> values;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        // With no space in the line indexOf gives -1, and both left(-1) and mid(0) return the
        // whole line, so it becomes its own key and value.
        const qsizetype space = line.indexOf(u' ');
        values.insert(line.left(space), line.mid(space + 1));
    }
    return values;
}

// The test framework builds a new fixture object for each test, so m_config is a new, empty folder
// every time and a default stored by one test cannot change what another reads.
class FolvexDocStrokeStyle : public FolderTest
{
protected:
    // Has to be set before the first folvexdoc call of the test, or that run would look for its
    // settings in the real configuration folder of the user.
    void SetUp() override { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    // The grey levels of the line preview rendered at 720 dpi: 10 pixels a point, y down.
    QImage preview(const QStringList &options)
    {
        const QString pdf = path(u"preview.pdf"_s);
        const ToolRun run = folvexdoc(QStringList{u"line-preview"_s} + options + QStringList{u"-o"_s, pdf});
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        QProcess render;
        // With -singlefile the output name gets no page number, and -gray makes it a .pgm, hence
        // the fixed name preview.pgm below.
        render.start(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, u"720"_s, u"-singlefile"_s, pdf, path(u"preview"_s)});
        // The picture can only be read once pdftoppm has ended. If it failed, the image is null
        // and a test should check the size before reading pixels.
        render.waitForFinished();
        return QImage(path(u"preview.pgm"_s));
    }

private:
    QTemporaryDir m_config;
};

int greyAt(const QImage &image, double xPoints, double yPointsUp)
{
    // The preview is 14 points high, so y up turns into a row by subtracting from 14: y = 7 is row
    // 70, y = 3 is row 110 and y = 11 is row 30. Fractions of a pixel are cut off.
    return qGray(image.pixel(int(xPoints * 10), int((14 - yPointsUp) * 10)));
}

} // namespace

TEST_F(FolvexDocStrokeStyle, LinePreviewsDrawEndsDashesAndNoLine)
{
    // A skip leaves the test at once, so the key check below is left out as well.
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdftoppm";
    const ToolRun key = folvexdoc({u"line-preview"_s, u"--start"_s, u"4"_s, u"--style"_s, u"1"_s, u"--end"_s, u"0"_s,
                                   u"-o"_s, path(u"key.pdf"_s)});
    // The key lists start, style and end in that order, whatever the order of the options.
    EXPECT_EQ(key.out, u"key 4,1,0\n"_s);

    const QImage butt = preview({u"--start"_s, u"4"_s, u"--style"_s, u"1"_s, u"--end"_s, u"0"_s});
    // 44 by 14 points at 10 pixels a point. An assertion rather than an expectation, because the
    // loops below would read outside a smaller image.
    ASSERT_EQ(butt.size(), QSize(440, 140));
    // Start 4 is a bar across the line: column x = 6 has to be dark from 3 to 11 points, 4 points
    // to each side of the line at y = 7.
    for (double y = 3; y <= 11; y += 0.5)
        EXPECT_LT(greyAt(butt, 6, y), 128) << y;
    // Style 1 is solid, so no sample on the middle row may be light.
    for (double x = 7; x <= 37; x += 0.5)
        EXPECT_LT(greyAt(butt, x, 7), 128) << x;

    const QImage dashed = preview({u"--start"_s, u"7"_s, u"--style"_s, u"3"_s, u"--end"_s, u"7"_s});
    int gaps = 0;
    // Counts the places where a dark pixel is followed by a light one along the middle row. An
    // unbroken line would give 0. The last pair read is 369 and 370, well inside the width of 440.
    for (int x = 70; x < 370; ++x)
        gaps += qGray(dashed.pixel(x, 70)) < 128 && qGray(dashed.pixel(x + 1, 70)) >= 128;
    EXPECT_GE(gaps, 3);

    // Style 0 draws no line, and the row right of x = 300 stays light although end 4 was asked
    // for: without a line its ends are not drawn either.
    const QImage none = preview({u"--start"_s, u"4"_s, u"--style"_s, u"0"_s, u"--end"_s, u"4"_s, u"--show-none"_s});
    for (int x = 301; x < 440; ++x)
        EXPECT_GE(qGray(none.pixel(x, 70)), 128) << x;
    // Looks for the darkest pixel in the middle of the row. It must lie between 61 and 239, so
    // something grey is drawn there, neither a black line nor plain white.
    int darkest = 255;
    for (int x = 180; x <= 260; ++x)
        darkest = std::min(darkest, qGray(none.pixel(x, 70)));
    EXPECT_GT(darkest, 60);
    EXPECT_LT(darkest, 240);
}

TEST_F(FolvexDocStrokeStyle, DashStylesAndPatternsConvert)
{
    // Each pair is checked in both directions, so the two conversions have to be inverses for
    // these styles: 3 gives 1,2,0,0 and 1,2,0,0 gives 3.
    for (const auto &[style, pattern] : {std::pair{u"2"_s, u"1,1,0,0"_s}, std::pair{u"3"_s, u"1,2,0,0"_s},
                                         std::pair{u"4"_s, u"7,2,0,0"_s}, std::pair{u"5"_s, u"8,2,1,2"_s}}) {
        EXPECT_EQ(folvexdoc({u"dash"_s, u"--style"_s, style}).out, u"pattern "_s + pattern + u'\n');
        EXPECT_EQ(folvexdoc({u"dash"_s, u"--pattern"_s, pattern}).out, u"style "_s + style + u'\n');
    }
    // Only an exact match of the pattern names a dash style. 1,2,0,0 is style 3, but the bare 1,2
    // gives 0 and 1,2,0,0.5 gives 1. Order counts too: 8,2,1,2 is style 5, while 2,8,2,1 falls
    // back to 1.
    const struct
    {
        QString pattern;
        QString style;
    } cases[] = {{u"1,2"_s, u"0"_s}, {u"8,2,1,2"_s, u"5"_s}, {u"2,8,2,1"_s, u"1"_s}, {u"1,2,0,0.5"_s, u"1"_s},
                 {u"solid"_s, u"1"_s}, {u"none"_s, u"0"_s}};
    for (const auto &c : cases)
        EXPECT_EQ(folvexdoc({u"dash"_s, u"--pattern"_s, c.pattern}).out, u"style "_s + c.style + u'\n') << qPrintable(c.pattern);
    // A pattern that is not made of numbers ends with status 2, whereas a width that is refused
    // ends with 1 (see the last checks of the defaults test).
    EXPECT_EQ(folvexdoc({u"dash"_s, u"--pattern"_s, u"1,x"_s}).status, 2);
}

TEST_F(FolvexDocStrokeStyle, ChoicesFollowAndStyleTheSelection)
{
    // The variable already hides the method of the same name inside its own initializer, so the
    // call needs this->.
    const QString file = this->file(u"page.pdf"_s, noteAndLine());
    // One note in the selection is enough to turn off style, ends and width, although the line
    // alone offers them.
    const ToolRun both = folvexdoc({u"stroke-style"_s, file, u"--select"_s, u"1,2"_s});
    ASSERT_EQ(both.status, 0) << qPrintable(both.err);
    EXPECT_EQ(lastValues(both.out).value(u"style-enabled"_s), u"no"_s);
    EXPECT_EQ(lastValues(both.out).value(u"ends"_s), u"none"_s);
    EXPECT_EQ(lastValues(both.out).value(u"width-enabled"_s), u"no"_s);

    const ToolRun line = folvexdoc({u"stroke-style"_s, file, u"--select"_s, u"2"_s});
    EXPECT_EQ(lastValues(line.out).value(u"ends"_s), u"both"_s);
    EXPECT_EQ(lastValues(line.out).value(u"width"_s), u"0.5"_s);

    // A dash needs a point of width.
    const ToolRun dotted = folvexdoc({u"stroke-style"_s, file, u"--select"_s, u"2"_s, u"style"_s, u"2"_s});
    EXPECT_EQ(lastValues(dotted.out).value(u"width"_s), u"1"_s);
    EXPECT_EQ(lastValues(dotted.out).value(u"style"_s), u"2"_s);

    const QString saved = path(u"styled.pdf"_s);
    // Several choices in one run are given as name and value pairs. The values checked below are
    // the last ones printed, after all of the pairs have been applied.
    const ToolRun styled = folvexdoc({u"stroke-style"_s, file, u"-o"_s, saved, u"--select"_s, u"2"_s, u"end"_s, u"7"_s,
                                      u"style"_s, u"3"_s, u"custom-width"_s, u"3.5"_s});
    ASSERT_EQ(styled.status, 0) << qPrintable(styled.err);
    const auto values = lastValues(styled.out);
    EXPECT_EQ(values.value(u"end"_s), u"7"_s);
    EXPECT_EQ(values.value(u"style"_s), u"3"_s);
    EXPECT_EQ(values.value(u"width"_s), u"3.5"_s);
    // A custom width shows up twice in the output: as the width itself, 3.5, and as width-tag 6.
    EXPECT_EQ(values.value(u"width-tag"_s), u"6"_s);
    // Placed after the checks of the printed values, so those still run on a machine without qpdf.
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "needs qpdf";
    QProcess check;
    // qpdf ends with 0 only if it found neither errors nor warnings, so this also catches a
    // damaged structure that a viewer would repair silently.
    check.start(u"qpdf"_s, {u"--check"_s, saved});
    check.waitForFinished();
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().constData();
    QProcess qdf;
    // The saved file may hold its objects compressed. This form writes them out as plain text, and
    // "-" sends it to standard output, so the expressions below can find the dictionaries.
    qdf.start(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, saved, u"-"_s});
    qdf.waitForFinished();
    // Latin-1 maps each byte to one character, so binary stream data cannot upset the conversion.
    const QString text = QString::fromLatin1(qdf.readAllStandardOutput());
    // End 7 is written as ClosedArrow in second place, and the start, which was not chosen, stays
    // None.
    EXPECT_TRUE(text.contains(QRegularExpression(u"/LE\\s*\\[\\s*/None\\s*/ClosedArrow\\s*\\]"_s)));
    // The capture stops at the first ">", which is enough for a border dictionary with nothing
    // nested in it. In this page only the line has a /BS.
    const QRegularExpressionMatch border = QRegularExpression(u"/BS\\s*<<([^>]*)>>"_s).match(text);
    ASSERT_TRUE(border.hasMatch());
    EXPECT_TRUE(border.captured(1).contains(u"/D"_s)) << qPrintable(border.captured(1));
    EXPECT_TRUE(border.captured(1).contains(QRegularExpression(u"/W\\s*3\\.5"_s))) << qPrintable(border.captured(1));
}

TEST_F(FolvexDocStrokeStyle, ACalloutOffersItsStartOnly)
{
    const QString file = this->file(
        u"callout.pdf"_s,
        ModelFixtures::pageWithAnnotations({"<< /Type /Annot /Subtype /FreeText /IT /FreeTextCallout "
                                            "/Rect [250 440 500 600] /CL [250 450 300 520 350 520] "
                                            "/DA (/Helv 12 Tf 0 g) /Contents (c) /LE /None >>"}));
    const QString saved = path(u"arrow.pdf"_s);
    const ToolRun run = folvexdoc({u"stroke-style"_s, file, u"-o"_s, saved, u"--select"_s, u"1"_s, u"start"_s, u"5"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // Checks the order of the first three lines as well as their values, which a lookup by key
    // would not notice.
    EXPECT_TRUE(run.out.startsWith(u"style-enabled yes\nwidth-enabled yes\nends start\n"_s)) << qPrintable(run.out);
    EXPECT_EQ(lastValues(run.out).value(u"start"_s), u"5"_s);
    // A second run on the saved file shows that the start was written into the PDF and not merely
    // echoed by the first.
    const ToolRun again = folvexdoc({u"stroke-style"_s, saved, u"--select"_s, u"1"_s});
    EXPECT_EQ(lastValues(again.out).value(u"start"_s), u"5"_s);
}

TEST_F(FolvexDocStrokeStyle, WithNothingSelectedChoicesBecomeTheToolsDefaults)
{
    const QString file = this->file(u"page.pdf"_s, noteAndLine());
    // Without --select the choice goes to the tool named by --tool. Style 3 is stored as its
    // pattern, the same 1,2,0,0 that the dash command gives.
    const ToolRun scribble = folvexdoc({u"stroke-style"_s, file, u"--tool"_s, u"99"_s, u"style"_s, u"3"_s});
    ASSERT_EQ(scribble.status, 0) << qPrintable(scribble.err);
    EXPECT_TRUE(scribble.out.contains(u"stored 99-patternArray 1,2,0,0\n"_s)) << qPrintable(scribble.out);
    // A new run with no choice reads the default back from the configuration folder. The line
    // breaks around "style 3" make it match a whole line.
    EXPECT_EQ(folvexdoc({u"stroke-style"_s, file, u"--tool"_s, u"99"_s}).out.count(u"\nstyle 3\n"_s), 1);

    const ToolRun polygon = folvexdoc({u"stroke-style"_s, file, u"--tool"_s, u"98"_s, u"width"_s, u"4"_s});
    EXPECT_TRUE(polygon.out.contains(u"stored 98-strokeWidth 4\n"_s)) << qPrintable(polygon.out);
    // No line, then a width again: the pattern goes and comes back as solid.
    const ToolRun none = folvexdoc({u"stroke-style"_s, file, u"--tool"_s, u"98"_s, u"style"_s, u"0"_s, u"width"_s, u"2"_s});
    EXPECT_TRUE(none.out.contains(u"stored 98-patternArray nil\n"_s)) << qPrintable(none.out);
    EXPECT_TRUE(none.out.contains(u"stored 98-patternArray solid\n"_s)) << qPrintable(none.out);
    EXPECT_EQ(lastValues(none.out).value(u"style"_s), u"1"_s);

    // A document that takes no changes still lets the tool keep a default.
    const QString locked = this->file(u"locked.pdf"_s, ModelFixtures::encrypted(noteAndLine(), u"user"_s, u"owner"_s,
                                                                              0xFFFFFFFC & ~quint32(8)));
    // The mask comes to 0xFFFFFFF4, which clears the permission to modify the document. It is
    // opened with the user password because the owner password would lift that limit.
    const ToolRun readOnly = folvexdoc({u"stroke-style"_s, locked, u"--password"_s, u"user"_s, u"--tool"_s, u"101"_s,
                                        u"style"_s, u"4"_s});
    EXPECT_EQ(readOnly.status, 0) << qPrintable(readOnly.err);
    EXPECT_TRUE(readOnly.out.contains(u"stored 101-patternArray 7,2,0,0\n"_s)) << qPrintable(readOnly.out);

    // 145 is a proper number but out of range. NaN is tried separately because it compares false
    // with any limit, so a test such as "greater than the maximum" would not stop it.
    EXPECT_EQ(folvexdoc({u"stroke-style"_s, file, u"custom-width"_s, u"145"_s}).status, 1);
    EXPECT_EQ(folvexdoc({u"stroke-style"_s, file, u"custom-width"_s, u"nan"_s}).status, 1);
}

TEST_F(FolvexDocStrokeStyle, FillAndShadowTexts)
{
    const QString png = path(u"fill.png"_s);
    // Two stops of five numbers each follow the axis: red at 0 on the left edge, blue at 1 on the
    // right.
    const QString text = u"axial:0.000,0.500,1.000,0.500:0.000,1.000,0.000,0.000,1.000,1.000,0.000,0.000,1.000,1.000"_s;
    const ToolRun fill = folvexdoc({u"fill-style"_s, text, u"--paint"_s, u"200"_s, u"100"_s, u"-o"_s, png});
    ASSERT_EQ(fill.status, 0) << qPrintable(fill.err);
    // The text must come back unchanged, down to its three decimals.
    EXPECT_EQ(fill.out, u"type 2\nstring "_s + text + u'\n');
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(200, 100));
    // Samples rows 0, 33, 66 and 99, so the top and bottom edges are included. The differences in
    // red and blue are added up: red 253 with blue 1 gives 3 and passes, red 252 with blue 1 gives
    // 4 and fails.
    for (int y = 0; y < 100; y += 33) {
        EXPECT_LE(std::abs(qRed(image.pixel(0, y)) - 255) + qBlue(image.pixel(0, y)), 3);
        EXPECT_LE(std::abs(qBlue(image.pixel(199, y)) - 255) + qRed(image.pixel(199, y)), 3);
    }
    EXPECT_EQ(folvexdoc({u"shadow-style"_s, u""_s}).out, u"enabled no\nstring \n"_s);
    const QString shadow = u"0.00, 0.00, 0.00, 0.50:90.00:3.00:3.00"_s;
    // The shadow text also has to survive reading and writing exactly, including the spaces
    // between the colour values.
    EXPECT_EQ(folvexdoc({u"shadow-style"_s, shadow}).out, u"enabled yes\nstring "_s + shadow + u'\n');
}
