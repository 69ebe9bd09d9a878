#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>

#include "annotations/FieldChain.h"
#include "resources/QBPDFBundle.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/Log.h"

using namespace Qt::StringLiterals;

std::shared_ptr<QBPDFAnnotationWidgetButtonSubmit> QBPDFAnnotationWidgetButtonSubmit::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationWidgetButtonSubmit>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationWidgetButtonSubmit> QBPDFAnnotationWidgetButtonSubmit::initSubmit(
    const QString &name, const QString &exportValue, const std::shared_ptr<QBPDFPage> &page)
{
    auto submit = make<QBPDFAnnotationWidgetButtonSubmit>(newWidgetDictionary(page), page);
    submit->setFieldFlags(kPushButton);
    submit->setFieldName(name);
    submit->setTitle(QBPDFLocalizedString(u"Submit"_s));
    submit->setExportValue(exportValue);
    return submit;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetButtonSubmit::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationWidgetButtonSubmit);
}

void QBPDFAnnotationWidgetButtonSubmit::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotationWidgetButton::setAnnotDict(dictionary);
    m_folvexFlags = annotDict() ? quint64(annotDict()->integerFor(u"FolvexFlags"_s).value_or(0)) : 0;
}

QBPDFDictionaryMap QBPDFAnnotationWidgetButtonSubmit::makeField() const
{
    annotDict()->setObject(u"FolvexFlags"_s, QBPDFMakeInteger(qint64(m_folvexFlags)));
    return QBPDFAnnotationWidgetButton::makeField();
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationWidgetButtonSubmit::actionDictionary() const
{
    if (const auto action = annotDict()->dictionaryFor(u"A"_s))
        return action;
    const auto additional = annotDict()->dictionaryFor(u"AA"_s);
    return additional ? additional->dictionaryFor(m_submitOnMouseDown ? u"D"_s : u"U"_s) : nullptr;
}

qint64 QBPDFAnnotationWidgetButtonSubmit::flags() const
{
    const auto action = actionDictionary();
    return action ? action->integerFor(u"Flags"_s).value_or(0) : 0;
}

QString QBPDFAnnotationWidgetButtonSubmit::submitURLString() const
{
    return submitURLOf(actionDictionary());
}

void QBPDFAnnotationWidgetButtonSubmit::setSubmitURLString(const QString &url, quint64 folvexFlags)
{
    setFolvexFlags(folvexFlags);
    const auto document = annotDict()->holder();
    const auto file = QBPDFMakeDictionary({{u"FS"_s, QBPDFMakeName(u"URL"_s)}, {u"F"_s, QBPDFMakeString(url)}});
    // A bit, not a sum: setting the target again keeps the same flags.
    const auto action = QBPDFMakeDictionaryWithDocument({{u"S"_s, QBPDFMakeName(u"SubmitForm"_s)},
                                                         {u"F"_s, file},
                                                         {u"Flags"_s, QBPDFMakeInteger(flags() | kXFDFFlag)}},
                                                        document);
    QBPDFDictionaryMap entries = annotDict()->dictionaryValue();
    entries.insert(u"FolvexFlags"_s, QBPDFMakeInteger(qint64(folvexFlags)));
    entries.insert(u"A"_s, action);
    annotDict()->setDictionaryValue(entries);
    setAnnotDict(annotDict());
}

bool QBPDFAnnotationWidgetButtonSubmit::toggleState()
{
    if (m_currentState <= 1)
        m_currentState = m_currentState ? 0 : 1;
    return true;
}
