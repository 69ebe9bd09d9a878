#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <optional>

// One program per session: a start with files while another Folvex holds the scripting service's
// name hands the files to that one, which opens them in its windows, and ends. Main thread.
class RunningProgram
{
public:
    // Opens the files in the program that holds the name on `bus`; none when no program does (or
    // there is no bus), so this one starts. Otherwise the exit status: 0 when each file was
    // handed over, 1 when the running program refused one (its reason on stderr).
    static std::optional<int> handOver(const QDBusConnection &bus, const QStringList &files);
};
