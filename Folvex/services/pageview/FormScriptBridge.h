#pragma once

#include "model/view/editing/FieldEvents.h"
#include "services/pageview/ActionRunner.h"
#include "services/pageview/FormScriptDocument.h"
#include "services/pageview/ScriptEvent.h"

#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FormScriptContext;
class QBPDFAction;
class RZPDFDocument;
class RZPDFImprint;
class ScriptConsoleLog;

// The page view's side of form scripts: it runs a field's focus, blur, keystroke, validate and
// format scripts in the document's script context and answers what they decided, stores a
// changed value in every field of its name and runs the calculation scripts once per burst of
// changes, in the document's calculation order. Scripting follows the user's preference: with
// it off there is no context and every event gets its default answer. It answers the page
// view's field editor and its presses on page objects. Main thread.
class FormScriptBridge : public FieldEvents
{
public:
    // Runs a function later on the main thread (the calculation pass).
    using Poster = std::function<void(std::function<void()>)>;

    // `scriptingEnabled` reads the preference each time it is needed; the default poster queues
    // on the application's event loop.
    FormScriptBridge(const std::weak_ptr<RZPDFDocument> &document, std::function<bool()> scriptingEnabled,
                     Poster poster = {});
    ~FormScriptBridge() override;

    // The context, made on first use; none while scripting is off (turning it off drops the
    // context, so turning it on again starts afresh) or when the script runtime cannot be loaded.
    FormScriptContext *javaScript();
    void executeJavaScript(const QString &script);
    // Runs the script as the console does: its completion value as text; none when it failed or
    // scripting is off.
    std::optional<QString> evaluate(const QString &script);

    // The console the scripts print to; the page view shares one among the bridges of its documents.
    ScriptConsoleLog &consoleLog() const { return m_host.consoleLog(); }
    void setConsoleLog(std::shared_ptr<ScriptConsoleLog> console) { m_host.setConsoleLog(std::move(console)); }
    // Shows a script's alert and answers the chosen button's index; none takes the first button.
    void setAsker(FormScriptDocument::Asker asker) { m_host.setAsker(std::move(asker)); }
    void setBeeper(std::function<void()> beeper) { m_host.setBeeper(std::move(beeper)); }

    void executeFocusEvent(const std::shared_ptr<RZPDFImprint> &field, int modifierFlags = 0);
    void executeBlurEvent(const std::shared_ptr<RZPDFImprint> &field, int modifierFlags = 0);
    // Whether the field accepts the value; yes without a script, no when the script fails.
    bool executeValidateEvent(const std::shared_ptr<RZPDFImprint> &field, const QString &value, int modifierFlags = 0);
    // The event after the field's keystroke script ran (its rc, change and selection); none
    // without a script.
    std::optional<ScriptEvent> executeKeystrokeEvent(const std::shared_ptr<RZPDFImprint> &field,
                                                     const QString &change, const QString &changeEx, bool willCommit,
                                                     const QString &value, qint64 selStart, qint64 selEnd,
                                                     int modifierFlags = 0);
    // The text the field shows for the value; none without a script.
    std::optional<QString> executeFormatEvent(const std::shared_ptr<RZPDFImprint> &field, const QString &value);

    // Runs an action and the actions chained after it for the object (see ActionRunner).
    void performAction(const std::shared_ptr<QBPDFAction> &action, const std::shared_ptr<RZPDFImprint> &object);
    // What the actions that leave the document do: printing, submitting, redrawing (the
    // window's); scripts always run here.
    void setActionHooks(ActionRunner::Host hooks);
    // One line per action run and per page object hidden or shown.
    void setActionReport(ActionRunner::Report report) { m_actionReport = std::move(report); }
    // Each field script run, with its event as the script left it.
    using EventReport = std::function<void(const ScriptEvent &)>;
    void setEventReport(EventReport report) { m_eventReport = std::move(report); }

    void pressed(const std::shared_ptr<RZPDFImprint> &imprint) override;
    void activated(const std::shared_ptr<RZPDFImprint> &imprint) override;
    void focused(const std::shared_ptr<RZPDFImprint> &field) override { executeFocusEvent(field); }
    void blurred(const std::shared_ptr<RZPDFImprint> &field) override { executeBlurEvent(field); }
    std::optional<QString> typed(const std::shared_ptr<RZPDFImprint> &field, const QString &change,
                                 const QString &text, qsizetype start, qsizetype end) override;
    std::optional<QString> chose(const std::shared_ptr<RZPDFImprint> &field, const QString &name,
                                 const QString &exportValue, const QString &value) override;
    // An empty text is taken without asking the scripts; otherwise the keystroke script sees the
    // commit (and may refuse it or change the value) and the validate script may refuse it.
    std::optional<QString> committed(const std::shared_ptr<RZPDFImprint> &field, const QString &text) override;
    QString shown(const std::shared_ptr<RZPDFImprint> &field, const QString &value) override
    {
        return executeFormatEvent(field, value).value_or(value);
    }

    // A value typed into the field in place of its whole text and committed (as typed() and
    // committed() take it); an accepted value goes to fieldChanged. False when a script refused it.
    bool enterValue(const std::shared_ptr<RZPDFImprint> &field, const QString &fieldName, const QString &value);

    // A field's value changed: every field of the name takes it, and a calculation pass is
    // queued unless one is queued or running already. The bridge also calls it for each
    // change of a field its document reports.
    void fieldChanged(const QString &fieldName, const QString &value, const std::shared_ptr<RZPDFImprint> &widget);
    bool recalculatingFormFields() const { return m_recalculating; }

private:
    // Runs the field's script for the trigger with the event: whether it ran without a failure;
    // none when the field has no script for it.
    std::optional<bool> runFieldScript(const std::shared_ptr<RZPDFImprint> &field, quint64 trigger, ScriptEvent &event);
    void calculate(const std::shared_ptr<RZPDFImprint> &source);
    // Gives the field a value the user or a calculation decided, shown as its format script writes it.
    void showValue(const std::shared_ptr<RZPDFImprint> &field, const QString &value);

    std::weak_ptr<RZPDFDocument> m_document;
    std::function<bool()> m_scriptingEnabled;
    Poster m_poster;
    FormScriptDocument m_host;
    std::unique_ptr<FormScriptContext> m_context; // after the host it reaches, so it goes first
    bool m_runtimeMissing = false; // said once in the log
    bool m_recalculating = false;
    bool m_storingValue = false;
    QMetaObject::Connection m_fieldChanged;
    ActionRunner::Host m_actionHooks;
    ActionRunner::Report m_actionReport;
    EventReport m_eventReport;
    // Queued passes hold this weakly, so a pass queued before the bridge went runs nothing.
    std::shared_ptr<FormScriptBridge *> m_self;
};
