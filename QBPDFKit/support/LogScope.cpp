/*
 * Keeps a per-thread chain of scopes whose head lies in the thread's RunContext. Scopes must end
 * in reverse order, since each puts back the head it found.
 */
#include "support/LogScope.h"

#include "support/RunContext.h"

namespace qbpdf {

LogScope::LogScope(LogSink *sink, LogLocation location)
    : m_sink(sink), m_location(location)
{
    if (!m_sink)
        return;
    const LogScope *&innermost = RunContext::current().logScope;
    m_outer = innermost;
    innermost = this;
}

LogScope::~LogScope()
{
    if (m_sink)
        RunContext::current().logScope = m_outer;
}

std::optional<QString> LogScope::route(const QString &line)
{
    const LogScope *scope = RunContext::current().logScope;
    if (!scope)
        return line;
    return scope->m_sink->take(line, scope->m_location);
}

}
