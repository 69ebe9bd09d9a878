/*
 * Takes a snapshot of a document's encryption state from the engine's document and from the
 * password the document holds. An unprotected document keeps the struct's defaults except for that
 * password. Later changes to the document do not reach a snapshot already taken.
 */
#include "model/document/DocumentProtection.h"

#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>

quint32 DocumentProtection::schemeOfRevision(int revision)
{
    switch (revision) {
    case 0: return QBPDFEncryptionTypeNone;
    case 2: return QBPDFEncryptionTypeRC4_40;
    case 3: return QBPDFEncryptionTypeRC4_128;
    case 4: return QBPDFEncryptionTypeAES128;
    case 5: return QBPDFEncryptionTypeAES256;
    case 6: return QBPDFEncryptionTypeAES256Rev6;
    // Revision 1 and any unlisted number end here, so an unfamiliar handler is never mistaken for
    // no encryption.
    default: return otherScheme;
    }
}

bool DocumentProtection::isProtected(const QBPDFDocument &document)
{
    return document.isEncrypted() || document.encryptDictionary();
}

DocumentProtection DocumentProtection::of(const RZPDFDocument &document)
{
    DocumentProtection protection;
    protection.documentPassword = document.documentPassword();
    const auto pdf = document.pdfDocument();
    if (!pdf || !isProtected(*pdf))
        return protection;
    protection.scheme = schemeOfRevision(pdf->encryptionAlgorithm());
    protection.userAccessOnly = !pdf->isOwner();
    // The held password is the owner's only if a password was needed and it gave owner rights.
    // Opened with the user password, the document leaves this unset and reports user access only.
    if (pdf->isOwner() && document.isPasswordProtected())
        protection.ownerPassword = protection.documentPassword;
    // Nothing asked for a password on opening: the user password is empty.
    protection.ownerPasswordOnly = !document.isPasswordProtected();
    protection.userPermissions = pdf->userAccessPermissions();
    return protection;
}
