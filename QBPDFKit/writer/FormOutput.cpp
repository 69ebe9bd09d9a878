#include "writer/FormOutput.h"

#include "annotations/FieldChain.h"
#include "annotations/WidgetDictionary.h"
#include "writer/ListedWidgets.h"
#include "writer/NewWidgetFields.h"
#include "writer/ObjectCollection.h"
#include "writer/StoreAdoption.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

const void *identity(const QBPDFObjectPtr &object)
{
    const QBPDFObjectPtr resolved = object ? object->resolvedObject() : nullptr;
    return resolved.get();
}

// The value `key` has for the field as the chain gives it (the field's own, else inherited).
QBPDFObjectPtr chainValue(const QList<std::shared_ptr<QBPDFObjectDictionary>> &chain, const QString &key)
{
    for (const auto &dictionary : chain)
        if (const QBPDFObjectPtr present = dictionary->object(key))
            return present->resolvedObject();
    return nullptr;
}

// Two values alike as stored; arrays of a field's values (choices) alike in any order.
bool sameValue(const QBPDFObjectPtr &current, const QBPDFObjectPtr &value)
{
    const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
    if (!resolved)
        return false;
    if (current->objectType() != QBPDFObjectTypeArray || resolved->objectType() != QBPDFObjectTypeArray)
        return current->directObject() == resolved->directObject();
    const auto texts = [](const QBPDFObjectPtr &array) {
        QList<QByteArray> elements;
        for (const QBPDFObjectPtr &element : array->arrayValue())
            elements.append(element ? element->resolvedObject()->directObject() : QByteArray());
        std::sort(elements.begin(), elements.end());
        return elements;
    };
    return texts(current) == texts(resolved);
}

// A value that says what an absent entry says already (no text, no choice, no flag, off).
bool meansAbsent(const QBPDFObjectPtr &value)
{
    if (!value)
        return true;
    switch (value->objectType()) {
    case QBPDFObjectTypeString:
        return value->stringValue().isEmpty();
    case QBPDFObjectTypeArray:
        return value->arrayValue().isEmpty();
    case QBPDFObjectTypeInteger:
        return value->longLongValue() == 0;
    case QBPDFObjectTypeName:
        return value->stringValue() == "Off"_L1;
    default:
        return false;
    }
}

// The dictionary that holds the widget's field entries.
std::shared_ptr<QBPDFObjectDictionary> fieldOf(const std::shared_ptr<QBPDFAnnotationWidget> &widget)
{
    return widget->fieldDictionary() ? widget->fieldDictionary() : widget->annotDict();
}

}

FormOutput::FormOutput(std::shared_ptr<QBPDFDocument> document, ObjectCollection &objects)
    : m_document(std::move(document)), m_objects(objects)
{
    const auto catalog = m_document->rootObject();
    m_hadForm = catalog && catalog->dictionaryFor(u"AcroForm"_s);
    // Widgets can only have been edited on pages whose annotations were read; the others are
    // not read just to find them unchanged.
    for (const auto &page : m_document->pages()) {
        if (!page->processedAnnotations())
            continue;
        for (const auto &annotation : page->annotationImprints())
            if (const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation))
            {
                m_widgets.append(widget);
                if (widget->appearance())
                    m_drawnWidgets.insert(widget->annotDict().get());
            }
    }
}

void FormOutput::storeFieldValues()
{
    for (const auto &widget : m_widgets)
        if (!widget->fieldName().isEmpty())
            storeFieldValues(widget);
    NewWidgetFields(m_document, m_objects, m_widgets).place();
}

void FormOutput::storeFieldValues(const std::shared_ptr<QBPDFAnnotationWidget> &widget)
{
    const auto field = fieldOf(widget);
    if (!field)
        return;
    adoptIntoStore(m_document, field);
    const auto chain = fieldChain(field);
    QBPDFDictionaryMap entries = field->dictionaryValue();
    for (const auto &[key, value] : widget->makeField().asKeyValueRange()) {
        // A field that has no name of its own below a parent stays nameless: a name would
        // change the full names below it.
        if (key == "T"_L1 && !entries.contains(key) && entries.contains(u"Parent"_s))
            continue;
        // The name it has stays as it is written, a dot in its own part included.
        if (key == "T"_L1 && fullFieldName(chain) == widget->fieldName())
            continue;
        const QBPDFObjectPtr current = chainValue(chain, key);
        const bool same = current ? sameValue(current, value) : meansAbsent(value);
        if (!same)
            // A value made in memory (a signature's dictionary) becomes an object of its own.
            entries.insert(key, m_objects.numbered(value));
    }
    field->setDictionaryValue(entries);
}

void FormOutput::surveyTree()
{
    // The widgets are the Widget annotations the pages list as they are written. A file
    // without a form has no fields among the annotations this session did not read.
    ListedWidgets listed(m_document, m_objects.scans());
    QList<std::shared_ptr<QBPDFPage>> surveyed;
    for (const auto &page : m_document->pages())
        if (m_hadForm || page->processedAnnotations())
            surveyed.append(page);
    listed.prefetch(surveyed);
    for (const auto &page : surveyed)
        for (const auto &widget : listed.of(page))
            surveyWidget(widget);
}

void FormOutput::surveyWidget(const std::shared_ptr<QBPDFObjectDictionary> &widget)
{
    QList<std::shared_ptr<QBPDFObjectDictionary>> chain;
    // A damaged /Parent can lead into the page tree: the field tree ends there.
    for (const auto &dictionary : fieldChain(widget)) {
        const QString type = QBPDFStringValueOf(dictionary->object(u"Type"_s));
        if (!chain.isEmpty() && (type == u"Page"_s || type == u"Pages"_s))
            break;
        chain.append(dictionary);
    }
    if (!lookWritten(widget, chain))
        m_everyLookWritten = false;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        if (m_live.contains(chain[i].get()))
            continue;
        m_live.insert(chain[i].get());
        if (i > 0)
            m_liveFields.append(chain[i]);
    }
    // A widget without a name and without a field above it is no field of the form, unless the
    // form lists it (rebuiltFields).
    if (chain.size() == 1 && !widget->object(u"T"_s))
        m_unnamedWidgets.insert(widget.get());
    else if (!m_rootSet.contains(chain.last().get())) {
        m_rootSet.insert(chain.last().get());
        m_roots.append(chain.last());
    }
}

bool FormOutput::lookWritten(const std::shared_ptr<QBPDFObjectDictionary> &widget,
                             const QList<std::shared_ptr<QBPDFObjectDictionary>> &chain) const
{
    const auto appearances = widget->dictionaryFor(u"AP"_s);
    if (!appearances || !appearances->object(u"N"_s))
        return false;
    // A text or choice field's look from the file may be stale while the form asks readers for
    // looks; one this program drew shows its value. Buttons pick among their stored states.
    const QString type = QBPDFStringValueOf(chainValue(chain, u"FT"_s));
    return (type != u"Tx"_s && type != u"Ch"_s) || m_drawnWidgets.contains(widget.get());
}

void FormOutput::pruneKids()
{
    for (const auto &field : m_liveFields) {
        const auto kids = field->arrayFor(u"Kids"_s);
        if (!kids)
            continue;
        QBPDFArrayList kept;
        // Widgets no page lists any more leave their fields; fields below stay.
        for (const QBPDFObjectPtr &kid : kids->arrayValue()) {
            const auto dictionary = kid ? kid->resolvedDictionary() : nullptr;
            if (!dictionary || m_live.contains(dictionary.get())
                || !isWidgetDictionary(dictionary))
                kept.append(kid);
        }
        if (kept.size() != kids->arrayValue().size())
            field->setObject(u"Kids"_s, QBPDFMakeArray(kept));
    }
}

QBPDFArrayList FormOutput::rebuiltFields(const std::shared_ptr<QBPDFObjectDictionary> &form) const
{
    // The form's own order first, then the fields new to it in page order.
    QBPDFArrayList fields;
    QSet<const void *> listed;
    const auto old = form ? form->arrayFor(u"Fields"_s) : nullptr;
    for (const QBPDFObjectPtr &entry : old ? old->arrayValue() : QBPDFArrayList()) {
        const void *field = identity(entry);
        if ((m_rootSet.contains(field) || m_unnamedWidgets.contains(field)) && !listed.contains(field)) {
            listed.insert(field);
            fields.append(m_objects.numbered(QBPDFMakeReference(entry->resolvedObject())));
        }
    }
    for (const auto &root : m_roots) {
        if (listed.contains(root.get()))
            continue;
        listed.insert(root.get());
        fields.append(m_objects.numbered(QBPDFMakeReference(root)));
    }
    return fields;
}

void FormOutput::writeForm(QBPDFDictionaryMap &catalog, bool digitallySigned)
{
    if (!m_hadForm && m_widgets.isEmpty())
        return;
    surveyTree();
    // Without a form dictionary only a form of new fields is made.
    if (!m_hadForm && m_roots.isEmpty())
        return;
    pruneKids();
    const QBPDFObjectPtr formEntry = catalog.value(u"AcroForm"_s);
    auto form = formEntry ? formEntry->resolvedDictionary() : nullptr;
    QBPDFDictionaryMap entries = form ? form->dictionaryValue() : QBPDFDictionaryMap();
    entries.insert(u"Fields"_s, QBPDFMakeArray(rebuiltFields(form)));
    // The form's XML description would describe the fields as they were.
    entries.remove(u"XFA"_s);
    if (const auto order = form ? form->arrayFor(u"CO"_s) : nullptr) {
        QBPDFArrayList kept;
        for (const QBPDFObjectPtr &entry : order->arrayValue())
            if (m_live.contains(identity(entry)))
                kept.append(entry);
        if (kept.isEmpty())
            entries.remove(u"CO"_s);
        else
            entries.insert(u"CO"_s, QBPDFMakeArray(kept));
    }
    // Once every field carries its look, readers are no longer asked to redraw them from their
    // raw values (which would lose the formatting and hide a drawn signature).
    if (m_everyLookWritten)
        entries.remove(u"NeedAppearances"_s);
    if (digitallySigned)
        entries.insert(u"SigFlags"_s, QBPDFMakeInteger(3));
    if (form) {
        form->setDictionaryValue(entries);
        return;
    }
    catalog.insert(u"AcroForm"_s, m_objects.numbered(QBPDFMakeReference(QBPDFMakeDictionary(entries))));
}

}
