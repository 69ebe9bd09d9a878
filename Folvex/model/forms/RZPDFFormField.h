#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

// What the form helpers of pages and documents ask of a form field beyond its name (which
// every page object answers through fieldName): its value, whether it must be filled, and the
// two ways of changing the value. Text, button and choice fields implement it; a signature
// field does not. Main thread.
class RZPDFFormField
{
public:
    virtual ~RZPDFFormField() = default;

    // The value (a QString, or a QStringList for several chosen items); none when empty.
    virtual std::optional<QVariant> valueOrNil() const = 0;
    virtual bool required() const = 0;
    // Back to the field's default value.
    virtual void resetForm() = 0;
    // Takes `value` when `name` is the field's own name; other names leave the field alone.
    virtual void setFieldName(const QString &name, const QString &value) = 0;
    // The same, a text field drawing `shown` in place of the value (what its format script
    // makes of it); other fields draw the value.
    virtual void setFieldName(const QString &name, const QString &value, const QString &shown) = 0;
};

