#pragma once

#include <QStringList>

// Takes "NAME N" out of a bench's arguments: N, or `fallback` when the option is not there.
inline int takeIntOption(QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return fallback;
    const int value = arguments.at(at + 1).toInt();
    arguments.remove(at, 2);
    return value;
}
