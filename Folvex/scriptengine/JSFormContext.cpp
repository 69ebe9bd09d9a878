/*
 * Runs a form's scripts in one engine and turns each run into text or a reported failure. A script
 * given to evaluate passes through run, which executes it, and outcome, which reads the engine's
 * interrupted flag and reports. The outermost run alone opens the time watch and restarts the
 * count of alerts. For an event, injectEvent fills the global `event` object before the script
 * runs and clearEvent copies the answers back afterwards, so the two calls must come in pairs.
 */
#include "scriptengine/JSFormContext.h"

#include "scriptengine/JSDocument.h"
#include "scriptengine/JSField.h"
#include "scriptengine/ScriptApp.h"
#include "scriptengine/ScriptConsole.h"
#include "scriptengine/ScriptUtil.h"
#include "services/pageview/FormScriptHost.h"

#include <QCoreApplication>
#include <QFile>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The outer parentheses make the evaluation yield the function itself. The host's function is
// called on the host, with a real array of the arguments: app.alert("Hi", 3) becomes
// host.alert(["Hi", 3]).
const QString makeFacade = uR"((function (host, names) {
    var facade = {};
    names.forEach(function (name) {
        facade[name] = function () { return host[name](Array.prototype.slice.call(arguments)); };
    });
    return facade;
}))"_s;

// The library of form functions that documents' field scripts call (number, date and range
// formatting), run before the document's own scripts.
const QString libraryResource = u":/folvex/pdf.js"_s;

} // namespace

JSFormContext::JSFormContext(const FormScriptHost &host, std::chrono::milliseconds timeLimit)
    : m_host(host), m_watchdog(m_engine), m_timeLimit(timeLimit)
{
    // This already runs scripts, so it must come after the watchdog and the time limit are
    // initialized.
    setUp();
}

JSFormContext::~JSFormContext() = default;

QJSValue JSFormContext::facade(QObject *host, const QStringList &functions)
{
    QJSValue names = m_engine.newArray(quint32(functions.size()));
    for (qsizetype index = 0; index < functions.size(); ++index)
        names.setProperty(quint32(index), functions.at(index));
    // The facade's functions close over the wrapper, which keeps the host object from being
    // collected while the facade can be reached.
    return m_makeFacade.call({m_engine.newQObject(host), names});
}

void JSFormContext::setUp()
{
    m_engine.setObjectName(m_host.documentName());
    m_makeFacade = m_engine.evaluate(makeFacade);
    QJSValue global = m_engine.globalObject();
    // The engine owns the host objects: they go with it.
    const QJSValue console = facade(new ScriptConsole(m_host), {u"println"_s, u"show"_s, u"clear"_s, u"hide"_s});
    m_scriptDocument = new JSDocument(m_host);
    global.setProperty(u"doc"_s, facade(m_scriptDocument, {u"getField"_s}));
    // evaluate calls startRun on this object, so it must exist before the first executeJavaScript
    // below.
    m_app = new ScriptApp(m_host, m_watchdog);
    global.setProperty(u"app"_s, facade(m_app, {u"alert"_s, u"beep"_s}));
    global.setProperty(u"global"_s, m_engine.newObject());
    global.setProperty(u"util"_s, facade(new ScriptUtil, {u"printf"_s, u"printd"_s, u"scand"_s}));
    global.setProperty(u"console"_s, console);
    m_engine.evaluate(u"function getField(name) { return doc.getField(name); }"_s);
    if (QFile library(libraryResource); library.open(QIODevice::ReadOnly))
        executeJavaScript(QString::fromUtf8(library.readAll()));
    if (const auto scripts = m_host.documentScripts())
        executeJavaScript(*scripts);
    // Coming last, these texts replace whatever the scripts above assigned to the same names;
    // scripts run during set-up do not see them yet.
    setUpLocalizedConstants();
}

void JSFormContext::setUpLocalizedConstants()
{
    static const std::pair<const char *, const char *> constants[] = {
        {"IDS_GREATER_THAN", "Invalid value: must be greater than or equal to %s."},
        {"IDS_GT_AND_LT", "Invalid value: must be greater than or equal to %s and less than or equal to %s."},
        {"IDS_LESS_THAN", "Invalid value: must be less than or equal to %s."},
        {"IDS_INVALID_MONTH", "Invalid month"},
        {"IDS_INVALID_DATE", "Invalid date/time: please ensure that the date/time exists. Field"},
        {"IDS_INVALID_DATE2", "should match format"},
        {"IDS_INVALID_VALUE", "The value entered does not match the format of the field"},
    };
    for (const auto &[name, text] : constants)
        m_engine.globalObject().setProperty(QLatin1String(name), QCoreApplication::translate("FormScripts", text));
}

void JSFormContext::reportException(const QString &text)
{
    // Both texts go into one arg call, so a "%2" inside the document name is not taken for a
    // placeholder.
    m_host.print(u"JavaScript exception in %1: %2"_s.arg(m_engine.objectName(), text), true);
}

bool JSFormContext::executeJavaScript(const QString &script)
{
    return evaluate(script).has_value();
}

std::optional<QString> JSFormContext::evaluate(const QString &script)
{
    bool threw = false;
    // A nested run opens no watch of its own: a second watch would replace the outer deadline, and
    // its end would disarm it, leaving the rest of the outer script without a limit.
    if (m_runDepth > 0) {
        const QJSValue result = run(script, threw);
        return outcome(result, threw, false);
    }
    m_app->startRun();
    QJSValue result;
    {
        // The watch ends with this block, before outcome reads the interrupted flag, so a late
        // deadline cannot set the flag after outcome has cleared it.
        const auto watch = m_watchdog.watch(m_timeLimit);
        result = run(script, threw);
    }
    return outcome(result, threw, true);
}

QJSValue JSFormContext::run(const QString &script, bool &threw)
{
    ++m_runDepth;
    // The engine gives a stack trace only when the script threw.
    QStringList trace;
    QJSValue result = m_engine.evaluate(script, u"form"_s, 1, &trace);
    --m_runDepth;
    // The trace is the only sign of a thrown plain value: `throw 5` and the completed script `5`
    // both give the result 5.
    threw = !trace.isEmpty();
    return result;
}

std::optional<QString> JSFormContext::outcome(const QJSValue &result, bool threw, bool outermost)
{
    if (m_engine.isInterrupted()) {
        // The interruption ends every run under way; the outermost one reports it.
        if (outermost) {
            // A nested run leaves the flag set, so the scripts around it stop too. Once they have
            // ended it must be cleared, or the engine would abort every later script at once.
            m_engine.setInterrupted(false);
            reportException(u"Error: the script was stopped after running %1 ms"_s.arg(m_timeLimit.count()));
        }
        return std::nullopt;
    }
    // A script that merely completes with an Error object counts as failed too.
    if (threw || result.isError()) {
        reportException(result.toString());
        return std::nullopt;
    }
    return result.toString();
}

void JSFormContext::beginFieldIndex(const QList<std::shared_ptr<RZPDFImprint>> &fields)
{
    QHash<QString, std::shared_ptr<RZPDFImprint>> index;
    for (const auto &field : fields) {
        const QString name = m_host.nameOf(*field);
        // Of several fields with one name, the first in the list is kept.
        if (!index.contains(name))
            index.insert(name, field);
    }
    m_scriptDocument->setFieldIndex(std::move(index));
}

void JSFormContext::endFieldIndex()
{
    m_scriptDocument->setFieldIndex(std::nullopt);
}

void JSFormContext::injectEvent(ScriptEvent &event)
{
    // An event can come while another one's script waits (an alert's answer): the waiting
    // script gets its own event back when the newer one ends.
    if (m_event)
        m_outerEvents.push_back({m_event, m_eventObject});
    // Only the address is kept, so the caller's event must live until the matching clearEvent
    // writes to it.
    m_event = &event;
    m_eventObject = m_engine.newObject();
    m_eventObject.setProperty(u"name"_s, event.name);
    m_eventObject.setProperty(u"type"_s, u"Field"_s);
    m_eventObject.setProperty(u"target"_s, m_scriptDocument->fieldObject(event.target));
    m_eventObject.setProperty(u"targetName"_s, event.target ? m_host.nameOf(*event.target) : QString());
    m_eventObject.setProperty(u"source"_s, m_scriptDocument->fieldObject(event.source));
    m_eventObject.setProperty(u"value"_s, JSField::scriptValueOf(event.value));
    m_eventObject.setProperty(u"change"_s, event.change);
    m_eventObject.setProperty(u"changeEx"_s, event.changeEx);
    m_eventObject.setProperty(u"willCommit"_s, event.willCommit);
    m_eventObject.setProperty(u"commitKey"_s, event.willCommit ? 1 : 0);
    m_eventObject.setProperty(u"selStart"_s, double(event.selStart));
    m_eventObject.setProperty(u"selEnd"_s, double(event.selEnd));
    m_eventObject.setProperty(u"shift"_s, (event.modifierFlags & Qt::ShiftModifier) != 0);
    m_eventObject.setProperty(u"modifier"_s, (event.modifierFlags & (Qt::ControlModifier | Qt::AltModifier)) != 0);
    m_eventObject.setProperty(u"fieldFull"_s, false);
    m_eventObject.setProperty(u"keyDown"_s, false);
    m_eventObject.setProperty(u"rc"_s, event.rc);
    m_engine.globalObject().setProperty(u"event"_s, m_eventObject);
}

void JSFormContext::clearEvent()
{
    if (m_event) {
        // Only these five properties are read back; what a script writes to the others is dropped.
        // The value of rc follows script truthiness, so event.rc = 0 gives false.
        m_event->rc = m_eventObject.property(u"rc"_s).toBool();
        m_event->value = JSField::textOf(m_eventObject.property(u"value"_s));
        m_event->change = m_eventObject.property(u"change"_s).toString();
        m_event->selStart = qint64(m_eventObject.property(u"selStart"_s).toNumber());
        m_event->selEnd = qint64(m_eventObject.property(u"selEnd"_s).toNumber());
    }
    if (m_outerEvents.empty()) {
        m_event = nullptr;
        m_eventObject = QJSValue();
    } else {
        // The waiting script's own object returns, with the changes that script had already made
        // to it.
        std::tie(m_event, m_eventObject) = m_outerEvents.back();
        m_outerEvents.pop_back();
    }
    m_engine.globalObject().setProperty(u"event"_s, m_event ? m_eventObject : QJSValue(QJSValue::UndefinedValue));
}
