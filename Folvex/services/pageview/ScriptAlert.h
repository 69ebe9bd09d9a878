#pragma once

#include <QList>
#include <QString>
#include <optional>

// What a script's app.alert asks: its message, icon and buttons type, and title (none shows no
// title). The asker shows it and answers the index of the chosen button, which answer() turns
// into the number the script gets.
struct ScriptAlert
{
    QString message;
    int icon = 0;
    int type = 0;
    std::optional<QString> title;

    // The buttons' titles, first to last.
    QStringList buttons() const;
    // The number the script gets for the button at that index (the last button for an index
    // out of range, as a dismissed alert).
    int answer(qsizetype buttonIndex) const;
    // Critical style for icon 0, warning otherwise.
    bool critical() const { return icon == 0; }
};
