#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>

class QBPDFAnnotationWidget;

namespace qbpdf {

class SubmitButtons;

// The hidden text fields on page 1 that a submit button asks a save for, named by the edition:
// the document's identity (its original ID) and its title. Fields the form has already are
// updated; missing ones are added to page 1 as hidden widgets of no size (the form's output
// gives them the parent fields of their dotted names). One save, one thread.
class DocumentIdentityFields
{
public:
    DocumentIdentityFields(std::shared_ptr<QBPDFDocument> document, const SubmitButtons &buttons);

    // After the pages came into the document, before the form is written.
    void addWhenAsked();

private:
    QString title() const;
    // The field named `name`: `existing`, else a new one on page 1.
    std::shared_ptr<QBPDFAnnotationWidget> field(const std::shared_ptr<QBPDFAnnotationWidget> &existing,
                                                 const QString &name);

    std::shared_ptr<QBPDFDocument> m_document;
    const SubmitButtons &m_buttons;
};

}
