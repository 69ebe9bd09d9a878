#pragma once

#include "services/pageview/ScriptEvent.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <chrono>
#include <memory>

class RZPDFDocument;

// The document as scripts see it (`this`): its fields by name.
class ScriptDocument : public QObject
{
    Q_OBJECT
public:
    explicit ScriptDocument(const std::weak_ptr<RZPDFDocument> &document) : m_document(document) {}
    // The first field of that name, or null.
    Q_INVOKABLE QJSValue getField(const QString &name);

private:
    std::weak_ptr<RZPDFDocument> m_document;
};

// The script context of one page view's document: a bare QJSEngine (the language alone, no
// file, network, module or timer objects) with the document's fields, the usual form helpers
// and the current event. A script that runs past the time limit is interrupted; one that throws
// is caught; both are logged, one line each. Main thread.
class FormScriptContext
{
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{1000};

    explicit FormScriptContext(const std::weak_ptr<RZPDFDocument> &document,
                               std::chrono::milliseconds timeLimit = defaultTimeLimit);
    ~FormScriptContext();

    // Runs the script; false when it threw or was interrupted.
    bool executeJavaScript(const QString &script);
    // The event scripts see as `event` until clearEvent, which copies what they set back into it.
    void injectEvent(ScriptEvent &event);
    void clearEvent();

private:
    QJSValue fieldObject(const std::shared_ptr<RZPDFImprint> &field);

    QJSEngine m_engine;
    std::chrono::milliseconds m_timeLimit;
    ScriptEvent *m_event = nullptr;
    QJSValue m_eventObject;
};
