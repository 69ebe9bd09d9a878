#pragma once

#include <QJSValue>
#include <QObject>

class FormScriptHost;

// The `console` object of form scripts: a printed line goes to the page view's console, which
// scripts may also show, hide and clear. Each function takes its arguments as one array.
class ScriptConsole : public QObject
{
    Q_OBJECT
public:
    explicit ScriptConsole(const FormScriptHost &host) : m_host(host) {}

    Q_INVOKABLE void println(const QJSValue &arguments);
    Q_INVOKABLE void show(const QJSValue &arguments);
    Q_INVOKABLE void clear(const QJSValue &arguments);
    Q_INVOKABLE void hide(const QJSValue &arguments);

private:
    const FormScriptHost &m_host;
};
