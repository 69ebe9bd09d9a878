/*
 * Reads and sets form field values, with a cast that filters out imprints of other kinds.
 */
#include "services/pageview/ScriptField.h"

#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"

using namespace Qt::StringLiterals;

QString ScriptField::valueText(const RZPDFImprint *field)
{
    // The cast of a null pointer gives null, so callers may pass no field and get an empty string.
    const auto *formField = dynamic_cast<const RZPDFFormField *>(field);
    const std::optional<QVariant> value = formField ? formField->valueOrNil() : std::nullopt;
    if (!value)
        return {};
    // Chosen items "A" and "B" read as "A,B".
    return value->typeId() == QMetaType::QStringList ? value->toStringList().join(u',') : value->toString();
}

void ScriptField::setValueFromScript(RZPDFImprint &field, const QString &value)
{
    if (auto *formField = dynamic_cast<RZPDFFormField *>(&field))
        formField->setFieldName(field.fieldName().value_or(QString()), value);
}
