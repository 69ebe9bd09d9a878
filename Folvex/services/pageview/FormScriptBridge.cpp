/*
 * Lets a form's own scripts take part in editing: a press, focus change, keystroke, choice, commit
 * or display of a field becomes a ScriptEvent, passes through runFieldScript and comes back as an
 * accepted, changed or refused value. Accepted values go to fieldChanged, which stores them under
 * the field's name and queues a calculate pass through the poster. That pass writes its results
 * with showValue, which asks the format script for the text to show. Two flags, m_storingValue and
 * m_recalculating, keep the changes this causes from starting the same work over. javaScript()
 * decides whether scripts run at all.
 */
#include "services/pageview/FormScriptBridge.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/ChoiceValues.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/QBLogging.h"
#include "services/pageview/FormScriptContext.h"
#include "services/pageview/ScriptConsoleLog.h"
#include "services/pageview/ScriptField.h"
#include "services/scripting/ScriptRuntime.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <QCoreApplication>
#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {

// Gives null for a null widget, for one without additional actions and for an action that is not
// JavaScript, so callers test a single pointer before they read the code.
std::shared_ptr<QBPDFAction> scriptAction(const std::shared_ptr<QBPDFAnnotation> &widget, quint64 trigger)
{
    const auto actions = widget ? widget->additionalActions() : nullptr;
    const auto action = actions ? actions->actionForAdditionalActionType(trigger) : nullptr;
    return action && action->actionType() == QBPDFActionTypeJavaScript ? action : nullptr;
}

// A changed value as the other widgets of its name take it: a list box's chosen items joined
// by "|".
QString valueText(const QVariant &value)
{
    return value.typeId() == QMetaType::QStringList ? ChoiceValues::join(value.toStringList()) : value.toString();
}

// Queued even when called on the main thread, so the work starts after the current call has
// returned to the event loop. Changes made together in one call are then stored before the
// calculation pass begins.
void postToEventLoop(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace

FormScriptBridge::FormScriptBridge(const std::weak_ptr<RZPDFDocument> &document, std::function<bool()> scriptingEnabled,
                                   Poster poster)
    : m_document(document), m_scriptingEnabled(std::move(scriptingEnabled)),
      m_poster(poster ? std::move(poster) : Poster(postToEventLoop)), m_host(document, std::make_shared<ScriptConsoleLog>()), m_self(std::make_shared<FormScriptBridge *>(this))
{
    const auto observed = document.lock();
    if (!observed)
        return;
    // The document is the connection's context, so Qt drops the connection when the document goes
    // first. The lambda holds a bare `this`, so the destructor must drop it when the bridge goes
    // first.
    m_fieldChanged = QObject::connect(observed.get(), &RZPDFDocument::fieldValueChanged, observed.get(),
                                      [this](const FieldChange &change) {
                                          fieldChanged(change.fieldName, valueText(change.value), change.widget);
                                      });
}

FormScriptBridge::~FormScriptBridge()
{
    QObject::disconnect(m_fieldChanged);
}

FormScriptContext *FormScriptBridge::javaScript()
{
    // The preference is read on each call and switching it off destroys the context here, so
    // callers ask again instead of keeping the pointer.
    if (!m_scriptingEnabled()) {
        m_context.reset();
        return nullptr;
    }
    if (!m_context && !m_runtimeMissing) {
        if (ScriptRuntime *runtime = ScriptRuntime::shared())
            m_context = runtime->makeFormContext(m_host, FormScriptContext::defaultTimeLimit);
        else
            QBLogging::write(u"Form scripts cannot run. %1"_s.arg(ScriptRuntime::loadError()));
        // Also set when the runtime loads but makes no context. Nothing clears the flag, so a
        // failure is not tried again by this bridge, even after scripting was turned off and on.
        m_runtimeMissing = !m_context;
    }
    return m_context.get();
}

void FormScriptBridge::executeJavaScript(const QString &script)
{
    if (FormScriptContext *context = script.isEmpty() ? nullptr : javaScript())
        context->executeJavaScript(script);
}

std::optional<QString> FormScriptBridge::evaluate(const QString &script)
{
    FormScriptContext *context = javaScript();
    return context ? context->evaluate(script) : std::nullopt;
}

// The two layers of the result differ: none means nothing ran (no script, scripting off or no
// runtime), false means a script ran and failed. The field must not be null, as it is dereferenced
// at once.
std::optional<bool> FormScriptBridge::runFieldScript(const std::shared_ptr<RZPDFImprint> &field, quint64 trigger,
                                                    ScriptEvent &event)
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(field->pdfImprint());
    Q_ASSERT_X(widget, "FormScriptBridge", "the field's engine object is a form widget");
    // A field without the script needs no runtime.
    const auto action = scriptAction(widget, trigger);
    FormScriptContext *context = action ? javaScript() : nullptr;
    if (!context)
        return std::nullopt;
    // clearEvent copies what the script set back into `event`, so it follows the run even after a
    // failure and comes before the report and the callers read the event.
    context->injectEvent(event);
    const bool ran = context->executeJavaScript(action->javaScriptCode());
    context->clearEvent();
    if (m_eventReport)
        m_eventReport(event);
    return ran;
}

void FormScriptBridge::executeFocusEvent(const std::shared_ptr<RZPDFImprint> &field, int modifierFlags)
{
    ScriptEvent event = ScriptEvent::focusEvent(field, modifierFlags);
    runFieldScript(field, QBPDFAdditionalActionTypeFocus, event);
}

void FormScriptBridge::executeBlurEvent(const std::shared_ptr<RZPDFImprint> &field, int modifierFlags)
{
    ScriptEvent event = ScriptEvent::blurEvent(field, modifierFlags);
    runFieldScript(field, QBPDFAdditionalActionTypeBlur, event);
}

bool FormScriptBridge::executeValidateEvent(const std::shared_ptr<RZPDFImprint> &field, const QString &value,
                                            int modifierFlags)
{
    ScriptEvent event = ScriptEvent::validateTextEvent(field, value, QString(), modifierFlags);
    // A validate script that fails refuses the value, whatever it set before failing.
    const auto ran = runFieldScript(field, QBPDFAdditionalActionTypeValidate, event);
    return !ran || (*ran && event.rc);
}

std::optional<ScriptEvent> FormScriptBridge::executeKeystrokeEvent(const std::shared_ptr<RZPDFImprint> &field,
                                                                   const QString &change, const QString &changeEx,
                                                                   bool willCommit, const QString &value,
                                                                   qint64 selStart, qint64 selEnd, int modifierFlags)
{
    ScriptEvent event =
        ScriptEvent::keystrokeEvent(field, modifierFlags, value, changeEx, willCommit, change, selStart, selEnd);
    // This tests whether a script ran, not whether it succeeded: after a failure the caller still
    // gets the event, while executeValidateEvent turns a failure into a refusal.
    if (!runFieldScript(field, QBPDFAdditionalActionTypeKeystroke, event))
        return std::nullopt;
    return event;
}

std::optional<QString> FormScriptBridge::executeFormatEvent(const std::shared_ptr<RZPDFImprint> &field,
                                                            const QString &value)
{
    ScriptEvent event = ScriptEvent::formatEvent(field, value);
    if (!runFieldScript(field, QBPDFAdditionalActionTypeFormat, event))
        return std::nullopt;
    return event.value;
}

void FormScriptBridge::setActionHooks(ActionRunner::Host hooks)
{
    m_actionHooks = std::move(hooks);
}

void FormScriptBridge::performAction(const std::shared_ptr<QBPDFAction> &action,
                                     const std::shared_ptr<RZPDFImprint> &object)
{
    // The lock keeps the document alive while the runner works with a reference to it.
    const auto document = m_document.lock();
    if (!action || !document)
        return;
    // Works on a copy, so a runScript among the given hooks is replaced for this run and
    // m_actionHooks stays as it was set.
    ActionRunner::Host host = m_actionHooks;
    host.runScript = [this](const QString &script) { executeJavaScript(script); };
    ActionRunner(*document, std::move(host), m_actionReport).perform(action, object);
}

void FormScriptBridge::activated(const std::shared_ptr<RZPDFImprint> &imprint)
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(imprint ? imprint->pdfImprint() : nullptr);
    if (annotation)
        performAction(annotation->action(), imprint);
}

// The mouse-down action runs before the focus script and applies to annotations of other kinds
// too, while the focus event is kept for form widgets. performAction ignores a null action, so
// that case needs no test here.
void FormScriptBridge::pressed(const std::shared_ptr<RZPDFImprint> &imprint)
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(imprint ? imprint->pdfImprint() : nullptr);
    const auto actions = annotation ? annotation->additionalActions() : nullptr;
    if (actions)
        performAction(actions->actionForAdditionalActionType(QBPDFAdditionalActionTypeMouseDown), imprint);
    if (std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation))
        executeFocusEvent(imprint);
}

// `text` is the value before the edit, and `start` to `end` is the range `change` would replace.
// If "a" is typed and the script sets change to "A", the answer is "A". The rewrite is tested
// before rc, so rc decides only when the change was left alone.
std::optional<QString> FormScriptBridge::typed(const std::shared_ptr<RZPDFImprint> &field, const QString &change,
                                               const QString &text, qsizetype start, qsizetype end)
{
    const auto event = executeKeystrokeEvent(field, change, QString(), false, text, start, end);
    if (!event)
        return change;
    // A script that rewrites the change puts its own text in place of the typed one.
    if (event->change != change)
        return event->change;
    return event->rc ? std::optional(change) : std::nullopt;
}

// The script sees the item's name as the change and its export value as changeEx. For name "Red"
// with export value "r", an untouched change answers "r", while a script that sets change to
// "Blue" gets "Blue". Here rc is tested first, so a refusal wins over a rewrite.
std::optional<QString> FormScriptBridge::chose(const std::shared_ptr<RZPDFImprint> &field, const QString &name,
                                              const QString &exportValue, const QString &value)
{
    const auto event = executeKeystrokeEvent(field, name, exportValue, false, value, -1, -1);
    if (!event)
        return exportValue;
    if (!event->rc)
        return std::nullopt;
    return event->change != name ? event->change : exportValue;
}

std::optional<QString> FormScriptBridge::committed(const std::shared_ptr<RZPDFImprint> &field, const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto event = executeKeystrokeEvent(field, QString(), QString(), true, text, -1, -1);
    if (event && !event->rc)
        return std::nullopt;
    // Validation sees the value as the keystroke script left it: if "5" became "5.00", the
    // validate script judges "5.00" and that is what is returned.
    const QString candidate = event ? event->value : text;
    if (!executeValidateEvent(field, candidate))
        return std::nullopt;
    return candidate;
}

bool FormScriptBridge::enterValue(const std::shared_ptr<RZPDFImprint> &field, const QString &fieldName,
                                  const QString &value)
{
    const QString current = ScriptField::valueText(field.get());
    // The whole current text counts as selected: with "abc" in the field the range is 0 to 3, so
    // the new value replaces it instead of being inserted.
    const auto replaced = typed(field, value, current, 0, current.size());
    const auto accepted = replaced ? committed(field, *replaced) : std::nullopt;
    if (!accepted)
        return false;
    // The field itself is updated first, then fieldChanged carries the value to the others of its
    // name and queues the calculations.
    showValue(field, *accepted);
    fieldChanged(fieldName, *accepted, field);
    return true;
}

void FormScriptBridge::showValue(const std::shared_ptr<RZPDFImprint> &field, const QString &value)
{
    // Fields that are not an RZPDFFormField are left alone, and their format script is not run.
    if (auto *formField = dynamic_cast<RZPDFFormField *>(field.get()))
        formField->setFieldName(field->fieldName().value_or(QString()), value, shown(field, value));
}

void FormScriptBridge::fieldChanged(const QString &fieldName, const QString &value,
                                    const std::shared_ptr<RZPDFImprint> &widget)
{
    const auto document = m_document.lock();
    // The fields that take the value report their own change; the value is stored already.
    if (document && !fieldName.isEmpty() && !m_storingValue) {
        // Storing makes the document report changes, which re-enter this method through the
        // connection. The flag keeps those inner calls from storing again, but they still reach
        // the code below, so the first of them may be the one that queues the pass.
        m_storingValue = true;
        document->setFieldName(fieldName, value);
        m_storingValue = false;
    }
    // Tested after storing, so fields of one name stay in step even with scripting off.
    if (!javaScript() || m_recalculating)
        return;
    // Set before posting, because a poster that runs its work at once would clear the flag in
    // calculate, and setting it afterwards would block later passes.
    m_recalculating = true;
    const std::weak_ptr<FormScriptBridge *> self = m_self;
    m_poster([self, widget] {
        if (const auto bridge = self.lock())
            (*bridge)->calculate(widget);
    });
}

void FormScriptBridge::calculate(const std::shared_ptr<RZPDFImprint> &source)
{
    const auto document = m_document.lock();
    const auto pdfDocument = document ? document->pdfDocument() : nullptr;
    FormScriptContext *context = javaScript();
    if (pdfDocument && context) {
        // One walk over the fields serves every script of the pass.
        const auto fields = document->allWidgets();
        // The calculation order lists engine widgets while events need the model's fields, so this
        // maps one to the other by address; `fields` keeps the model's fields alive meanwhile.
        QHash<const QBPDFImprint *, std::shared_ptr<RZPDFImprint>> byWidget;
        for (const auto &field : fields)
            byWidget.insert(field->pdfImprint().get(), field);
        context->beginFieldIndex(fields);
        for (const auto &widget : pdfDocument->acroFormCalculationOrder()) {
            const auto action = scriptAction(widget, QBPDFAdditionalActionTypeCalculate);
            const auto target = action ? byWidget.value(widget.get()) : nullptr;
            if (!target)
                continue;
            ScriptEvent event = ScriptEvent::calculateEvent(source, target);
            // Taken before the script runs, since clearEvent overwrites event.value. With "10"
            // before, a result of "12" is written and a result of "10" is not.
            const QString old = event.value;
            context->injectEvent(event);
            const bool ran = context->executeJavaScript(action->javaScriptCode());
            context->clearEvent();
            // Written before the next script runs, so a total later in the order can build on this
            // result. A failed script or a false rc leaves the field as it was.
            if (ran && event.rc && event.value != old)
                showValue(target, event.value);
        }
        context->endFieldIndex();
    }
    // Cleared on the path without a document or context too; otherwise fieldChanged would never
    // queue another pass.
    m_recalculating = false;
}
