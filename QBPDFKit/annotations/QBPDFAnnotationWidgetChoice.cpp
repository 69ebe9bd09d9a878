#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>

#include "annotations/DrawingLift.h"
#include "annotations/FieldChain.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/Log.h"

#include <QAbstractItemModel>

using namespace Qt::StringLiterals;

namespace {

// More options than anyone picks from; the rest of a longer list is left out of the field (the
// file keeps it) so that lists and drawings stay quick.
constexpr qsizetype kMostOptions = 10000;

// An option from an entry of "Opt": a string, or a pair of export value and name. A number is
// taken as its text; a pair missing a half, or anything else, is no option.
std::optional<QBPDFAnnotationWidgetChoice::Option> optionOf(const QBPDFObjectPtr &entry)
{
    const QBPDFObjectPtr resolved = entry ? entry->resolvedObject() : nullptr;
    const QBPDFObjectType type = resolved ? resolved->objectType() : QBPDFObjectTypeNull;
    if (type == QBPDFObjectTypeArray) {
        const QBPDFArrayList pair = resolved->arrayValue();
        const QString exportValue = qbpdf::fieldText(pair.value(0));
        const QString name = qbpdf::fieldText(pair.value(1));
        if (pair.size() != 2 || exportValue.isNull() || name.isNull())
            return std::nullopt;
        return QBPDFAnnotationWidgetChoice::Option{name, exportValue};
    }
    if (type == QBPDFObjectTypeString)
        return QBPDFAnnotationWidgetChoice::Option{resolved->stringValue(), QString()};
    if (type == QBPDFObjectTypeInteger || type == QBPDFObjectTypeReal)
        return QBPDFAnnotationWidgetChoice::Option{QString::number(resolved->realValue()), QString()};
    return std::nullopt;
}

QBPDFObjectPtr optionsArray(const QList<QBPDFAnnotationWidgetChoice::Option> &options,
                            const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    QBPDFArrayList entries;
    for (const QBPDFAnnotationWidgetChoice::Option &option : options) {
        const auto name = QBPDFMakeStringWithDocument(option.name, document);
        entries.append(option.value.isEmpty()
                           ? QBPDFObjectPtr(name)
                           : QBPDFMakeArray({QBPDFMakeStringWithDocument(option.value, document), name}));
    }
    return QBPDFMakeReference(QBPDFMakeArray(entries));
}

}

std::shared_ptr<QBPDFAnnotationWidgetChoice> QBPDFAnnotationWidgetChoice::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationWidgetChoice>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationWidgetChoice> QBPDFAnnotationWidgetChoice::initChoice(const QString &name, bool isCombo,
                                                                                   const std::shared_ptr<QBPDFPage> &page)
{
    auto choice = make<QBPDFAnnotationWidgetChoice>(newWidgetDictionary(page), page);
    if (isCombo)
        choice->setFieldFlags(kCombo);
    choice->setFieldName(name);
    choice->setValue(QBPDFMakeName(u"Off"_s));
    return choice;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetChoice::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationWidgetChoice);
}

// The field entries stay in the widget dictionary (see the button's reading).
void QBPDFAnnotationWidgetChoice::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotationWidget::setAnnotDict(dictionary);
    m_controller = std::make_shared<qbpdf::ChoiceOptionsController>();
    if (!annotDict())
        return;
    const QBPDFObjectPtr entries = entryFromAncestors(u"Opt"_s);
    QList<Option> options;
    for (const QBPDFObjectPtr &entry : entries ? entries->arrayValue() : QBPDFArrayList()) {
        if (options.size() == kMostOptions) {
            qbpdf::logLine(u"Choice widget options past %1 left out"_s.arg(kMostOptions));
            break;
        }
        if (const auto option = optionOf(entry))
            options.append(*option);
        else
            qbpdf::logLine(u"Unexpected option type for choice widget"_s);
    }
    m_controller->setOptions(options);
    m_readOptions = entries ? entries->resolvedObject() : nullptr;
    m_readOptionList = options;
    if (const QBPDFObjectPtr top = entryFromAncestors(u"TI"_s)) {
        const qint64 index = top->longLongValue();
        m_topIndex = quint64(index < options.size() ? index : options.size() - 1);
    }
    if (const QBPDFObjectPtr indexes = entryFromAncestors(u"I"_s)) {
        QList<qsizetype> selected;
        for (const QBPDFObjectPtr &index : indexes->arrayValue())
            if (index && index->resolvedObject()->objectType() == QBPDFObjectTypeInteger)
                selected.append(qsizetype(index->resolvedObject()->longLongValue()));
        setSelection(selected);
    }
}

void QBPDFAnnotationWidgetChoice::setSelection(const QList<qsizetype> &indexes)
{
    m_controller->setSelectionIndexes(indexes);
}

void QBPDFAnnotationWidgetChoice::setOptionsController(const std::shared_ptr<qbpdf::ChoiceOptionsController> &controller)
{
    if (controller)
        m_controller = controller;
}

void QBPDFAnnotationWidgetChoice::setMultiSelect(bool on)
{
    const auto selected = selection();
    if (multiSelect() && !on && selected && selected->size() > 1)
        setSelection({selected->first()});
    setFieldFlag(kMultiSelect, on);
}

QString QBPDFAnnotationWidgetChoice::valueForItemAtIndex(qsizetype index) const
{
    return index >= 0 && index < numberOfItems() ? options().at(index).name : QString();
}

void QBPDFAnnotationWidgetChoice::populatePopUp(QAbstractItemModel &popUp) const
{
    popUp.removeRows(0, popUp.rowCount());
    popUp.insertRows(0, int(numberOfItems()));
    for (qsizetype row = 0; row < numberOfItems(); ++row)
        popUp.setData(popUp.index(int(row), 0), options().at(row).name);
}

void QBPDFAnnotationWidgetChoice::setExportValue(const QString &value)
{
    setValue(QBPDFMakeStringWithDocument(value, annotDict() ? annotDict()->holder() : nullptr));
    setAppearance(nullptr);
    setResources(nullptr);
}

QString QBPDFAnnotationWidgetChoice::exportValueForTitle(const QString &title) const
{
    for (const Option &option : options())
        if (option.name == title)
            return exportValueOf(option);
    return QString();
}

QString QBPDFAnnotationWidgetChoice::exportValueForIndex(qsizetype index) const
{
    return index >= 0 && index < numberOfItems() ? exportValueOf(options().at(index)) : QString();
}

qsizetype QBPDFAnnotationWidgetChoice::exportIndexForValue(const QString &value) const
{
    for (qsizetype index = numberOfItems() - 1; index >= 0; --index) {
        const Option &option = options().at(index);
        if (option.value == value || (option.value.isEmpty() && option.name == value))
            return index;
    }
    return -1;
}

qsizetype QBPDFAnnotationWidgetChoice::indexForValueOrTitle(const QString &value) const
{
    const qsizetype index = exportIndexForValue(value);
    const QString titled = exportValueForTitle(value);
    return index >= 0 || titled.isNull() ? index : exportIndexForValue(titled);
}

QStringList QBPDFAnnotationWidgetChoice::chooseValues(const QStringList &values)
{
    QList<qsizetype> indexes;
    QStringList shown;
    QBPDFArrayList exported;
    for (const QString &value : values) {
        const qsizetype index = indexForValueOrTitle(value);
        if (index >= 0)
            indexes.append(index);
        shown.append(index >= 0 ? valueForItemAtIndex(index) : value);
        exported.append(QBPDFMakeString(index >= 0 ? exportValueForIndex(index) : value));
    }
    setSelection(indexes);
    // Nothing chosen is no value, not an empty list.
    setValue(exported.isEmpty() ? nullptr
             : exported.size() == 1 ? exported.first()
                                    : QBPDFObjectPtr(QBPDFMakeArray(exported)));
    return shown;
}

QList<qsizetype> QBPDFAnnotationWidgetChoice::indexSetForCurrentSelection() const
{
    const QBPDFObjectPtr current = value();
    const QBPDFArrayList values = current && current->objectType() == QBPDFObjectTypeArray ? current->arrayValue()
                                                                                           : QBPDFArrayList{current};
    QList<qsizetype> indexes;
    for (const QBPDFObjectPtr &element : values)
        if (const qsizetype index = exportIndexForValue(qbpdf::fieldText(element)); index >= 0)
            indexes.append(index);
    return indexes;
}

QBPDFDictionaryMap QBPDFAnnotationWidgetChoice::makeField() const
{
    QBPDFDictionaryMap field = QBPDFAnnotationWidget::makeField();
    const auto document = annotDict() ? annotDict()->holder() : nullptr;
    // The options as read while they are unchanged: their strings keep their encoding, which
    // other readers compare byte for byte with the value in "V" to find the option to draw.
    field.insert(u"Opt"_s, m_readOptions && m_readOptionList == options() ? m_readOptions : optionsArray(options(), document));
    if (m_topIndex != 0)
        field.insert(u"TI"_s, QBPDFMakeInteger(qint64(m_topIndex)));
    field.insert(u"FT"_s, QBPDFMakeName(u"Ch"_s));
    if (combo()) {
        if (value())
            field.insert(u"V"_s, value());
        return field;
    }
    QBPDFArrayList indexes, chosen;
    const auto selected = selection();
    for (const qsizetype index : selected.value_or(QList<qsizetype>())) {
        indexes.append(QBPDFMakeInteger(index));
        chosen.append(QBPDFMakeStringWithDocument(exportValueForIndex(index), document));
    }
    // Without a selection of options (a list given its value in "V" alone) the value stands as it is.
    if (!selected) {
        field.insert(u"V"_s, value() ? value() : QBPDFObjectPtr(QBPDFMakeStringWithDocument(QString(), document)));
        return field;
    }
    field.insert(u"I"_s, QBPDFMakeArray(indexes));
    if (chosen.size() == 1)
        field.insert(u"V"_s, chosen.first());
    else
        field.insert(u"V"_s, chosen.isEmpty() ? QBPDFObjectPtr(QBPDFMakeStringWithDocument(QString(), document))
                                              : QBPDFObjectPtr(QBPDFMakeArray(chosen)));
    return field;
}

bool QBPDFAnnotationWidgetChoice::update()
{
    const QRectF box = rect();
    const auto lift = qbpdf::DrawingLift::liftFirstPage(document(), box.topLeft());
    if (!lift)
        return false;
    QBPDFDictionaryMap resources = lift->resources;
    resources.insert(u"ProcSet"_s, QBPDFMakeArray({QBPDFMakeName(u"PDF"_s), QBPDFMakeName(u"Text"_s)}));
    installNormalAppearance(qbpdf::makeFormXObject(lift->content, box, QTransform::fromTranslate(-box.x(), -box.y()),
                                                   resources));
    m_subs = lift->referenceCopies();
    return true;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetChoice::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationWidgetChoice>(QBPDFAnnotationWidget::copy());
    copied->m_controller = std::make_shared<qbpdf::ChoiceOptionsController>(options());
    if (const auto selected = selection())
        copied->setSelection(*selected);
    copied->m_topIndex = m_topIndex;
    return copied;
}
