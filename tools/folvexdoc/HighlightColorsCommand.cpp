#include "DocCommand.h"

#include "model/controls/HighlightColors.h"
#include "model/view/editing/MarkupChoice.h"
#include "platform/RZLocalizedString.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

namespace {

// The highlight menu's colour items with the colours they show, its other markups with the
// colours they mark in, then the default colour's index.
int runHighlightColors(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 0);
    QBPreferencesManager preferences(UserDefaults::standard());
    const HighlightColors::CustomColors custom{preferences.customHighlightColor(), preferences.customHighlightColor2(),
                                               preferences.customHighlightColor3()};
    for (const HighlightColors::ColorItem &item : HighlightColors::colorItems(custom))
        writeLine(QStringLiteral("%1 %2 %3").arg(item.index).arg(RZLocalizedString(item.titleKey), item.color.name()));
    // The other markups, by tag, in the colour they mark with.
    for (const HighlightColors::OtherKind &kind : HighlightColors::highlightOthers()) {
        const QColor color = MarkupChoice::forItem(kind.tag, UserDefaults::standard(), custom).color.toQColor();
        writeLine(QStringLiteral("%1 %2 %3").arg(kind.tag).arg(RZLocalizedString(kind.titleKey), color.name()));
    }
    writeLine(QStringLiteral("default %1").arg(HighlightColors::defaultHighlightColorIndex(UserDefaults::standard())));
    return 0;
}

const DocCommand highlightColorsCommand("highlight-colors", "highlight-colors",
                                        "the highlight colours and markups of the menu and the default colour", runHighlightColors);

} // namespace
