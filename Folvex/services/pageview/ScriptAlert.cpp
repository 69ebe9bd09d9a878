#include "services/pageview/ScriptAlert.h"

#include "platform/RZLocalizedString.h"

namespace {

struct Button
{
    const char *title;
    int answer;
};

// Types above 3 show one button answering as a first button does; negative ones YES and NO.
QList<Button> buttonsOf(int type)
{
    switch (type) {
    case 1:
        return {{"OK", 1}, {"Cancel", 2}};
    case 2:
        return {{"YES", 4}, {"NO", 3}};
    case 3:
        return {{"YES", 4}, {"NO", 3}, {"Cancel", 2}};
    default:
        if (type < 0)
            return {{"YES", 1}, {"NO", 2}};
        return {{"OK", 1}};
    }
}

} // namespace

QStringList ScriptAlert::buttons() const
{
    QStringList titles;
    for (const Button &button : buttonsOf(type))
        titles.append(RZLocalizedString(button.title));
    return titles;
}

int ScriptAlert::answer(qsizetype buttonIndex) const
{
    const QList<Button> all = buttonsOf(type);
    return all.value(buttonIndex, all.last()).answer;
}
