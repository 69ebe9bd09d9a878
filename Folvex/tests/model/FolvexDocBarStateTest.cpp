/*
 * Runs the folvexdoc tool through a helper and compares its printed text and exit status with
 * fixed expectations. The bar-state cases feed it a PDF, a page and optional selection, tool and
 * width, then read the palette, context and overflow lines. The highlight-colors case instead
 * prepares a settings file and points the tool at it through the environment.
 */
#include "model/ModelFixtures.h"

#include "platform/UserDefaults.h"
#include "support/TestCorpus.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One picture selected with the edit tool: six image commands, the first at the right end; a
// narrow bar puts the ones that do not fit into the overflow menu.
TEST(FolvexDocBarStateTest, ImageCommandsAndTheirOverflow)
{
    QTemporaryDir folder;
    const QString path = ModelFixtures::writeFile(folder, u"image.pdf"_s, ModelFixtures::pageDrawingOneImage());
    const QStringList image{u"bar-state"_s, path, u"--page"_s, u"1"_s, u"--select"_s, u"1"_s, u"--tool"_s, u"1"_s};

    const ToolRun wide = folvexdoc(image);
    ASSERT_EQ(wide.status, 0) << wide.err.toStdString();
    EXPECT_EQ(wide.out, u"palette annotation\nselected 1\ncontext expandImage: deskewAndAdjustImage: resampleImage: "
                        "adjustImage: cropImage: makeTransparent:\noverflow -\n"_s);

    // At width 200 only the last command of the wide list stays in the bar. The other five move to
    // the overflow in reverse order, so cropImage, the neighbour of the one kept, comes first.
    const ToolRun narrow = folvexdoc(image + QStringList{u"--width"_s, u"200"_s});
    EXPECT_EQ(narrow.out, u"palette annotation\nselected 1\ncontext makeTransparent:\n"
                          "overflow cropImage: adjustImage: resampleImage: deskewAndAdjustImage: expandImage:\n"_s);

    // With nothing selected there are no context commands, and an empty list prints as a dash.
    const ToolRun drawing = folvexdoc({u"bar-state"_s, path, u"--page"_s, u"1"_s, u"--tool"_s, u"98"_s});
    EXPECT_EQ(drawing.out, u"palette drawing\nselected 98\ncontext -\noverflow -\n"_s);

    // The page has one image, so 9 is a valid number that matches nothing and gives status 1,
    // while x is not a number and gives 2.
    EXPECT_EQ(folvexdoc({u"bar-state"_s, path, u"--page"_s, u"1"_s, u"--select"_s, u"9"_s}).status, 1);
    EXPECT_EQ(folvexdoc({u"bar-state"_s, path, u"--page"_s, u"1"_s, u"--select"_s, u"x"_s}).status, 2);
}

// Images of real files' page content are image objects too.
TEST(FolvexDocBarStateTest, ContentImagesOfCorpusFiles)
{
    SKIP_WITHOUT_CORPUS();
    for (const QString &name : {u"pdfcpu__pkg_samples_form_demo_czech.pdf"_s,
                                u"pdfcpu__pkg_samples_stamp_mixed_AlternatingPageNumbersViaWatermarkMap.pdf"_s}) {
        const QString path = TestCorpus::filePath(name);
        // A corpus that lacks one of the files still lets the other be checked.
        if (!QFile::exists(path))
            continue;
        const ToolRun run = folvexdoc({u"bar-state"_s, path, u"--page"_s, u"1"_s, u"--select"_s, u"1"_s, u"--tool"_s, u"1"_s});
        const QStringList lines = run.out.split(u'\n');
        // Guards the lines[2] access below, which would be out of range if the tool printed too
        // little.
        ASSERT_GE(lines.size(), 3) << run.err.toStdString();
        const QStringList context = lines[2].split(u' ');
        // Seven parts are the word "context" plus the six image commands.
        EXPECT_EQ(context.size(), 7) << qPrintable(name);
        EXPECT_EQ(context.last(), u"makeTransparent:"_s) << qPrintable(name);
    }
}

TEST(FolvexDocBarStateTest, HighlightColoursWithAStoredDefaultOutOfRange)
{
    QTemporaryDir config;
    {
        UserDefaults defaults(config.filePath(u"Folvex/Folvex.conf"_s));
        defaults.setObject(u"DefaultHighlightColor"_s, 12);
        // The value must be on disk before the tool starts and reads it.
        defaults.synchronize();
    }
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const ToolRun run = folvexdoc({u"highlight-colors"_s});
    qunsetenv("XDG_CONFIG_HOME");
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Seven colours numbered 0 to 6, three markup entries from 5000 and the default line make 11;
    // the empty part after the final newline is dropped.
    ASSERT_EQ(lines.size(), 11) << run.err.toStdString();
    EXPECT_EQ(lines[0], u"0 Green #cfff00"_s);
    EXPECT_TRUE(lines[6].startsWith(u"6 Custom #"_s));
    EXPECT_EQ(lines.mid(7, 3), (QStringList{u"5000 Underline #0000ff"_s, u"5001 Strike Out #0000ff"_s,
                                            u"5002 Squiggly #0000ff"_s}));
    // The stored 12 matches no listed entry, and the tool reports 6, the custom colour, in its
    // place.
    EXPECT_EQ(lines[10], u"default 6"_s);
}

} // namespace
