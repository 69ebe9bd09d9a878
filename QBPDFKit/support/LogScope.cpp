#include "support/LogScope.h"

namespace qbpdf {

namespace {
thread_local const LogScope *t_innermost = nullptr;
}

LogScope::LogScope(LogSink *sink, LogLocation location)
    : m_sink(sink), m_location(location)
{
    if (!m_sink)
        return;
    m_outer = t_innermost;
    t_innermost = this;
}

LogScope::~LogScope()
{
    if (m_sink)
        t_innermost = m_outer;
}

std::optional<QString> LogScope::route(const QString &line)
{
    const LogScope *scope = t_innermost;
    if (!scope)
        return line;
    return scope->m_sink->take(line, scope->m_location);
}

}
