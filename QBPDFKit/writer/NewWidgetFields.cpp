#include "writer/NewWidgetFields.h"

#include "annotations/WidgetDictionary.h"
#include "writer/ObjectCollection.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The entries of a field that a widget below it inherits.
const QStringList kFieldKeys = {u"FT"_s, u"T"_s, u"TU"_s, u"TM"_s, u"Ff"_s, u"V"_s, u"DV"_s,
                                u"Opt"_s, u"TI"_s, u"I"_s, u"MaxLen"_s};

// Puts `replacement` where `entries` refer to `old`; false when they do not.
bool replaceIn(QBPDFArrayList &entries, const std::shared_ptr<QBPDFObjectDictionary> &old, const QBPDFObjectPtr &replacement)
{
    for (QBPDFObjectPtr &entry : entries) {
        if (entry && entry->resolvedObject() == old) {
            entry = replacement;
            return true;
        }
    }
    return false;
}

}

NewWidgetFields::NewWidgetFields(std::shared_ptr<QBPDFDocument> document, ObjectCollection &objects,
                                 QList<std::shared_ptr<QBPDFAnnotationWidget>> widgets)
    : m_document(std::move(document)), m_objects(objects), m_widgets(std::move(widgets)), m_dottedNames(m_document, objects)
{
}

void NewWidgetFields::place()
{
    for (const auto &widget : std::as_const(m_widgets)) {
        const auto dictionary = widget->annotDict();
        const auto field = widget->fieldDictionary() ? widget->fieldDictionary() : dictionary;
        if (!field)
            continue;
        const bool ownField = field == dictionary && !field->object(u"Parent"_s) && !m_dottedNames.inForm(field);
        if (ownField && !widget->fieldName().isEmpty())
            placeNew(widget);
        else
            m_dottedNames.place(field, widget->fieldName());
    }
}

void NewWidgetFields::placeNew(const std::shared_ptr<QBPDFAnnotationWidget> &widget)
{
    const auto dictionary = widget->annotDict();
    const QString name = widget->fieldName();
    std::shared_ptr<QBPDFObjectDictionary> field = m_placed.value(name);
    if (!field)
        field = m_dottedNames.field(name);
    // A widget that two pages list is placed once.
    if (field == dictionary)
        return;
    if (!field) {
        // A text field shares its one widget's dictionary, and so does a signature field: poppler's
        // readers look for the signature value in the widget's own dictionary and call a signed
        // field with a separate widget unsigned.
        const auto type = widget->widgetType();
        field = type == QBPDFWidgetTypeText || type == QBPDFWidgetTypeSignature ? dictionary : fieldAbove(dictionary);
        m_dottedNames.place(field, name);
        m_placed.insert(name, field);
        rebind(dictionary);
        return;
    }
    if (isWidgetDictionary(field)) {
        field = split(field);
        m_placed.insert(name, field);
    } else if (DottedFieldNames::holdsFields(field)) {
        // A name of fields above others names no field of widgets: the widget stays a field.
        m_dottedNames.place(dictionary, name);
        return;
    }
    QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    // A field without a value takes the first of its widgets' (the radio button turned on).
    if (const QBPDFObjectPtr value = entries.value(u"V"_s); value && !field->object(u"V"_s))
        field->setObject(u"V"_s, value);
    for (const QString &key : kFieldKeys)
        entries.remove(key);
    dictionary->setDictionaryValue(entries);
    addKid(field, dictionary);
    rebind(dictionary);
}

std::shared_ptr<QBPDFObjectDictionary> NewWidgetFields::fieldAbove(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    QBPDFDictionaryMap fieldEntries;
    for (const QString &key : kFieldKeys)
        if (const QBPDFObjectPtr value = entries.take(key))
            fieldEntries.insert(key, value);
    dictionary->setDictionaryValue(entries);
    const auto field = m_objects.numbered(QBPDFMakeReference(QBPDFMakeDictionary(fieldEntries)))->resolvedDictionary();
    addKid(field, dictionary);
    return field;
}

std::shared_ptr<QBPDFObjectDictionary> NewWidgetFields::split(const std::shared_ptr<QBPDFObjectDictionary> &widget)
{
    const auto parent = widget->dictionaryFor(u"Parent"_s);
    const auto field = fieldAbove(widget);
    const QBPDFObjectPtr reference = m_objects.numbered(QBPDFMakeReference(field));
    const auto catalog = m_document->rootObject();
    const auto form = catalog ? catalog->dictionaryFor(u"AcroForm"_s) : nullptr;
    // The field object stands where its widget stood: among its parent's kids, or the form's fields.
    const auto list = parent ? parent->arrayFor(u"Kids"_s) : form ? form->arrayFor(u"Fields"_s) : nullptr;
    QBPDFArrayList entries = list ? list->arrayValue() : QBPDFArrayList();
    if (replaceIn(entries, widget, reference))
        list->setArrayValue(entries);
    if (parent)
        field->setObject(u"Parent"_s, m_objects.numbered(QBPDFMakeReference(parent)));
    rebind(widget);
    return field;
}

void NewWidgetFields::addKid(const std::shared_ptr<QBPDFObjectDictionary> &field,
                             const std::shared_ptr<QBPDFObjectDictionary> &widget)
{
    widget->setObject(u"Parent"_s, m_objects.numbered(QBPDFMakeReference(field)));
    const auto kids = field->arrayFor(u"Kids"_s);
    QBPDFArrayList entries = kids ? kids->arrayValue() : QBPDFArrayList();
    entries.append(m_objects.numbered(QBPDFMakeReference(widget)));
    field->setObject(u"Kids"_s, QBPDFMakeArrayWithDocument(entries, field->holder()));
}

void NewWidgetFields::rebind(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) const
{
    for (const auto &widget : m_widgets)
        if (widget->annotDict() == dictionary)
            widget->setAnnotDict(dictionary);
}

}
