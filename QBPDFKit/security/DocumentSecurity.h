#pragma once

#include "objects/ObjectCipher.h"
#include "security/StandardSecurityHandler.h"

#include <atomic>
#include <utility>
#include <mutex>

namespace qbpdf {

// A document's security state: the standard security handler and the object number of the
// Encrypt dictionary, under one lock of their own. Strings and streams reach it as their
// ObjectCipher; the document changes it through withHandler(). Any thread.
class DocumentSecurity final : public ObjectCipher
{
public:
    bool pastDecryption() const override;
    bool decryptsOnRead() const override;
    bool encryptsOnWrite() const override;
    bool isEncryptDictionary(quint32 objectNumber) const override;
    bool leavesMetadataPlain() const override;
    void whileKeyKnown(const std::function<void()> &decrypt) const override;
    std::optional<QByteArray> decryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                                          CipheredData kind) const override;
    QByteArray encryptData(QByteArrayView data, quint32 objectNumber, quint32 generation, CipheredData kind) const override;

    void setPastDecryption(bool pastDecryption);
    int encryptionStatus() const;
    void setEncryptionStatus(int status);
    quint32 encryptObjectNumber() const;
    void setEncryptObjectNumber(quint32 objectNumber);

    // Runs `work` with the handler under the lock; its result is returned. `work` must not
    // parse or resolve objects.
    template<typename Work>
    auto withHandler(Work &&work)
    {
        std::lock_guard guard(m_mutex);
        const FlagsRefresh refresh{*this};
        return work(m_handler);
    }
    template<typename Work>
    auto withHandler(Work &&work) const
    {
        std::lock_guard guard(m_mutex);
        return work(std::as_const(m_handler));
    }
    // The handler for reading its settled state (passwords and permissions after opening).
    const StandardSecurityHandler &handler() const { return m_handler; }

private:
    // Copies the handler's two flags that every string read asks for, when a change ends.
    struct FlagsRefresh
    {
        DocumentSecurity &security;
        ~FlagsRefresh() { security.refreshFlags(); }
    };
    void refreshFlags();

    mutable std::recursive_mutex m_mutex;
    // Mirrors of the handler's flags, read without the lock.
    std::atomic<bool> m_pastDecryption{true};
    std::atomic<int> m_encryptionStatus{QBPDFEncryptionStatusPlain};
    StandardSecurityHandler m_handler;
    quint32 m_encryptObjectNumber = 0;
};

} // namespace qbpdf
