#pragma once

#include <QString>

// One line of a page view's script console: its time stamp (grey), its message followed by a line
// break, and whether it reports a failure (red, else black). The console window draws it; the
// page view holds such lines while no window exists.
struct ConsoleLine
{
    QString stamp;
    QString message;
    bool isError = false;

    // The line for `message` printed now: the stamp "yyyy-MM-dd HH:mm:ss: " in local time.
    static ConsoleLine formatForConsole(const QString &message, bool isError);
};
