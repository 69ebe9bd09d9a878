#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QString>

#include <memory>

class QBPDFDocument;
namespace qbpdf {
class SigningIdentity;


// Signs a document by appending one update to its bytes as read: the signature dictionary as
// the value of a signature field (an unsigned one of that name, else a new invisible one on the
// first page), with its byte range and detached CMS signature filled in place.
class QBPDFKIT_EXPORT SignedUpdate
{
public:
    // The signed file; empty, with `error` set, when the document cannot be signed (repaired or
    // locked, the field is signed already or is no signature field, the signing fails). No
    // half-signed bytes are ever answered.
    static QByteArray signDocument(const std::shared_ptr<QBPDFDocument> &document, const SigningIdentity &identity,
                                   const QString &fieldName, QString *error);
};

}
