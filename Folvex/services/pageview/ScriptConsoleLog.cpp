/*
 * Keeps printed lines in a bounded list and passes console requests on as signals.
 */
#include "services/pageview/ScriptConsoleLog.h"

void ScriptConsoleLog::print(const QString &message, bool isError)
{
    const ConsoleLine line = ConsoleLine::formatForConsole(message, isError);
    m_lines.append(line);
    // Trimming comes before the signal, so observers reading lines() find the bound kept.
    if (m_lines.size() > kMaxLines)
        m_lines.remove(0, m_lines.size() - kMaxLines);
    Q_EMIT linePrinted(line);
}

void ScriptConsoleLog::clear()
{
    if (!m_windowMade)
        return;
    m_lines.clear();
    Q_EMIT cleared();
}

void ScriptConsoleLog::show()
{
    Q_EMIT showRequested();
}

void ScriptConsoleLog::hide()
{
    Q_EMIT hideRequested();
}

#include "moc_ScriptConsoleLog.cpp"
