#include "DocCommand.h"

#include "model/controls/HighlightColors.h"
#include "platform/RZLocalizedString.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

namespace {

// The highlight menu's colour items with the colours they show, then the default colour's index.
int runHighlightColors(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 0);
    QBPreferencesManager preferences(UserDefaults::standard());
    const HighlightColors::CustomColors custom{preferences.customHighlightColor(), preferences.customHighlightColor2(),
                                               preferences.customHighlightColor3()};
    for (const HighlightColors::ColorItem &item : HighlightColors::colorItems(custom))
        writeLine(QStringLiteral("%1 %2 %3").arg(item.index).arg(RZLocalizedString(item.titleKey), item.color.name()));
    writeLine(QStringLiteral("default %1").arg(HighlightColors::defaultHighlightColorIndex(UserDefaults::standard())));
    return 0;
}

const DocCommand highlightColorsCommand("highlight-colors", "highlight-colors",
                                        "the highlight colours of the menu and the default one", runHighlightColors);

} // namespace
