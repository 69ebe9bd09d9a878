#pragma once

#include "support/LogSink.h"

namespace qbpdf {

// Routes the log lines of this thread to a document's sink while it lives.
//
// Most log call sites (object readers, filters, the lexer) have no document at hand, so the
// reading paths that do (opening, resolving an object, parsing a page's content) set one of
// these with the document's sink and the object number and offset they are reading. Scopes nest:
// the innermost one on the thread is in force and the outer one is back when it ends. The state
// is per thread and per scope, never process-wide; without a scope qbpdf::logLine writes its line
// straight to the message handler and pays only for reading one thread-local pointer. Helper
// threads of a run route their lines through the scope in force where the run started
// (RunContext).
//
// The sink must outlive the scope: the caller holds the document for the scope's lifetime.
class LogScope
{
public:
    // A null sink leaves the scope in force unchanged (a reader without a document).
    explicit LogScope(LogSink *sink, LogLocation location = {});
    ~LogScope();
    LogScope(const LogScope &) = delete;
    LogScope &operator=(const LogScope &) = delete;

    // What the message handler gets for `line` on this thread: the line itself without a
    // scope, else what the scope's sink answers.
    static std::optional<QString> route(const QString &line);

private:
    LogSink *m_sink;
    LogLocation m_location;
    const LogScope *m_outer = nullptr;
};

}
