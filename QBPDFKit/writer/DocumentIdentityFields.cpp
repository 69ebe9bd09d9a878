#include "writer/DocumentIdentityFields.h"

#include "resources/QBPDFBundle.h"
#include "writer/QBPDFEdition.h"
#include "writer/SubmitButtons.h"

#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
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
    // The save puts it below the parent fields its dotted name calls for.
    widget->setFieldName(name);
    // Stored, the widget is read again from its dictionary.
    addAnnotationToPage(widget, page);
    widget->setPage(page);
    return widget;
}

}
