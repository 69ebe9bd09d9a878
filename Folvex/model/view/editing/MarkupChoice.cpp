/*
 * Maps palette items to a text markup kind and its colour, and back. An item number is either a
 * tag from the table or, failing that, a position in the list of highlight colours.
 */
#include "model/view/editing/MarkupChoice.h"

#include "model/style/ToolColorDefaults.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace {

// Searched in both directions with the first match winning, so each tag and each kind may appear
// only once.
constexpr std::pair<int, TextMarkup::Kind> kTags[] = {{5000, TextMarkup::Kind::underline},
                                                      {5001, TextMarkup::Kind::strikeOut},
                                                      {5002, TextMarkup::Kind::squiggly}};

} // namespace

TextMarkup::Kind MarkupChoice::kindForTag(int tag)
{
    for (const auto &[each, kind] : kTags)
        if (each == tag)
            return kind;
    return TextMarkup::Kind::highlight;
}

int MarkupChoice::tagForKind(TextMarkup::Kind kind)
{
    for (const auto &[tag, each] : kTags)
        if (each == kind)
            return tag;
    // Means no tag; forKind relies on it not being in the table.
    return 0;
}

MarkupChoice MarkupChoice::forItem(int item, UserDefaults &defaults, const HighlightColors::CustomColors &custom)
{
    const TextMarkup::Kind kind = kindForTag(item);
    if (kind != TextMarkup::Kind::highlight) {
        // The highlighter's colour for the kind, kept as the colour button left it.
        const auto kept = ToolColorDefaults(defaults)
                              .defaultsForPaletteState(ToolColorDefaults::highlighterState, item)
                              .value(ToolColorDefaults::strokeColorKey);
        return {kind, QBPDFColor::fromQColor(kept.value_or(QColor(Qt::blue)))};
    }
    const QList<QColor> colors = HighlightColors::allHighlightColors(custom);
    // Out-of-range items take the nearest colour: with five colours, 9 gives index 4 and -1 gives
    // 0. The list must hold at least one.
    return {kind, QBPDFColor::fromQColor(colors.at(std::clamp<qsizetype>(item, 0, colors.size() - 1)))};
}

MarkupChoice MarkupChoice::forKind(TextMarkup::Kind kind, UserDefaults &defaults,
                                   const HighlightColors::CustomColors &custom)
{
    const int tag = tagForKind(kind);
    // strikeOut passes on 5001, which forItem maps back to strikeOut; highlight has tag 0 and
    // passes the default colour's index instead.
    return forItem(tag ? tag : HighlightColors::defaultHighlightColorIndex(defaults), defaults, custom);
}
