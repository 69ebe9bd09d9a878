#pragma once

#include "services/pageview/ScriptEvent.h"
#include "services/scripting/ScriptWatchdog.h"

#include <QJSEngine>
#include <QJSValue>
#include <QHash>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

class RZPDFDocument;
class RZPDFImprint;

// The document as scripts see it (`this`): its fields by name.
class ScriptDocument : public QObject
{
    Q_OBJECT
public:
    explicit ScriptDocument(const std::weak_ptr<RZPDFDocument> &document) : m_document(document) {}
    // The first field of that name, or null.
    Q_INVOKABLE QJSValue getField(const QString &name);
    // The script object of a field; null for none. While an index is set, each field's object
    // is made once and shared by the scripts.
    QJSValue fieldObject(const std::shared_ptr<RZPDFImprint> &field);
    // While a pass runs many scripts, the fields by name are looked up once for all of them.
    void setFieldIndex(std::optional<QHash<QString, std::shared_ptr<RZPDFImprint>>> index);

private:
    std::shared_ptr<RZPDFImprint> field(const QString &name) const;

    std::weak_ptr<RZPDFDocument> m_document;
    std::optional<QHash<QString, std::shared_ptr<RZPDFImprint>>> m_index;
    QHash<const RZPDFImprint *, QJSValue> m_objects;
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
    // Between these, getField answers from the fields given (the first of each name) instead
    // of searching the document for every call.
    void beginFieldIndex(const QList<std::shared_ptr<RZPDFImprint>> &fields);
    void endFieldIndex();

private:
    QJSEngine m_engine;
    ScriptWatchdog m_watchdog; // after the engine it watches, so it goes first
    ScriptDocument *m_scriptDocument = nullptr; // owned by the engine
    std::chrono::milliseconds m_timeLimit;
    ScriptEvent *m_event = nullptr;
    QJSValue m_eventObject;
};
