#pragma once

#include "writer/DottedFieldNames.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QHash>
#include <QList>

class QBPDFAnnotationWidget;

namespace qbpdf {

class ObjectCollection;

// Gives widgets new to the form their fields. Widgets of one full name share one field: a
// widget named like a field of the form, or like a widget placed before it, goes below that
// field as a kid, and a field that was a widget itself (merged) first becomes a field object of
// its own with the widget as its kid, in the widget's place. A lone text widget stays merged
// with its field; any other lone widget gets a field object with it as the one kid. A widget
// below a field object loses its field entries to it ("T", "FT", "V", "Ff" and the other
// field-level ones) and names it as "Parent". Dotted names go below their parent fields. One
// save, one thread.
class NewWidgetFields
{
public:
    NewWidgetFields(std::shared_ptr<QBPDFDocument> document, ObjectCollection &objects,
                    QList<std::shared_ptr<QBPDFAnnotationWidget>> widgets);

    // Places the named widgets that are fields of their own outside the form's tree, in order;
    // the others' fields go below their parents when new to the form.
    void place();

private:
    void placeNew(const std::shared_ptr<QBPDFAnnotationWidget> &widget);
    // A new field object holding the field entries `dictionary` had, with it as its only kid.
    std::shared_ptr<QBPDFObjectDictionary> fieldAbove(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    // Makes a merged field a field object with the widget below it, in the widget's place.
    std::shared_ptr<QBPDFObjectDictionary> split(const std::shared_ptr<QBPDFObjectDictionary> &widget);
    void addKid(const std::shared_ptr<QBPDFObjectDictionary> &field, const std::shared_ptr<QBPDFObjectDictionary> &widget);
    // The widgets of `dictionary` read their field again.
    void rebind(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) const;

    std::shared_ptr<QBPDFDocument> m_document;
    ObjectCollection &m_objects;
    QList<std::shared_ptr<QBPDFAnnotationWidget>> m_widgets;
    DottedFieldNames m_dottedNames;
    // Fields given to new widgets by full name.
    QHash<QString, std::shared_ptr<QBPDFObjectDictionary>> m_placed;
};

}
