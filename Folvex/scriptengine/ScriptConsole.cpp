/*
 * Passes console calls from scripts to the host, as printed lines or console requests; none gives
 * the script a result.
 */
#include "scriptengine/ScriptConsole.h"

#include "services/pageview/FormScriptHost.h"

void ScriptConsole::println(const QJSValue &arguments)
{
    // Called without an argument, it prints "undefined".
    m_host.print(arguments.property(0).toString(), false);
}

void ScriptConsole::show(const QJSValue &)
{
    m_host.console(FormScriptHost::ConsoleRequest::show);
}

void ScriptConsole::clear(const QJSValue &)
{
    m_host.console(FormScriptHost::ConsoleRequest::clear);
}

void ScriptConsole::hide(const QJSValue &)
{
    m_host.console(FormScriptHost::ConsoleRequest::hide);
}

#include "moc_ScriptConsole.cpp"
