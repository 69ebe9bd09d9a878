/*
 * Decides whether a text or choice field's stored appearance is out of date because the form's
 * "NeedAppearances" is true. Other annotations, and those that already hold an appearance, are
 * ruled out before the document is consulted.
 */
#include <QBPDFKit/annotations/NeededAppearance.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// A missing catalog, form or entry counts as no, as does a value that is not a boolean.
bool formNeedsAppearances(const QBPDFDocument &document)
{
    const auto root = document.rootObject();
    const auto form = root ? root->dictionaryFor(u"AcroForm"_s) : nullptr;
    const QBPDFObjectPtr need = form ? form->object(u"NeedAppearances"_s) : nullptr;
    return need && need->asBoolean().value_or(false);
}

} // namespace

bool NeededAppearance::storedLookStale(const QBPDFAnnotation &annotation)
{
    const auto *widget = dynamic_cast<const QBPDFAnnotationWidget *>(&annotation);
    // A look this program made (an edit) is held as the annotation's appearance.
    if (!widget || annotation.appearance()
        || (widget->widgetType() != QBPDFWidgetTypeText && widget->widgetType() != QBPDFWidgetTypeChoice))
        return false;
    // Without a page or document there is no form to ask, so the stored look is kept.
    const auto page = annotation.page();
    const auto document = page ? page->document() : nullptr;
    return document && formNeedsAppearances(*document);
}

} // namespace qbpdf
