#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qbpdf {

// Where a logged line was met, as far as the reading path knows it.
struct LogLocation
{
    std::optional<quint32> objectNumber = std::nullopt;
    // Byte offset in the document's file bytes.
    std::optional<quint64> offset = std::nullopt;

    bool operator==(const LogLocation &) const = default;
};

// One log line recorded for a document.
struct Diagnostic
{
    QString text;
    LogLocation location;

    bool operator==(const Diagnostic &) const = default;
};

// Receives the engine's log lines that belong to one document (see LogScope).
class LogSink
{
public:
    virtual ~LogSink() = default;

    // Takes `line`, met at `location`, and answers what the message handler gets in its place:
    // the line itself, a summary once the line has repeated too often, or nothing after that.
    // Any thread; never throws, and never calls back into the document.
    virtual std::optional<QString> take(const QString &line, const LogLocation &location) = 0;
};

}
