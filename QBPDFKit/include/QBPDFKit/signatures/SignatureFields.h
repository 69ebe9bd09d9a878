#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QList>
#include <QString>

#include <memory>

class QBPDFDocument;
class QBPDFDigitalSignature;
class QBPDFObjectDictionary;

namespace qbpdf {

// One signature field of a document's form.
struct SignatureField
{
    QString name;                                   // full name, parts joined by "."
    std::shared_ptr<QBPDFObjectDictionary> field;   // the terminal field dictionary
    std::shared_ptr<QBPDFDigitalSignature> signature; // its value; none when unsigned
};

// The signature fields of /AcroForm /Fields in tree order.
QBPDFKIT_EXPORT QList<SignatureField> signatureFields(const std::shared_ptr<QBPDFDocument> &document);

}
