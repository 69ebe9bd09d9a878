/*
 * Picks the widget class for a form field and moves the field's state between the PDF dictionaries
 * and the object's members. A field may be merged into the widget's dictionary or sit above it, so
 * reads walk a chain from the dictionary up through its ancestors and take the nearest entry.
 * setAnnotDict loads value, default value, tooltip, name and flags. On the way back makeField
 * turns the members into entries and storeField writes them to the field, numbering new objects in
 * the document.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/FieldChain.h"
#include "annotations/ObjectRegistrar.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

bool isSubmit(const std::shared_ptr<QBPDFAction> &action)
{
    return action && action->actionType() == QBPDFActionTypeSubmitForm;
}

// A button counts as a submit button when its "A" action or one of its mouse down and mouse up
// actions submits the form; otherwise it is a plain button.
std::shared_ptr<QBPDFAnnotationWidget> buttonFor(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                 const std::shared_ptr<QBPDFPage> &page)
{
    const auto document = dictionary->document();
    const auto action = QBPDFAction::initWithDictionary(dictionary->object(u"A"_s), document);
    const auto additional = QBPDFAdditionalActions::initWithDictionary(dictionary->object(u"AA"_s), document);
    const auto mouseDown = additional ? additional->actionForAdditionalActionType(2) : nullptr;
    const auto mouseUp = additional ? additional->actionForAdditionalActionType(3) : nullptr;
    if (!isSubmit(action) && !isSubmit(mouseDown) && !isSubmit(mouseUp))
        return QBPDFAnnotationWidgetButton::annotationWithDictionary(dictionary, page);
    auto submit = QBPDFAnnotationWidgetButtonSubmit::annotationWithDictionary(dictionary, page);
    // The button's own action wins: when "A" submits, the flag stays false even if the mouse down
    // action submits too. It is true only when mouse down submits and "A" does not.
    submit->setSubmitOnMouseDown(!isSubmit(action) && isSubmit(mouseDown));
    return submit;
}

}

std::shared_ptr<QBPDFAnnotationWidget> QBPDFAnnotationWidget::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    if (!dictionary)
        return nullptr;
    // The type may come from an ancestor, so a widget below its field still gets the right class.
    // A missing or unknown type gives null, which callers must expect.
    const QString type = fieldTypeOf(dictionary);
    if (type == "Tx"_L1)
        return make<QBPDFAnnotationWidgetText>(dictionary, page);
    if (type == "Ch"_L1)
        return make<QBPDFAnnotationWidgetChoice>(dictionary, page);
    if (type == "Sig"_L1)
        return make<QBPDFAnnotationWidgetSignature>(dictionary, page);
    if (type == "Btn"_L1)
        return buttonFor(dictionary, page);
    return nullptr;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationWidget::fieldDictionaryOf(
    const std::shared_ptr<QBPDFObjectDictionary> &widget)
{
    const auto chain = qbpdf::fieldChain(widget);
    if (chain.isEmpty())
        return nullptr;
    // A widget with a name of its own is its field (merged); otherwise its parent is.
    if (chain.size() == 1 || chain.first()->object(u"T"_s))
        return chain.first();
    // A chain of one has already returned, so there is a second element here.
    return chain.at(1);
}

QString QBPDFAnnotationWidget::fieldTypeOf(const std::shared_ptr<QBPDFObjectDictionary> &widget)
{
    // The nearest "FT" wins, even over a different one higher up; with none in the chain the
    // result is a null string.
    for (const auto &dictionary : qbpdf::fieldChain(widget)) {
        if (const QBPDFObjectPtr type = dictionary->object(u"FT"_s))
            return qbpdf::fieldText(type);
    }
    return QString();
}

// The dictionary is tied to the page's document from the start; a null page leaves it without one.
std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationWidget::newWidgetDictionary(const std::shared_ptr<QBPDFPage> &page)
{
    return QBPDFMakeDictionaryWithDocument({{u"Type"_s, QBPDFMakeName(u"Annot"_s)},
                                            {u"Subtype"_s, QBPDFMakeName(u"Widget"_s)},
                                            {u"F"_s, QBPDFMakeInteger(4)},
                                            {u"MK"_s, QBPDFMakeDictionary({})}},
                                           qbpdf::objectHolder(page ? page->document() : nullptr));
}

// Unlike newWidgetDictionary, this one carries the field type itself, so field and widget are
// merged, and it is tied to no document.
std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationWidget::newFieldWidgetDictionary(const QString &fieldType)
{
    return QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Annot"_s)},
                                {u"Subtype"_s, QBPDFMakeName(u"Widget"_s)},
                                {u"FT"_s, QBPDFMakeName(fieldType)},
                                {u"MK"_s, QBPDFMakeDictionary({})}});
}

void QBPDFAnnotationWidget::placeDrawing(const QByteArray &data, const QRectF &rect, const QString &name,
                                         const std::shared_ptr<QBPDFPage> &page)
{
    // Empty data clears the drawing instead of being parsed as a PDF.
    setDocument(data.isEmpty() ? nullptr : QBPDFDocument::initWithData(data));
    setLocation(rect.topLeft());
    setSize(rect.size());
    setFieldName(name);
    // A null page leaves the present one in place.
    if (page)
        setPage(page);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidget::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationWidget);
}

// Starts at the field, so an entry that only the widget below it holds is not seen. The entry is
// returned as stored and may be a reference, which callers resolve.
QBPDFObjectPtr QBPDFAnnotationWidget::inheritedFieldEntry(const QString &key) const
{
    for (const auto &dictionary : qbpdf::fieldChain(m_fieldDictionary)) {
        if (const QBPDFObjectPtr value = dictionary->object(key))
            return value;
    }
    return nullptr;
}

// Starts at the widget itself, unlike inheritedFieldEntry, and returns the object behind a
// reference.
QBPDFObjectPtr QBPDFAnnotationWidget::entryFromAncestors(const QString &key) const
{
    for (const auto &dictionary : qbpdf::fieldChain(annotDict())) {
        if (const QBPDFObjectPtr value = dictionary->object(key))
            return value->resolvedObject();
    }
    return nullptr;
}

void QBPDFAnnotationWidget::installNormalAppearance(const std::shared_ptr<QBPDFObjectStream> &form)
{
    // The dictionary and the object get the same appearance, with "N" as its only state, so
    // earlier down or rollover looks are gone. The cached PDF is dropped last, as it was made from
    // the former look.
    const auto appearance = QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(form)}});
    annotDict()->setObject(u"AP"_s, appearance);
    setAppearance(appearance);
    dropCachedAppearancePDF();
}

void QBPDFAnnotationWidget::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    // The base goes first because the lines below read the dictionary through annotDict().
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto widget = annotDict();
    m_parent = widget ? widget->dictionaryFor(u"Parent"_s) : nullptr;
    // Must be set before the reads below, which all start from it.
    m_fieldDictionary = fieldDictionaryOf(widget);
    if (!m_fieldDictionary)
        return;
    // The value, the default value and the flags may be inherited; the tooltip is taken from the
    // field alone. Entries that are absent leave the members as they were.
    if (const QBPDFObjectPtr value = inheritedFieldEntry(u"V"_s))
        setValue(value->resolvedObject());
    if (const QBPDFObjectPtr value = inheritedFieldEntry(u"DV"_s))
        setDefaultValue(value->resolvedObject());
    if (const QBPDFObjectPtr tooltip = m_fieldDictionary->object(u"TU"_s))
        setTooltip(qbpdf::fieldText(tooltip));
    readFieldName();
    if (const QBPDFObjectPtr flags = inheritedFieldEntry(u"Ff"_s))
        setFieldFlags(quint64(flags->resolvedObject()->longLongValue()));
}

// The partial names of "T" from the field up to the root, joined with "."; ancestors without
// "T" add nothing. "TM" is the export name and is kept as it is.
void QBPDFAnnotationWidget::readFieldName()
{
    // A chain without names gives a null string, and the present name is then kept.
    if (const QString name = qbpdf::fullFieldName(qbpdf::fieldChain(m_fieldDictionary)); !name.isNull())
        m_fieldName = name;
}

void QBPDFAnnotationWidget::setFieldName(const QString &name)
{
    m_fieldName = name;
    setOldDict(nullptr);
}

QStringList QBPDFAnnotationWidget::valueTexts() const
{
    // A single value is wrapped in a list so that one loop serves both forms: a lone choice gives
    // one text, an array of two texts gives two. Elements without a text are left out, so the
    // result may be shorter than the array.
    const QBPDFArrayList values = m_value && m_value->objectType() == QBPDFObjectTypeArray ? m_value->arrayValue()
                                                                                         : QBPDFArrayList{m_value};
    QStringList texts;
    for (const QBPDFObjectPtr &element : values) {
        // Names are shown with their #xx escapes decoded.
        if (const auto name = std::dynamic_pointer_cast<QBPDFObjectName>(element))
            texts.append(name->decodedStringValue());
        else if (const QString text = qbpdf::fieldText(element); !text.isNull())
            texts.append(text);
    }
    return texts;
}

std::optional<QBPDFColor> QBPDFAnnotationWidget::widgetFillColor() const
{
    // A widget without a dictionary or without "MK" has no fill colour.
    const auto characteristics = annotDict() ? annotDict()->dictionaryFor(u"MK"_s) : nullptr;
    return characteristics ? qbpdf::colorFromObjectArray(characteristics->object(u"BG"_s)) : std::nullopt;
}

// Only collects entries from the members and changes nothing; storeField decides how each is
// written. For the full name "order.address.city" the "T" entry is "city".
QBPDFDictionaryMap QBPDFAnnotationWidget::makeField() const
{
    const auto document = annotDict() ? annotDict()->holder() : nullptr;
    QBPDFDictionaryMap field;
    // The partial name: the full name's last part, since the ancestors keep theirs.
    field.insert(u"T"_s, QBPDFMakeStringWithDocument(m_fieldName.section(u'.', -1), document));
    field.insert(u"Ff"_s, QBPDFMakeInteger(qint64(m_fieldFlags)));
    if (m_defaultValue)
        field.insert(u"DV"_s, m_defaultValue);
    // A signature value is stored by reference, and one that already is a reference is not wrapped
    // again. A button without a value is "Off". Other types without a value get no "V", which
    // storeField reads as a value to be removed.
    if (m_value)
        field.insert(u"V"_s, widgetType() == QBPDFWidgetTypeSignature && m_value->objectType() != QBPDFObjectTypeReference
                                 ? QBPDFMakeReference(m_value)
                                 : m_value);
    else if (widgetType() == QBPDFWidgetTypeButton)
        field.insert(u"V"_s, QBPDFMakeName(u"Off"_s));
    // A null tooltip adds no entry, so a "TU" already in the field stays; an empty but non-null
    // one overwrites it.
    if (!m_tooltip.isNull())
        field.insert(u"TU"_s, QBPDFMakeStringWithDocument(m_tooltip, document));
    return field;
}

void QBPDFAnnotationWidget::storeField()
{
    // Without a field dictionary the widget's own takes its place. Nothing is written until the
    // widget belongs to a document, since new objects need numbers from it.
    const auto field = m_fieldDictionary ? m_fieldDictionary : annotDict();
    const auto document = pdfDocument();
    if (!field || !document)
        return;
    qbpdf::ObjectRegistrar registrar(document);
    // A numbered object stays a reference to it; new objects get numbers.
    const auto storable = [&registrar](const QBPDFObjectPtr &value) {
        // Storing a numbered object directly would put a second copy of it inside the field, so it
        // is replaced by a reference. References and objects without a number go to the registrar.
        const bool numbered = value && value->objectNumber() != 0 && value->objectType() != QBPDFObjectTypeReference;
        return numbered ? registrar.referenceTo(value, 0) : registrar.registered(value);
    };
    const QBPDFDictionaryMap entries = makeField();
    for (const auto &[key, value] : entries.asKeyValueRange()) {
        // An inherited type stays where it is.
        if (key == "FT"_L1 && !field->object(key))
            continue;
        // An empty name would erase the partial name already in the field.
        if (key == "T"_L1 && m_fieldName.isEmpty())
            continue;
        field->setObject(key, storable(value));
    }
    // A value emptied (a reset choice field) leaves no old value behind.
    if (!entries.contains(u"V"_s) && field->object(u"V"_s))
        field->setObject(u"V"_s, nullptr);
    const auto widget = annotDict();
    // These two belong to the widget and not to the field, so they are handled apart from the
    // entries above.
    for (const QString &key : {u"AP"_s, u"MK"_s}) {
        const QBPDFObjectPtr value = widget->dictionaryValue().value(key);
        // Written only when the registrar gave back another object; an entry already in storable
        // form is left alone.
        if (const QBPDFObjectPtr replacement = storable(value); replacement != value)
            widget->setObject(key, replacement);
    }
    // Other readers take a value the widget holds itself before its field's: one left on a
    // widget below its field would hide the value just stored there.
    if (widget != field) {
        // Skipped for a merged field, where these keys are the field's own and removing them would
        // delete the value just stored.
        for (const QString &key : {u"V"_s, u"I"_s}) {
            if (widget->object(key))
                widget->setObject(key, nullptr);
        }
    }
}

// Goes through the setters, so setFieldName also clears the old dictionary of the copy.
void QBPDFAnnotationWidget::copyFieldInto(QBPDFAnnotationWidget &copy) const
{
    copy.setTooltip(m_tooltip);
    copy.setFieldFlags(m_fieldFlags);
    copy.setFieldName(m_fieldName);
    copy.setValue(m_value);
    copy.setDefaultValue(m_defaultValue);
    copy.setAppearance(appearance());
    copy.setResources(m_resources);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidget::copy() const
{
    // The cast is unchecked, so the base copy has to yield a widget. The field state is then set
    // from this object's members, which may hold changes not yet stored in the dictionary.
    auto copied = std::static_pointer_cast<QBPDFAnnotationWidget>(QBPDFAnnotation::copy());
    copyFieldInto(*copied);
    return copied;
}
