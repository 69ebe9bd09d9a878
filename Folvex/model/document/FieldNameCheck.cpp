#include "model/document/FieldNameCheck.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/support/UndoManager.h>

namespace {

// Text, button and choice fields carry a name the user may change; signature fields do not.
bool hasName(const std::shared_ptr<RZPDFImprint> &imprint)
{
    if (!imprint)
        return false;
    const ImprintKind kind = imprint->kind();
    return kind == ImprintKind::textField || kind == ImprintKind::buttonField || kind == ImprintKind::choiceField;
}

} // namespace

QList<std::shared_ptr<RZPDFImprint>> FieldNameCheck::namedFields(const QList<std::shared_ptr<RZPDFImprint>> &selection)
{
    QList<std::shared_ptr<RZPDFImprint>> fields;
    for (const auto &imprint : selection) {
        if (hasName(imprint))
            fields << imprint;
    }
    return fields;
}

bool FieldNameCheck::isNameRepeated(const RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &widget,
                                    const QString &name)
{
    if (!hasName(widget))
        return false;
    // The kind is the field's class: several fields of one kind may share a name.
    for (const auto &other : document.widgetsNamed(name)) {
        if (other != widget && other->kind() != widget->kind())
            return true;
    }
    return false;
}

bool FieldNameCheck::rename(RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &widget, const QString &name)
{
    if (!hasName(widget) || isNameRepeated(document, widget, name))
        return false;
    setName(document, widget, name);
    return true;
}

void FieldNameCheck::setName(RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &widget, const QString &name)
{
    const QString old = widget->fieldName().value_or(QString());
    widget->setFieldName(name);
    // Also in a window that is not shown: the new name is a change to save.
    document.setDocumentEdited(true);
    qbpdf::UndoManager &undo = document.undoManager();
    undo.registerUndo([documentLeft = document.weak_from_this(), widgetLeft = std::weak_ptr(widget), old] {
        const auto document = documentLeft.lock();
        const auto widget = widgetLeft.lock();
        if (document && widget)
            setName(*document, widget, old);
    });
    undo.setActionName(QStringLiteral("Rename Field"));
}
