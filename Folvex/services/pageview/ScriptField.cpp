#include "services/pageview/ScriptField.h"

#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"

#include <cmath>

using namespace Qt::StringLiterals;

ScriptField::ScriptField(const std::shared_ptr<RZPDFImprint> &field) : m_field(field)
{
}

QString ScriptField::name() const
{
    const auto field = m_field.lock();
    return field ? field->fieldName().value_or(QString()) : QString();
}

QJSValue ScriptField::value() const
{
    return scriptValueOf(valueText(m_field.lock().get()));
}

void ScriptField::setValue(const QJSValue &value)
{
    if (const auto field = m_field.lock())
        setValueFromScript(*field, textOf(value));
}

QString ScriptField::valueText(const RZPDFImprint *field)
{
    const auto *formField = dynamic_cast<const RZPDFFormField *>(field);
    const std::optional<QVariant> value = formField ? formField->valueOrNil() : std::nullopt;
    if (!value)
        return {};
    return value->typeId() == QMetaType::QStringList ? value->toStringList().join(u',') : value->toString();
}

void ScriptField::setValueFromScript(RZPDFImprint &field, const QString &value)
{
    if (auto *formField = dynamic_cast<RZPDFFormField *>(&field))
        formField->setFieldName(field.fieldName().value_or(QString()), value);
}

QString ScriptField::textOf(const QJSValue &value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    // QJSValue's own text of a number is the language's (5, 2.5, 1e+21), with no locale.
    return value.toString();
}

QJSValue ScriptField::scriptValueOf(const QString &text)
{
    bool isNumber = false;
    const double number = text.trimmed().toDouble(&isNumber);
    if (isNumber && std::isfinite(number) && !text.trimmed().isEmpty())
        return QJSValue(number);
    return QJSValue(text);
}

#include "moc_ScriptField.cpp"
