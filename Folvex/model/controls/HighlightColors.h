#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

class UserDefaults;

// The colours page text can be highlighted with: four built-in ones, then the three custom
// colours of the preferences, and which of them is the default. The highlight menu, the
// highlighter tool and folvexdoc read them from here. Main thread.
class HighlightColors
{
public:
    // The preferences' three custom colours, read anew by each caller.
    using CustomColors = std::array<QColor, 3>;
    struct ColorItem
    {
        int index;
        // The title's key in the string table.
        const char *titleKey;
        QColor color;
    };
    // The markup kinds other than highlight, as the menus offer them.
    struct OtherKind
    {
        const char *titleKey;
        const char *imageName;
        int tag;
    };

    static inline const QString defaultHighlightColorKey = u"DefaultHighlightColor"_s;
    static constexpr int builtInCount = 4;
    static constexpr int lastIndex = 6;

    static QList<QColor> highlightColors();
    // Built-in followed by custom colours, indexes 0 to 6.
    static QList<QColor> allHighlightColors(const CustomColors &custom);
    // The first equal colour's index among all of them; none when no colour is equal.
    static std::optional<int> indexOfHighlightColor(const QColor &color, const CustomColors &custom);
    // The colour items in menu order with their title keys.
    static QList<ColorItem> colorItems(const CustomColors &custom);
    static QList<OtherKind> highlightOthers();

    // The stored index read unsigned and limited to the last index; a value that is not a
    // number reads as 0.
    static int defaultHighlightColorIndex(const UserDefaults &defaults);
    static void setDefaultHighlightColorIndex(UserDefaults &defaults, int index);
    static QColor defaultHighlightColor(const UserDefaults &defaults, const CustomColors &custom);
};
