#pragma once

#include "signatures/SignaturePlaceholder.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>

class QBPDFDocument;

namespace qbpdf {

// Appends one update to a document's bytes as they were read: the changed indirect objects,
// a new signature dictionary with its byte range and Contents reserved, a cross-reference
// section for them and a trailer that names the previous section. It records where it puts
// the reservation, for the signer. Objects are encrypted as the file is (the Contents string,
// as signatures require, is not).
class AppendedUpdateWriter
{
public:
    explicit AppendedUpdateWriter(QBPDFDocument &document) : m_document(document) {}

    // An indirect object of the document to write again (its current value).
    void addObject(const QBPDFObjectPtr &object) { m_objects.append(object); }
    // The whole file: the read bytes, then the update with the signature dictionary under
    // `signatureNumber` holding `contentLength` reserved bytes. `placeholder` gets its offsets.
    QByteArray write(quint32 signatureNumber, qsizetype contentLength, SignaturePlaceholder &placeholder) const;

private:
    QByteArray signatureDictionary(quint32 number, qsizetype contentLength, qsizetype start,
                                   SignaturePlaceholder &placeholder) const;
    QByteArray signingTimeString(quint32 number) const;
    QByteArray trailer(quint32 highestNumber, qint64 previousSection) const;
    bool encrypts() const;

    QBPDFDocument &m_document;
    QBPDFArrayList m_objects;
};

}
