#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class RZPDFImprint;
struct ScriptAlert;

// What a form's scripts reach of their document and its page view: its fields by name, each
// field's name and value as text, the document's own scripts, the console their lines and failures
// go to, and the user, asked through alerts. The script runtime's module calls it through this
// interface alone, so that it needs none of the model's code. Main thread.
class FormScriptHost
{
public:
    enum class ConsoleRequest { show, hide, clear };

    virtual ~FormScriptHost() = default;

    // The first field of that name, or null.
    virtual std::shared_ptr<RZPDFImprint> fieldNamed(const QString &name) const = 0;
    // The fields whose full names lie below the partial name ("a" finds "a.b", not "ab").
    virtual QList<std::shared_ptr<RZPDFImprint>> fieldsBelow(const QString &partialName) const = 0;
    // The field's name ("" for none).
    virtual QString nameOf(const RZPDFImprint &field) const = 0;
    // The field's value as text ("" for none; several chosen items joined by commas).
    virtual QString valueOf(const RZPDFImprint &field) const = 0;
    // Sets the value a script gave the field.
    virtual void setValue(RZPDFImprint &field, const QString &value) const = 0;
    // Whether the field is a check box or radio button that is on.
    virtual bool isChecked(const RZPDFImprint &field) const = 0;

    // The name failures are reported under: the document's display name.
    virtual QString documentName() const = 0;
    // The document-level scripts as one text; none without them.
    virtual std::optional<QString> documentScripts() const = 0;

    // One console line; an error line shows in red.
    virtual void print(const QString &line, bool isError) const = 0;
    virtual void console(ConsoleRequest request) const = 0;
    // Shows the alert and waits for the user: the script's answer.
    virtual int alert(const ScriptAlert &alert) const = 0;
    virtual void beep() const = 0;
};
