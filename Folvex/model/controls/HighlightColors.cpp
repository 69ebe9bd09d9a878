/*
 * Builds the full colour list by appending the given custom colours to fixed ones, and answers
 * lookups, menu items and the default from that one order. An index therefore means the same
 * colour in each of them as long as the same custom colours are passed. Only the default's index
 * is stored, in the user defaults.
 */
#include "model/controls/HighlightColors.h"

#include "platform/UserDefaults.h"

#include <algorithm>

namespace {

QColor builtIn(int red, int green, int blue)
{
    return QColor::fromRgbF(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, 0.5f);
}

} // namespace

QList<QColor> HighlightColors::highlightColors()
{
    static const QList<QColor> colors{builtIn(207, 255, 0), builtIn(255, 65, 126), builtIn(230, 133, 255),
                                      builtIn(168, 237, 255)};
    return colors;
}

QList<QColor> HighlightColors::allHighlightColors(const CustomColors &custom)
{
    QList<QColor> colors = highlightColors();
    colors.append(QList<QColor>(custom.cbegin(), custom.cend()));
    return colors;
}

std::optional<int> HighlightColors::indexOfHighlightColor(const QColor &color, const CustomColors &custom)
{
    // Equality takes the alpha in, so an opaque copy of a half transparent built-in colour is not
    // found; a custom colour equal to a built-in one answers the built-in's index.
    const qsizetype index = allHighlightColors(custom).indexOf(color);
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

QList<HighlightColors::ColorItem> HighlightColors::colorItems(const CustomColors &custom)
{
    static const char *const builtInKeys[builtInCount] = {"HighlightColor1", "HighlightColor2", "HighlightColor3",
                                                          "HighlightColor4"};
    QList<ColorItem> items;
    const QList<QColor> colors = allHighlightColors(custom);
    // Indexes 4 to 6 share one title key.
    for (int index = 0; index < colors.size(); ++index)
        items.append({index, index < builtInCount ? builtInKeys[index] : "HighlightCustom", colors[index]});
    return items;
}

QList<HighlightColors::OtherKind> HighlightColors::highlightOthers()
{
    return {{"UnderlineHighlight", "highlightunderlineTemplate", 5000},
            {"StrikeoutHighlight", "highlightstrikeoutTemplate", 5001},
            {"SquiggleHighlight", "highlightsquigglyTemplate", 5002}};
}

int HighlightColors::defaultHighlightColorIndex(const UserDefaults &defaults)
{
    // Read unsigned: a negative number lies past the end as well.
    const auto stored = quint64(defaults.integerForKey(defaultHighlightColorKey));
    // A stored 9 gives 6, and so does -1, which became the largest quint64.
    return int(std::min<quint64>(stored, lastIndex));
}

void HighlightColors::setDefaultHighlightColorIndex(UserDefaults &defaults, int index)
{
    defaults.setObject(defaultHighlightColorKey, index);
}

QColor HighlightColors::defaultHighlightColor(const UserDefaults &defaults, const CustomColors &custom)
{
    // Four built-in and three custom colours make 7, so an index of at most 6 is within the list.
    return allHighlightColors(custom).at(defaultHighlightColorIndex(defaults));
}
