#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class QBPDFDocument;
class QBPDFObjectDictionary;

namespace qbpdf {

// The validation data a document keeps for its signatures in its catalog's "DSS": DER
// certificates, OCSP answers and revocation lists, kept for every signature and, under a
// signature's own key in "VRI", for that signature alone. None of it is trusted as such: the
// certificates only help build a chain, and the answers count only once their signatures verify.
class DocumentSecurityStore
{
public:
    struct Data
    {
        QList<QByteArray> certificates;
        QList<QByteArray> ocspResponses;
        QList<QByteArray> revocationLists;
    };

    // The document's lists joined with those kept for the signature whose value is `contents`
    // (as its Contents string holds it, padding and all).
    static Data forSignature(QBPDFDocument &document, const QByteArray &contents);

private:
    // `budget`: the bytes all lists of one reading may still take.
    static void append(Data &data, const std::shared_ptr<QBPDFObjectDictionary> &lists, bool perSignature, qsizetype &budget);
    static std::shared_ptr<QBPDFObjectDictionary> entryFor(const std::shared_ptr<QBPDFObjectDictionary> &store,
                                                           const QByteArray &contents);
};

}
