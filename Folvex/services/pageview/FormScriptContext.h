#pragma once

#include "services/pageview/ScriptEvent.h"

#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class RZPDFImprint;

// The script context of one page view's document: a bare script engine (the language alone, no
// file, network, module or timer objects) with the form's host objects (doc, getField, app,
// util, console, global, the message texts), the library of form functions, the document's own
// scripts and the current event. A script that runs past the time limit is interrupted; one that
// throws is caught; both leave one red console line. Made by the script runtime (ScriptRuntime),
// which sets it up at once. Main thread.
class FormScriptContext
{
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{1000};

    virtual ~FormScriptContext() = default;

    // Runs the script; false when it threw or was interrupted.
    virtual bool executeJavaScript(const QString &script) = 0;
    // Runs the script: its completion value as text ("undefined" for none); none when it threw or
    // was interrupted.
    virtual std::optional<QString> evaluate(const QString &script) = 0;
    // The event scripts see as `event` until clearEvent, which copies what they set back into it.
    virtual void injectEvent(ScriptEvent &event) = 0;
    virtual void clearEvent() = 0;
    // Between these, getField answers from the fields given (the first of each name) instead
    // of searching the document for every call.
    virtual void beginFieldIndex(const QList<std::shared_ptr<RZPDFImprint>> &fields) = 0;
    virtual void endFieldIndex() = 0;
};
