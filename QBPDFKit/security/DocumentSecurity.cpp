/*
 * Puts the security handler behind one recursive lock and keeps lock-free copies of its two flags
 * for readers. The setters of those flags go through withHandler(), whose guard object calls
 * refreshFlags() after the work and before the lock is released, so the copies follow each change
 * made that way. Encrypting and decrypting hold the lock for the whole cipher operation.
 */
#include "security/DocumentSecurity.h"

namespace qbpdf {

void DocumentSecurity::refreshFlags()
{
    // Runs with the lock held, as it reads the handler itself. The two stores are separate, so a
    // lock-free reader may briefly see one flag new and the other old.
    m_pastDecryption.store(m_handler.pastDecryption(), std::memory_order_release);
    m_encryptionStatus.store(m_handler.encryptionStatus(), std::memory_order_release);
}

bool DocumentSecurity::pastDecryption() const
{
    return m_pastDecryption.load(std::memory_order_acquire);
}

void DocumentSecurity::setPastDecryption(bool pastDecryption)
{
    withHandler([pastDecryption](StandardSecurityHandler &handler) { handler.setPastDecryption(pastDecryption); });
}

bool DocumentSecurity::decryptsOnRead() const
{
    return encryptionStatus() == QBPDFEncryptionStatusDecryptOnRead;
}

bool DocumentSecurity::encryptsOnWrite() const
{
    return encryptionStatus() == QBPDFEncryptionStatusEncryptOnWrite;
}

int DocumentSecurity::encryptionStatus() const
{
    return m_encryptionStatus.load(std::memory_order_acquire);
}

void DocumentSecurity::setEncryptionStatus(int status)
{
    withHandler([status](StandardSecurityHandler &handler) { handler.setEncryptionStatus(quint8(status)); });
}

quint32 DocumentSecurity::encryptObjectNumber() const
{
    std::lock_guard guard(m_mutex);
    return m_encryptObjectNumber;
}

void DocumentSecurity::setEncryptObjectNumber(quint32 objectNumber)
{
    std::lock_guard guard(m_mutex);
    m_encryptObjectNumber = objectNumber;
}

bool DocumentSecurity::isEncryptDictionary(quint32 objectNumber) const
{
    return objectNumber == encryptObjectNumber();
}

bool DocumentSecurity::leavesMetadataPlain() const
{
    std::lock_guard guard(m_mutex);
    const auto &values = m_handler.encryptDictionary();
    // An absent EncryptMetadata does not equal false, so only an explicit false leaves the
    // metadata plain.
    return values && values->encryptMetadata == false;
}

void DocumentSecurity::whileKeyKnown(const std::function<void()> &decrypt) const
{
    // The callback runs inside the lock, so withHandler() on another thread cannot change the key
    // between the test and its use. The lock is recursive, which lets the callback call
    // decryptData().
    std::lock_guard guard(m_mutex);
    if (!m_handler.encryptKey().isEmpty())
        decrypt();
}

std::optional<QByteArray> DocumentSecurity::decryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                                                        CipheredData kind) const
{
    std::lock_guard guard(m_mutex);
    return m_handler.decryptData(data, objectNumber, generation, kind);
}

QByteArray DocumentSecurity::encryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                                         CipheredData kind) const
{
    std::lock_guard guard(m_mutex);
    return m_handler.encryptData(data, objectNumber, generation, kind);
}

} // namespace qbpdf
