#include "model/export/FormContents.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"

#include <QHash>

namespace {

QStringList valuesOf(const RZPDFFormField &field)
{
    const std::optional<QVariant> value = field.valueOrNil();
    if (!value)
        return {};
    return value->typeId() == QMetaType::QStringList ? value->toStringList() : QStringList{value->toString()};
}

} // namespace

QList<FormContents::Field> FormContents::of(const RZPDFDocument &document)
{
    QList<Field> fields;
    QHash<QString, qsizetype> indexOfName;
    for (const auto &widget : document.allWidgets()) {
        const auto *field = dynamic_cast<const RZPDFFormField *>(widget.get());
        const std::optional<QString> name = widget->fieldName();
        if (!field || !name || name->isEmpty())
            continue;
        if (!indexOfName.contains(*name)) {
            indexOfName.insert(*name, fields.size());
            fields.append({*name, {}});
        }
        fields[indexOfName.value(*name)].values = valuesOf(*field);
    }
    return fields;
}
