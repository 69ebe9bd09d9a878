#pragma once

#include "scriptengine/ScriptWatchdog.h"
#include "services/pageview/FormScriptContext.h"

#include <QJSEngine>
#include <QJSValue>

class FormScriptHost;
class JSDocument;

// A form's script context in a bare QJSEngine: the host's fields through `this` and getField,
// the form helpers, and the event of the script that runs. Main thread.
class JSFormContext : public FormScriptContext
{
public:
    JSFormContext(const FormScriptHost &host, std::chrono::milliseconds timeLimit);
    ~JSFormContext() override;

    bool executeJavaScript(const QString &script) override;
    void injectEvent(ScriptEvent &event) override;
    void clearEvent() override;
    void beginFieldIndex(const QList<std::shared_ptr<RZPDFImprint>> &fields) override;
    void endFieldIndex() override;

private:
    const FormScriptHost &m_host;
    QJSEngine m_engine;
    ScriptWatchdog m_watchdog; // after the engine it watches, so it goes first
    JSDocument *m_scriptDocument = nullptr; // owned by the engine
    std::chrono::milliseconds m_timeLimit;
    ScriptEvent *m_event = nullptr;
    QJSValue m_eventObject;
};
