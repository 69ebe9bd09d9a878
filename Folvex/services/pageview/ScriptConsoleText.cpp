/*
 * Sends each line to the attached console or holds it until there is one; after a detach, lines
 * are held again.
 */
#include "services/pageview/ScriptConsoleText.h"

#include <utility>

void ScriptConsoleText::output(const QString &text, bool isError)
{
    Line line{QDateTime::currentDateTime(), text, isError};
    if (m_console)
        m_console(line);
    else
        m_held.append(std::move(line));
}

void ScriptConsoleText::attach(Console console)
{
    m_console = std::move(console);
    if (!m_console)
        return;
    // The held list is emptied first, so a later attach does not replay these lines.
    for (const Line &line : std::exchange(m_held, {}))
        m_console(line);
}

QString ScriptConsoleText::formatted(const Line &line)
{
    return line.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss: ")) + line.text;
}
