#include "scriptengine/JSFormContext.h"

#include "scriptengine/JSDocument.h"
#include "scriptengine/JSField.h"
#include "services/pageview/FormScriptHost.h"

using namespace Qt::StringLiterals;

namespace {

// The form helpers that generated forms call, written in the language itself so that they run
// under the same limits as the scripts.
const QString formHelpers = uR"(
function getField(name) { return __folvexDocument.getField(name); }
function AFMakeNumber(value) {
    var number = Number(String(value).replace(/,/g, "."));
    return isNaN(number) ? null : number;
}
function AFSimple_Calculate(operation, names) {
    if (typeof names === "string") names = names.split(/\s*,\s*/);
    var result = operation === "PRD" ? 1 : 0;
    var count = 0;
    for (var i = 0; i < names.length; i++) {
        var field = getField(names[i]);
        if (!field) continue;
        var number = AFMakeNumber(field.value);
        if (number === null) number = 0;
        if (operation === "PRD") result *= number;
        else if (operation === "MIN") result = count === 0 ? number : Math.min(result, number);
        else if (operation === "MAX") result = count === 0 ? number : Math.max(result, number);
        else result += number;
        count++;
    }
    if (operation === "AVG") result = count === 0 ? 0 : result / count;
    event.value = result;
}
)"_s;

} // namespace

JSFormContext::JSFormContext(const FormScriptHost &host, std::chrono::milliseconds timeLimit)
    : m_host(host), m_watchdog(m_engine), m_timeLimit(timeLimit)
{
    // The engine owns the document object: it goes with the engine.
    m_scriptDocument = new JSDocument(host);
    m_engine.globalObject().setProperty(u"__folvexDocument"_s, m_engine.newQObject(m_scriptDocument));
    m_engine.evaluate(formHelpers, u"form-helpers"_s);
}

JSFormContext::~JSFormContext() = default;

bool JSFormContext::executeJavaScript(const QString &script)
{
    QJSValue result;
    {
        const auto watch = m_watchdog.watch(m_timeLimit);
        result = m_engine.evaluate(script, u"form"_s);
    }
    if (m_engine.isInterrupted()) {
        m_engine.setInterrupted(false);
        m_host.log(u"Form script stopped: it ran longer than %1 ms"_s.arg(m_timeLimit.count()));
        return false;
    }
    if (result.isError()) {
        m_host.log(u"Form script failed: %1"_s.arg(result.toString()));
        return false;
    }
    return true;
}

void JSFormContext::beginFieldIndex(const QList<std::shared_ptr<RZPDFImprint>> &fields)
{
    QHash<QString, std::shared_ptr<RZPDFImprint>> index;
    for (const auto &field : fields) {
        const QString name = m_host.nameOf(*field);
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
    m_event = &event;
    m_eventObject = m_engine.newObject();
    m_eventObject.setProperty(u"name"_s, event.name);
    m_eventObject.setProperty(u"type"_s, u"Field"_s);
    m_eventObject.setProperty(u"target"_s, m_scriptDocument->fieldObject(event.target));
    m_eventObject.setProperty(u"source"_s, m_scriptDocument->fieldObject(event.source));
    m_eventObject.setProperty(u"value"_s, JSField::scriptValueOf(event.value));
    m_eventObject.setProperty(u"change"_s, event.change);
    m_eventObject.setProperty(u"changeEx"_s, event.changeEx);
    m_eventObject.setProperty(u"willCommit"_s, event.willCommit);
    m_eventObject.setProperty(u"selStart"_s, double(event.selStart));
    m_eventObject.setProperty(u"selEnd"_s, double(event.selEnd));
    m_eventObject.setProperty(u"shift"_s, (event.modifierFlags & Qt::ShiftModifier) != 0);
    m_eventObject.setProperty(u"modifier"_s, (event.modifierFlags & Qt::ControlModifier) != 0);
    m_eventObject.setProperty(u"rc"_s, event.rc);
    m_engine.globalObject().setProperty(u"event"_s, m_eventObject);
}

void JSFormContext::clearEvent()
{
    if (m_event) {
        m_event->rc = m_eventObject.property(u"rc"_s).toBool();
        m_event->value = JSField::textOf(m_eventObject.property(u"value"_s));
        m_event->change = m_eventObject.property(u"change"_s).toString();
        m_event->selStart = qint64(m_eventObject.property(u"selStart"_s).toNumber());
        m_event->selEnd = qint64(m_eventObject.property(u"selEnd"_s).toNumber());
    }
    m_event = nullptr;
    m_eventObject = QJSValue();
    m_engine.globalObject().deleteProperty(u"event"_s);
}
