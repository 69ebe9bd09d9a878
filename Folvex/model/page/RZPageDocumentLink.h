#pragma once

#include "model/imprints/RZImprintPageLink.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;
namespace qbpdf {
class UndoManager;
}

// What a page asks of its document: the document implements it, so that pages need nothing else
// of documents. Main thread, except linkedDocument (any thread).
class RZPageDocumentLink
{
public:
    virtual ~RZPageDocumentLink() = default;

    // The document itself, for the layers above that know documents; pages only hand it on.
    virtual std::shared_ptr<RZPDFDocument> linkedDocument() = 0;

    // The document's pages in page order.
    virtual QList<std::shared_ptr<RZPDFPage>> documentPages() const = 0;
    // The field names of every page, in page order, duplicates kept.
    virtual QStringList documentWidgetNames() const = 0;
    // Reports a change of `page`: of `imprint` from `prevRect` to `rect` when given.
    virtual void reportPageChange(const std::shared_ptr<RZPDFPage> &page, const std::shared_ptr<RZPDFImprint> &imprint,
                                  const std::optional<QRectF> &rect, const std::optional<QRectF> &prevRect,
                                  bool endEditing) = 0;
    // A form field of a page took `value`.
    virtual void reportFieldChange(RZPDFImprint &field, const QVariant &value) = 0;
    // Marks the document as having unsaved changes.
    virtual void markEdited() = 0;
    virtual qbpdf::UndoManager &documentUndoManager() = 0;
    virtual RZImprintPageLink::PrintChoices printChoices() const = 0;
    // Whether the signature dictionary numbered `signatureObject` validated when the document's
    // signatures were last checked; none while unchecked. Any thread.
    virtual std::optional<bool> signatureValidity(quint32 signatureObject) const = 0;
};
