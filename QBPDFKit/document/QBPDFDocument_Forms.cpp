/*
 * Answers for the form's fields, widgets, signatures and calculation order. Fields and order are
 * kept in a DocumentForms made at first use and are worked out from the root object's AcroForm
 * when first asked for, unless a setter supplied them before. Widgets and signatures are gathered
 * from the pages anew at each call.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentForms.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// Takes the pointer by reference, so that an object made here is stored in the document's own
// member and later calls share it.
qbpdf::DocumentForms &formsOf(std::shared_ptr<qbpdf::DocumentForms> &forms)
{
    if (!forms)
        forms = std::make_shared<qbpdf::DocumentForms>();
    return *forms;
}

}

void QBPDFDocument::checkForFormFields()
{
    const auto root = rootObject();
    const auto form = root ? root->dictionaryFor(u"AcroForm"_s) : nullptr;
    formsOf(d->m_forms).setFields(form ? form->arrayFor(u"Fields"_s) : nullptr);
}

std::shared_ptr<QBPDFObjectArray> QBPDFDocument::acroFormFields()
{
    if (!formsOf(d->m_forms).fieldsChecked())
        checkForFormFields();
    // m_forms is not null here, because formsOf above has made it if need be.
    return d->m_forms->fields();
}

void QBPDFDocument::setAcroFormFields(const std::shared_ptr<QBPDFObjectArray> &fields)
{
    formsOf(d->m_forms).setFields(fields);
}

bool QBPDFDocument::hasFields()
{
    const auto fields = acroFormFields();
    if (fields && !fields->arrayValue().isEmpty())
        return true;
    // A missing or empty Fields array does not settle the question: a widget on a page counts too,
    // and the search ends at the first page that has one.
    for (const auto &page : pages())
        if (!page->widgets().isEmpty())
            return true;
    return false;
}

QList<std::shared_ptr<QBPDFDigitalSignature>> QBPDFDocument::digitalSignatures()
{
    QList<std::shared_ptr<QBPDFDigitalSignature>> signatures;
    for (const auto &page : pages())
        signatures += page->digitalSignatures();
    return signatures;
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFDocument::allWidgets()
{
    QList<std::shared_ptr<QBPDFAnnotation>> widgets;
    for (const auto &page : pages())
        widgets += page->widgets();
    return widgets;
}

QList<std::shared_ptr<QBPDFAnnotation>> QBPDFDocument::acroFormCalculationOrder()
{
    auto &forms = formsOf(d->m_forms);
    if (forms.calculationOrder())
        return *forms.calculationOrder();
    QList<std::shared_ptr<QBPDFAnnotation>> order;
    const auto root = rootObject();
    const auto form = root ? root->dictionaryFor(u"AcroForm"_s) : nullptr;
    const auto listed = form ? form->arrayFor(u"CO"_s) : nullptr;
    if (listed) {
        // Collected once before the loop, since this walks through the pages. The result follows
        // the order of CO, not of the pages, and one field can add several widgets.
        const auto widgets = allWidgets();
        for (const QBPDFObjectPtr &entry : listed->arrayValue())
            if (const auto field = entry ? entry->asDictionary() : nullptr)
                order += qbpdf::documentFormFunctions().widgetsOfField(widgets, field);
    }
    // An empty order is handed over as well. The early return above asks whether an order is
    // present, not whether it has entries.
    forms.setCalculationOrder(order);
    return order;
}

void QBPDFDocument::setAcroFormCalculationOrder(const std::optional<QList<std::shared_ptr<QBPDFAnnotation>>> &order)
{
    formsOf(d->m_forms).setCalculationOrder(order);
}
