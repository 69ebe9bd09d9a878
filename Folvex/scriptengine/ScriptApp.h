#pragma once

#include <QJSValue>
#include <QObject>

class FormScriptHost;
class ScriptWatchdog;

// The `app` object of form scripts: alerts and the beep. A run shows at most three alerts; the
// rest go to the console, so that a document cannot hold the window with alerts in a loop.
class ScriptApp : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAlertsPerRun = 3;

    // The watchdog's clock stops while the user answers an alert.
    ScriptApp(const FormScriptHost &host, ScriptWatchdog &watchdog) : m_host(host), m_watchdog(watchdog) {}

    // A new run starts: its alerts are counted afresh.
    void startRun() { m_alerts = 0; }

    // The arguments as an array: cMsg, nIcon, nType, cTitle, oDoc, oCheckbox, or one object
    // naming them. The number of the chosen button; 0 when nothing was shown.
    Q_INVOKABLE int alert(const QJSValue &arguments);
    Q_INVOKABLE void beep(const QJSValue &arguments);

private:
    const FormScriptHost &m_host;
    ScriptWatchdog &m_watchdog;
    int m_alerts = 0;
};
