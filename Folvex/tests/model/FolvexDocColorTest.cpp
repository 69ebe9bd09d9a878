/*
 * Runs folvexdoc's colour and font commands and checks what they print, draw and save. Each test
 * starts the tool through the fixture's run(), which points it at a settings folder of the test's
 * own, so a colour stored by one run is there for the next run of the same test. The input is a
 * one-page PDF with a black square, or a text box added to it. Printed state is checked first, and
 * checks that need an outside program come last, so that a missing program skips only those.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "support/PdfBuilder.h"

#include <QFile>
#include <QImage>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolvexDocColor : public FolderTest
{
protected:
    // folvexdoc with its user defaults in the test's folder.
    ToolRun run(const QStringList &arguments) const
    {
        // The lambda below captures these bytes by value, so the pointer it gives to setenv is
        // valid whenever it is called.
        const QByteArray config = path(u"config"_s).toLocal8Bit();
        return folvexdoc(arguments, [config] { setenv("XDG_CONFIG_HOME", config.constData(), 1); });
    }
    QString squarePage() const
    {
        PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R]", "");
        // The page's /Annots array refers to object 5, so the annotation must be set under that
        // number. It has a border colour and no /IC entry, hence the black stroke the tests start
        // from.
        pdf.set(5, "<< /Type /Annot /Subtype /Square /Rect [300 300 400 350] /C [0 0 0] >>");
        return file(u"square.pdf"_s, pdf.build());
    }
};

QRgb pixelOf(const QString &png, int x, int y)
{
    return QImage(png).convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace

TEST_F(FolvexDocColor, PaletteEndsWithNoColourAndCustom)
{
    const ToolRun palette = run({u"palette"_s});
    ASSERT_EQ(palette.status, 0) << qPrintable(palette.err);
    QStringList lines = palette.out.trimmed().split(u'\n');
    ASSERT_TRUE(lines.first().startsWith(u"count "_s));
    const int count = lines.takeFirst().mid(6).toInt();
    EXPECT_GE(count, 32);
    ASSERT_EQ(lines.size(), count);
    // Indexes start at 0 and the two special entries come last: with a count of 40, entry 38 must
    // be none and entry 39 custom.
    EXPECT_EQ(lines.last(), u"%1 custom"_s.arg(count - 1));
    EXPECT_EQ(lines.at(count - 2), u"%1 none"_s.arg(count - 2));
    for (const QString &line : lines.mid(0, count - 2))
        EXPECT_EQ(line.split(u", "_s).size(), 4) << qPrintable(line);
}

TEST_F(FolvexDocColor, SwatchesOfFillOpacityAndStroke)
{
    const QString red = path(u"red.png"_s);
    const ToolRun fill = run({u"swatch"_s, u"--fill"_s, u"1,0,0,1"_s, u"-o"_s, red});
    ASSERT_EQ(fill.status, 0) << qPrintable(fill.err);
    // Red is the first group's base; no stroke is the no-colour entry.
    EXPECT_TRUE(fill.out.startsWith(u"index 2 "_s)) << qPrintable(fill.out);
    // A grey that no palette entry matches has a dash in place of an index.
    EXPECT_TRUE(run({u"swatch"_s, u"--fill"_s, u"0.3,0.31,0.32,1"_s, u"-o"_s, path(u"grey.png"_s)}).out.startsWith(u"index - "_s));
    EXPECT_EQ(QImage(red).size(), QSize(24, 24));
    const QRgb centre = pixelOf(red, 12, 12);
    EXPECT_GE(qRed(centre), 252);
    EXPECT_LE(qGreen(centre), 3);
    EXPECT_LE(qBlue(centre), 3);

    const QString half = path(u"half.png"_s);
    ASSERT_EQ(run({u"swatch"_s, u"--fill"_s, u"1,0,0,1"_s, u"--opacity"_s, u"50"_s, u"-o"_s, half}).status, 0);
    // Half of 255 is 127.5, so an alpha from 124 to 132 passes.
    EXPECT_NEAR(qAlpha(pixelOf(half, 12, 12)), 128, 4);

    const QString ring = path(u"ring.png"_s);
    ASSERT_EQ(run({u"swatch"_s, u"--stroke"_s, u"0,0,1,1"_s, u"-o"_s, ring}).status, 0);
    // qRgb sets alpha to 255, so this also demands a fully opaque border; the centre must stay
    // transparent because no fill was given.
    EXPECT_EQ(pixelOf(ring, 12, 5), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(pixelOf(ring, 12, 12)), 0);

    EXPECT_EQ(run({u"swatch"_s, u"--fill"_s, u"nan,0,0,1"_s, u"-o"_s, ring}).status, 2);
}

TEST_F(FolvexDocColor, PicksColourTheSelectedSquareAsOneStepEach)
{
    const QString out = path(u"coloured.pdf"_s);
    const ToolRun pick = run({u"color-button"_s, squarePage(), u"--page"_s, u"1"_s, u"--select"_s, u"1"_s,
                              u"--pick"_s, u"strokeColor"_s, u"1,0,0,1"_s, u"--pick"_s, u"opacity"_s, u"40"_s,
                              u"-o"_s, out});
    ASSERT_EQ(pick.status, 0) << qPrintable(pick.err);
    EXPECT_TRUE(pick.out.startsWith(u"stroke 0.00, 0.00, 0.00, 1.00\n"_s)) << qPrintable(pick.out);
    EXPECT_TRUE(pick.out.contains(u"applied strokeColor 1.00, 0.00, 0.00, 1.00\nstroke 1.00, 0.00, 0.00, 1.00\n"_s));
    // The opacity pick is applied as a stroke colour too: it keeps the red of the pick before and
    // turns 40 percent into an alpha of 0.40.
    EXPECT_TRUE(pick.out.contains(u"applied strokeColor 1.00, 0.00, 0.00, 0.40\n"_s));
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf is not installed: the saved colours are not read by an outside reader";
    const QString plain = path(u"plain.pdf"_s);
    // The saved file is rewritten with its objects in plain text, since a byte search finds
    // nothing inside compressed object streams.
    runProgram(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, out, plain});
    QFile saved(plain);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // An array may be written on one line or with an element on each, so both layouts are
    // accepted. The alpha is not part of /C; it is saved as /CA.
    EXPECT_TRUE(bytes.contains("/C [\n    1\n    0\n    0\n  ]") || bytes.contains("/C [ 1 0 0 ]")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("/CA 0.4")) << bytes.constData();
    EXPECT_TRUE(qpdfFindsNoErrors(out));
}

TEST_F(FolvexDocColor, ToolColoursAreRememberedAcrossRuns)
{
    const QString page = squarePage();
    const ToolRun store = run({u"color-button"_s, page, u"--tool"_s, u"100"_s, u"--pick"_s, u"strokeColor"_s, u"0,1,0,1"_s});
    ASSERT_EQ(store.status, 0) << qPrintable(store.err);
    EXPECT_TRUE(store.out.contains(u"stored 100-strokeColor 0.00, 1.00, 0.00, 1.00\n"_s)) << qPrintable(store.out);
    // This run picks nothing, so the green can come only from what the run before stored. Tool 101
    // still starts black, as the key of a stored colour begins with the tool's number.
    EXPECT_TRUE(run({u"color-button"_s, page, u"--tool"_s, u"100"_s}).out.startsWith(u"stroke 0.00, 1.00, 0.00, 1.00\n"_s));
    EXPECT_TRUE(run({u"color-button"_s, page, u"--tool"_s, u"101"_s}).out.startsWith(u"stroke 0.00, 0.00, 0.00, 1.00\n"_s));
    EXPECT_TRUE(run({u"color-button"_s, page, u"--tool"_s, u"5"_s, u"--highlight"_s, u"5000"_s})
                    .out.startsWith(u"stroke 0.00, 0.00, 1.00, 1.00\n"_s));
    EXPECT_TRUE(run({u"color-button"_s, page, u"--tool"_s, u"13"_s}).out.contains(u"enabled no\n"_s));

    const ToolRun none = run({u"color-button"_s, page, u"--tool"_s, u"100"_s, u"--pick"_s, u"strokeColor"_s, u"none"_s});
    EXPECT_TRUE(none.out.contains(u"stored 100-strokeColor nil\nstroke none\n"_s)) << qPrintable(none.out);
}

TEST_F(FolvexDocColor, FontBarSetsFamilyFaceSizeAndAlignmentOfATextBox)
{
    const QString boxed = path(u"boxed.pdf"_s);
    const ToolRun add = run({u"add-text"_s, squarePage(), u"-o"_s, boxed, u"--page"_s, u"1"_s, u"--at"_s, u"100"_s,
                             u"600"_s, u"--text"_s, u"Hello"_s});
    ASSERT_EQ(add.status, 0) << qPrintable(add.err);
    const QString out = path(u"fonts.pdf"_s);
    const ToolRun bar = run({u"font-bar"_s, boxed, u"--page"_s, u"1"_s, u"--select"_s, u"1"_s, u"family"_s,
                             u"DejaVu Serif"_s, u"bold"_s, u"on"_s, u"size"_s, u"18"_s, u"align"_s, u"center"_s,
                             u"-o"_s, out, u"size"_s, u"0"_s, u"size"_s, u"5000"_s});
    ASSERT_EQ(bar.status, 0) << qPrintable(bar.err);
    // A printed state begins with name, so splitting there gives the starting state at index 0 and
    // one more after each of the six settings, seven in all.
    const QStringList states = bar.out.split(u"name "_s, Qt::SkipEmptyParts);
    ASSERT_EQ(states.size(), 7);
    EXPECT_TRUE(states[2].startsWith(u"DejaVu Serif Bold\nsize 12\nbold on enabled\n"_s)) << qPrintable(states[2]);
    EXPECT_TRUE(states[3].contains(u"size 18\n"_s));
    EXPECT_TRUE(states[4].endsWith(u"align center\n"_s));
    // Size 0 brings 18 back to 12, and size 5000 changes nothing, so the last two states are
    // equal.
    EXPECT_TRUE(states[5].contains(u"size 12\n"_s));
    EXPECT_EQ(states[6], states[5]);
    if (!have(u"pdffonts"_s))
        GTEST_SKIP() << "pdffonts is not installed: the saved font is not read by an outside reader";
    EXPECT_TRUE(toolOutput(u"pdffonts"_s, {out}).contains(u"DejaVuSerif-Bold"_s));
}

TEST_F(FolvexDocColor, FontMenuListsEveryFamilyWithItsFaces)
{
    const ToolRun menu = run({u"font-menu"_s});
    ASSERT_EQ(menu.status, 0);
    const QStringList lines = menu.out.split(u'\n', Qt::SkipEmptyParts);
    if (!have(u"fc-list"_s))
        GTEST_SKIP() << "fc-list is not installed";
    // fc-list can give several names for one family, separated by commas; the menu is held to the
    // first.
    for (const QString &family : toolOutput(u"fc-list"_s, {u":"_s, u"family"_s}).split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(lines.contains(family.section(u',', 0, 0))) << qPrintable(family);
    const qsizetype dejaVu = lines.indexOf(u"DejaVu Sans"_s);
    if (dejaVu >= 0)
        EXPECT_TRUE(lines.mid(dejaVu + 1).contains(u"\tBold"_s));
}
