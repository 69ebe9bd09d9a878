#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QString>

#include <memory>

class QBPDFDocument;

namespace qbpdf {

// Signs the application's full save of a document armed for it: the armed signature widget's
// value becomes a new signature dictionary, the whole document is written into memory with the
// writer recording where that dictionary's byte range and Contents went, and the detached
// signature is filled in there. It serves as the writer's save signer.
class SignedSave
{
public:
    // The signed bytes, the document's bytes rebuilt from them and the document disarmed; empty,
    // with `error` set, when the signing fails (the widget's value and the signed state are
    // then as they were and the document stays armed). A signature larger than its reservation
    // is retried once with room for it.
    static QByteArray signDocument(const std::shared_ptr<QBPDFDocument> &document, QString *error);

    // The signature dictionary of a signing: the signature's kind, its time, and the byte range
    // and `contentLength` bytes of Contents reserved, both filled in after writing.
    static std::shared_ptr<QBPDFObjectDictionary> signatureDictionary(const std::shared_ptr<QBPDFDocument> &document,
                                                                      qsizetype contentLength);
};

}
