#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class ObjectSelection;

// The editing bar without its widgets: which palette it shows (annotation and text tools or
// drawing tools), which tool's button is on, the tool last used in each group (so switching
// groups and back brings it back), the context commands the selection and tool call for, and how
// they share the bar's width with the overflow menu. The bar's widgets and `folvexdoc bar-state`
// both run it. Widget-free.
class EditingBarModel
{
public:
    enum class Palette { none, annotation, drawing };
    // Where the context buttons go: the indexes of the commands shown, right to left from the
    // bar's right end, and of those listed in the overflow menu, in order.
    struct Layout
    {
        bool overflowMenu = false;
        QList<qsizetype> placed;
        QList<qsizetype> overflow;
    };

    static constexpr int secondStateOffset = 1000;
    static constexpr double overflowMenuWidth = 36;
    static constexpr double buttonSpacing = 8;

    // The page-view action that selects the tool of a palette state; none for a state no tool
    // button has.
    static std::optional<QString> toolSelectorForPaletteState(int paletteState);
    // 2 the annotation palette, 3 the drawing palette, else none.
    static Palette paletteForToolState(int toolState);
    static QString paletteName(Palette palette);
    // The commands, in order, for the tool and the selection: image commands for one image
    // with the edit tool, attachment commands for a selection with file attachments, crop
    // commands with the rectangle tool.
    static QStringList contextCommands(int paletteState, const ObjectSelection &selection);
    // How buttons of the widths (in command order) fit in `available` points.
    static Layout layoutContextButtons(const QList<double> &widths, double available);
    // A command's English title and width where no menu item names it (the command-line tool).
    static QString nominalTitle(const QString &command);
    static double nominalWidth(const QString &command);

    EditingBarModel();

    int paletteState() const { return m_paletteState; }
    // The segment shown: tool state 2 or 3 (or another group, whose palette is none).
    int shownToolState() const { return m_shownToolState; }
    Palette shownPalette() const { return paletteForToolState(m_shownToolState); }
    // The button that is on: its tag, and whether it shows its second state.
    int selectedButtonTag() const;
    bool selectedButtonInSecondState() const { return m_paletteState > secondStateOffset; }

    // Shows a group's palette; with `restore`, when the group changes, answers the tool last
    // used in it, for the page view to select.
    std::optional<int> setToolState(int toolState, bool restore = true);
    void setPaletteState(int paletteState) { m_paletteState = paletteState; }
    // The page view changed its tool: a group of 0 (a selection tool) keeps the palette.
    void toolChanged(int viewState, std::optional<int> menuState);

private:
    int m_paletteState = 0;
    int m_shownToolState = 0;
    // The tool last used in each group.
    QMap<int, int> m_toolToPaletteState{{2, 20}, {3, 98}, {4, 10}};
};
