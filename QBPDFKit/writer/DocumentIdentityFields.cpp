#include "writer/DocumentIdentityFields.h"

#include "annotations/ObjectRegistrar.h"
#include "resources/QBPDFBundle.h"
#include "writer/QBPDFEdition.h"
#include "writer/SubmitButtons.h"

#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

DocumentIdentityFields::DocumentIdentityFields(std::shared_ptr<QBPDFDocument> document, const SubmitButtons &buttons)
    : m_document(std::move(document)), m_buttons(buttons)
{
}

void DocumentIdentityFields::addWhenAsked()
{
    if (!m_buttons.wantsIdentityFields() || m_document->pages().isEmpty())
        return;
    const EditionNames names = currentEditionNames();
    field(m_buttons.documentIDField(), names.documentIDField)->setValue(QBPDFMakeString(m_document->originalID()));
    field(m_buttons.documentTitleField(), names.documentTitleField)->setValue(QBPDFMakeString(title()));
}

QString DocumentIdentityFields::title() const
{
    const QString title = m_document->documentAttributes().value(u"Title"_s).toString();
    return title.isEmpty() ? QBPDFLocalizedString(u"Untitled"_s) : title;
}

std::shared_ptr<QBPDFAnnotationWidget> DocumentIdentityFields::field(const std::shared_ptr<QBPDFAnnotationWidget> &existing,
                                                                    const QString &name)
{
    if (existing)
        return existing;
    const auto page = m_document->pages().first();
    // Read the page's annotations first: the new widget joins them rather than being read again.
    page->processAnnotations();
    const auto widget = QBPDFAnnotationWidgetText::init();
    widget->setSize(QSizeF(0, 0));
    widget->setFlag(QBPDFAnnotation::kFlagHidden, true);
    QStringList partialNames = name.split(u'.');
    widget->annotDict()->setObject(u"T"_s, QBPDFMakeString(partialNames.takeLast()));
    const auto parent = parentField(partialNames);
    if (parent)
        widget->annotDict()->setObject(u"Parent"_s, QBPDFMakeReference(parent));
    // Stored, the widget is read again from its dictionary, its full name from the chain.
    addAnnotationToPage(widget, page);
    if (parent)
        appendKid(parent, QBPDFMakeReference(widget->annotDict()));
    widget->setPage(page);
    return widget;
}

std::shared_ptr<QBPDFObjectDictionary> DocumentIdentityFields::parentField(const QStringList &partialNames)
{
    const auto catalog = m_document->rootObject();
    const auto form = catalog ? catalog->dictionaryFor(u"AcroForm"_s) : nullptr;
    const auto formFields = form ? form->arrayFor(u"Fields"_s) : nullptr;
    QBPDFArrayList level = (formFields ? formFields->arrayValue() : QBPDFArrayList()) + m_newTopLevelFields;
    std::shared_ptr<QBPDFObjectDictionary> parent;
    for (const QString &partialName : partialNames) {
        std::shared_ptr<QBPDFObjectDictionary> found;
        for (const QBPDFObjectPtr &entry : level) {
            const auto field = entry ? entry->resolvedDictionary() : nullptr;
            if (field && QBPDFStringValueOf(field->object(u"T"_s)) == partialName) {
                found = field;
                break;
            }
        }
        if (!found) {
            const QBPDFObjectPtr made = newField(partialName, parent);
            if (!parent)
                m_newTopLevelFields.append(made);
            found = made->resolvedDictionary();
        }
        const auto kids = found->arrayFor(u"Kids"_s);
        level = kids ? kids->arrayValue() : QBPDFArrayList();
        parent = found;
    }
    return parent;
}

QBPDFObjectPtr DocumentIdentityFields::newField(const QString &partialName,
                                                const std::shared_ptr<QBPDFObjectDictionary> &parent)
{
    QBPDFDictionaryMap entries{{u"T"_s, QBPDFMakeString(partialName)}};
    if (parent)
        entries.insert(u"Parent"_s, QBPDFMakeReference(parent));
    const QBPDFObjectPtr reference = ObjectRegistrar(m_document).referenceTo(QBPDFMakeDictionary(entries), 0);
    if (parent)
        appendKid(parent, reference);
    return reference;
}

void DocumentIdentityFields::appendKid(const std::shared_ptr<QBPDFObjectDictionary> &parent, const QBPDFObjectPtr &kid)
{
    const auto kids = parent->arrayFor(u"Kids"_s);
    QBPDFArrayList entries = kids ? kids->arrayValue() : QBPDFArrayList();
    entries.append(kid);
    parent->setObject(u"Kids"_s, QBPDFMakeArrayWithDocument(entries, parent->holder()));
}

}
