#pragma once

#include <QList>
#include <QString>
#include <memory>

class RZPDFDocument;
class RZPDFImprint;

// Whether a form field may take a name: fields of one kind may share a name (they become one
// field of the file, like the buttons of a radio group), a name that another kind of field
// bears is refused. Widget-free; main thread.
class FieldNameCheck
{
public:
    // The selected objects that carry a field name.
    static QList<std::shared_ptr<RZPDFImprint>> namedFields(const QList<std::shared_ptr<RZPDFImprint>> &selection);
    // True when `name` would clash for `widget`; never for an object without a field name.
    static bool isNameRepeated(const RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &widget,
                               const QString &name);
    // Renames the field when the name does not clash, as one undoable step, and marks the
    // document changed; false when refused.
    static bool rename(RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &widget, const QString &name);

private:
    static void setName(RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &widget, const QString &name);
};
