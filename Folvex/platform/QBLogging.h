#pragma once

#include <QString>

// The application's log lines. Every line goes to Qt's message handler (standard error unless
// a handler is installed), whole, so lines from different threads never interleave. Any thread.
class QBLogging
{
public:
    // Writes "HH:mm:ss.SSS<method>:<line> - <message>"; the file name is not written.
    static void log(const QString &message, int lineNumber, const char *fileName, const char *methodName);
    // The line `log` writes, with the given time text.
    static QString line(const QString &time, const QString &message, int lineNumber, const char *methodName);
    // Writes a fixed diagnostic line as it is.
    static void write(const QString &line);
};
