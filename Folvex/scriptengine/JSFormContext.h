#pragma once

#include "scriptengine/ScriptWatchdog.h"
#include "services/pageview/FormScriptContext.h"

#include <QJSEngine>
#include <QJSValue>

#include <utility>
#include <vector>

class FormScriptHost;
class JSDocument;
class ScriptApp;

// A form's script context in a bare QJSEngine, set up as it is made: `console`, `doc`, `app`,
// `global`, `util`, `getField`, the library of form functions, the document's own scripts, and
// last the message texts. Each run (set-up's included) is interrupted past the time limit; a
// failure leaves one red console line. Main thread.
class JSFormContext : public FormScriptContext
{
public:
    JSFormContext(const FormScriptHost &host, std::chrono::milliseconds timeLimit);
    ~JSFormContext() override;

    bool executeJavaScript(const QString &script) override;
    std::optional<QString> evaluate(const QString &script) override;
    void injectEvent(ScriptEvent &event) override;
    void clearEvent() override;
    void beginFieldIndex(const QList<std::shared_ptr<RZPDFImprint>> &fields) override;
    void endFieldIndex() override;

private:
    // The script functions of a host object as a plain object whose functions hand the host all
    // their arguments as one array, so that missing ones read as undefined.
    QJSValue facade(QObject *host, const QStringList &functions);
    void setUp();
    void setUpLocalizedConstants();
    void reportException(const QString &text);
    // The script's completion value, or what it threw (`threw` then set): scripts may throw any
    // value, not only Error objects.
    QJSValue run(const QString &script, bool &threw);
    // What a run gave: its completion as text, or none after a failure, reported here.
    std::optional<QString> outcome(const QJSValue &result, bool threw, bool outermost);

    const FormScriptHost &m_host;
    QJSEngine m_engine;
    ScriptWatchdog m_watchdog; // after the engine it watches, so it goes first
    JSDocument *m_scriptDocument = nullptr; // owned by the engine
    ScriptApp *m_app = nullptr;             // owned by the engine
    QJSValue m_makeFacade;
    std::chrono::milliseconds m_timeLimit;
    // Runs started by a run (a value set from a script runs the field's format script) belong to
    // the outermost one: its watch and its count of alerts.
    int m_runDepth = 0;
    ScriptEvent *m_event = nullptr;
    QJSValue m_eventObject;
    // The events of scripts that wait for a newer event's to end, the newest last.
    std::vector<std::pair<ScriptEvent *, QJSValue>> m_outerEvents;
};
