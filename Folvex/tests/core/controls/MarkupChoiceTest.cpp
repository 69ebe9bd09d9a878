/*
 * Checks how the tag of a menu item becomes a kind of markup and a colour. Low tags are indices
 * into the highlight colours, while tags from 5000 name the other kinds, whose colours come from
 * the preferences. The steps share one preferences file, so each expectation depends on what was
 * stored before it.
 */
#include "model/view/editing/MarkupChoice.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const HighlightColors::CustomColors custom{QColor(255, 255, 0), QColor(0, 0, 255), QColor(0, 128, 0)};

QColor shown(const MarkupChoice &choice)
{
    return choice.color.toQColor();
}

TEST(MarkupChoiceTest, TheItemsTagNamesTheKindAndItsKeptColour)
{
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"prefs.conf"_s)};
    // 5003 lies just past the last tag with a kind of its own and falls back to highlight.
    const std::pair<int, TextMarkup::Kind> kinds[] = {
        {0, TextMarkup::Kind::highlight},    {6, TextMarkup::Kind::highlight},
        {5000, TextMarkup::Kind::underline}, {5001, TextMarkup::Kind::strikeOut},
        {5002, TextMarkup::Kind::squiggly},  {5003, TextMarkup::Kind::highlight},
    };
    for (const auto &[tag, kind] : kinds)
        EXPECT_EQ(MarkupChoice::kindForTag(tag), kind) << tag;

    // A colour item highlights in its colour; one past the colours reads as the last.
    EXPECT_EQ(shown(MarkupChoice::forItem(5, defaults, custom)).rgb(), custom[1].rgb());
    // The last index is 6, which is custom colour 2. Comparing rgb() leaves transparency out of
    // the check.
    EXPECT_EQ(shown(MarkupChoice::forItem(12, defaults, custom)).rgb(), custom[2].rgb());
    // The other kinds: blue until the highlighter's colour for them is changed.
    const MarkupChoice strikeOut = MarkupChoice::forItem(5001, defaults, custom);
    EXPECT_EQ(strikeOut.kind, TextMarkup::Kind::strikeOut);
    EXPECT_EQ(shown(strikeOut).rgb(), QColor(Qt::blue).rgb());
    // The key ends in the tag, so this turns strikeouts red and leaves underlines, tag 5000, blue.
    defaults.setObject(u"5-strokeColor-5001"_s, u"1, 0, 0, 1"_s);
    EXPECT_EQ(shown(MarkupChoice::forItem(5001, defaults, custom)).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(shown(MarkupChoice::forItem(5000, defaults, custom)).rgb(), QColor(Qt::blue).rgb());

    // A highlight by kind takes the default highlight colour.
    defaults.setObject(HighlightColors::defaultHighlightColorKey, 4);
    // Index 4 is the first colour after the four built-in ones, so custom colour 0.
    EXPECT_EQ(shown(MarkupChoice::forKind(TextMarkup::Kind::highlight, defaults, custom)).rgb(), custom[0].rgb());
    EXPECT_EQ(MarkupChoice::forKind(TextMarkup::Kind::squiggly, defaults, custom).kind, TextMarkup::Kind::squiggly);
}

} // namespace
