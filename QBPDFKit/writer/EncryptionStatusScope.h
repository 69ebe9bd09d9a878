#pragma once

#include <QBPDFKit/document/QBPDFDocument.h>

namespace qbpdf {

// Sets a document's encryption status for as long as it lives and restores the one before.
class EncryptionStatusScope
{
public:
    EncryptionStatusScope(QBPDFDocument &document, int status)
        : m_document(document), m_saved(document.encryptionStatus())
    {
        m_document.setEncryptionStatus(status);
    }
    ~EncryptionStatusScope() { m_document.setEncryptionStatus(m_saved); }
    EncryptionStatusScope(const EncryptionStatusScope &) = delete;
    EncryptionStatusScope &operator=(const EncryptionStatusScope &) = delete;

private:
    QBPDFDocument &m_document;
    int m_saved;
};

}
