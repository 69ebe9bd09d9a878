#pragma once

#include <QBPDFKit/support/Diagnostic.h>

#include <QString>
#include <optional>

namespace qbpdf {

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
