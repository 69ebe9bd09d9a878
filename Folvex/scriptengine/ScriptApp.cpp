/*
 * Turns a script's alert arguments, positional or named, into one ScriptAlert for the host and
 * returns the host's answer to the script.
 */
#include "scriptengine/ScriptApp.h"

#include "scriptengine/ScriptWatchdog.h"
#include "services/pageview/FormScriptHost.h"
#include "services/pageview/ScriptAlert.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A number argument as the alert reads it: not given (not a number) counts as 0.
int wholeNumber(const QJSValue &value)
{
    // A missing argument converts to NaN and so gives 0; 2.9 is cut to 2.
    const double number = value.toNumber();
    return std::isfinite(number) ? int(number) : 0;
}

} // namespace

int ScriptApp::alert(const QJSValue &arguments)
{
    const QJSValue first = arguments.property(0);
    const bool objectForm = arguments.property(u"length"_s).toInt() == 1 && first.isObject() && first.hasProperty(u"cMsg"_s);
    const auto argument = [&](int index, const QString &name) {
        return objectForm ? first.property(name) : arguments.property(quint32(index));
    };
    const QJSValue message = argument(0, u"cMsg"_s);
    // Without a text message nothing is shown, and the call does not count towards the limit.
    if (!message.isString())
        return 0;
    ScriptAlert alert{message.toString(), wholeNumber(argument(1, u"nIcon"_s)), wholeNumber(argument(2, u"nType"_s)), {}};
    const QJSValue title = argument(3, u"cTitle"_s);
    if (!title.isUndefined())
        alert.title = title.toString();
    else if (!objectForm)
        alert.title = u"Folvex"_s;
    if (++m_alerts > kAlertsPerRun) {
        m_host.print(alert.message, false);
        return 0;
    }
    // Lives until the host has answered; its end restarts the clock with the time that was left.
    const ScriptWatchdog::Pause paused(m_watchdog);
    return m_host.alert(alert);
}

void ScriptApp::beep(const QJSValue &)
{
    m_host.beep();
}

#include "moc_ScriptApp.cpp"
