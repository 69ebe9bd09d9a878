#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

    // Whether the document's bytes are a file's own, as read or as last saved (not repaired, no
    // rebuild for unsaved changes since), so that an update can go after them.
    static bool holdsAFile(const QBPDFDocument &document);
    // Whether the signature armed on `document` (signDigitallyOnNextSaveWithIdentity) can be
    // made by signArmedDocument: a field and an identity are armed and the document's bytes are
    // a file's own (holdsAFile) and, when encrypted, unlocked.
    static bool signsArmedAsUpdate(const QBPDFDocument &document);
    // Signs the armed field with the armed identity as signDocument does, on a reading of its
    // own of the document's bytes (unlocked with `password` when encrypted, the update then
    // encrypted with the file's key): the document is left alone until `store` has kept the
    // signed file, then it reads that file, is signed and no longer armed. False, with `error`
    // set and the document as it was (still armed), when the signing fails or `store` refuses.
    using Store = std::function<bool(const QByteArray &signedFile, QString *error)>;
    static bool signArmedDocument(const std::shared_ptr<QBPDFDocument> &document, const Store &store, QString *error,
                                  const std::optional<QString> &password = std::nullopt);
};

}
