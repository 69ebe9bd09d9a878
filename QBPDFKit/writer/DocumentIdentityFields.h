#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>

class QBPDFAnnotationWidget;

namespace qbpdf {

class SubmitButtons;

// The hidden text fields on page 1 that a submit button asks a save for, named by the edition:
// the document's identity (its original ID) and its title. Fields the form has already are
// updated; missing ones are added to page 1 as hidden widgets of no size, below parent fields
// for the parts of their dotted names (those of the form, else new ones). One save, one thread.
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
    // The field whose full name the partial names make up, made where missing; none for none.
    std::shared_ptr<QBPDFObjectDictionary> parentField(const QStringList &partialNames);
    QBPDFObjectPtr newField(const QString &partialName, const std::shared_ptr<QBPDFObjectDictionary> &parent);
    static void appendKid(const std::shared_ptr<QBPDFObjectDictionary> &parent, const QBPDFObjectPtr &kid);

    std::shared_ptr<QBPDFDocument> m_document;
    const SubmitButtons &m_buttons;
    // Top-level fields made by this save: the form lists them only once it is written.
    QBPDFArrayList m_newTopLevelFields;
};

}
