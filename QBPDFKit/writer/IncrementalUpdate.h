#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>

class QBPDFDataWriter;

namespace qbpdf {

// The save as an update appended to the bytes the document was opened from: those bytes
// unchanged, then the objects the save writes that differ from the file's (the page
// dictionaries, annotations, form and outline as the full rewrite prepares them, and every new
// object), one cross-reference subsection per run of consecutive numbers, and a trailer whose
// /Prev names the file's newest section. One save, the caller's thread.
class IncrementalUpdate
{
public:
    explicit IncrementalUpdate(std::shared_ptr<QBPDFDocument> document) : m_document(std::move(document)) {}

    // False, with `error` set and nothing written, when `original` cannot take an update of
    // this document: unreadable or damaged, encrypted otherwise than the document, or another
    // document's file. An encrypted file's update is encrypted with the file's key.
    bool write(const QByteArray &original, QBPDFDataWriter &sink, QString *error);

private:
    std::shared_ptr<QBPDFDocument> m_document;
};

}
