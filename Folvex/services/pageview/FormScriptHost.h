#pragma once

#include <QString>
#include <memory>

class RZPDFImprint;

// What a form's scripts reach of their document: its fields by name, and each field's name and
// value as text; and the log their failures go to. The script runtime's module calls it through
// this interface alone, so that it needs none of the model's code. Main thread.
class FormScriptHost
{
public:
    virtual ~FormScriptHost() = default;

    // The first field of that name, or null.
    virtual std::shared_ptr<RZPDFImprint> fieldNamed(const QString &name) const = 0;
    // The field's name ("" for none).
    virtual QString nameOf(const RZPDFImprint &field) const = 0;
    // The field's value as text ("" for none; several chosen items joined by commas).
    virtual QString valueOf(const RZPDFImprint &field) const = 0;
    // Sets the value a script gave the field.
    virtual void setValue(RZPDFImprint &field, const QString &value) const = 0;
    // Writes one log line.
    virtual void log(const QString &line) const = 0;
};
