#pragma once

#include <QString>

class RZPDFImprint;

// A form field's value as scripts and the page view read and set it.
class ScriptField
{
public:
    ScriptField() = delete;

    // The field's value as text ("" for none; several chosen items joined by commas).
    static QString valueText(const RZPDFImprint *field);
    // The value the field takes from a script; nothing for a field that is not a form field.
    static void setValueFromScript(RZPDFImprint &field, const QString &value);
};
