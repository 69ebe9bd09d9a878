#pragma once

#include "security/QBPDFCCEncryptKey.h"
#include "security/EncryptDictionaryValues.h"
#include "objects/ObjectCipher.h"
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/security/QBPDFPermissions.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The 32-byte password padding string of the standard security handler.
inline constexpr QByteArrayView QBPDFDocumentStandardEncryptPad(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A", 32);

namespace qbpdf {
// The standard security handler (revisions 2 to 6) of one document: its security state, the
// key derivations, unlocking, the permission queries and new passwords. It holds the Encrypt
// dictionary as plain values, so the document's part is small: at open it gives the first ID
// string and the values read from the trailer's Encrypt dictionary; after Unlocked it finishes
// opening; strings and streams call decryptData() and encryptData() as encryptionStatus() says;
// after setUserPassword() or setAccessPermissions() it writes encryptDictionary() back (or
// drops the Encrypt entries when there is none). Not thread-safe: the owning document
// serialises calls under its lock. Never logs a password; the user password it keeps lives only in memory.
class StandardSecurityHandler
{
public:
    static constexpr quint32 kAllPermissions = QBPDFPermissions::kAllPermissions;

    enum class UnlockResult {
        Refused,     // wrong password, unsupported handler or failed Perms check; nothing changed
        Unlocked,    // the document is now open: it finishes opening (pages, rendering copy …)
        AlreadyOpen, // it was open with the user password already; only owner flags and key changed
    };

    // --- Opening and unlocking ---

    // The first string of the trailer's ID array (empty when there is none); part of the key for
    // revisions 2 to 4. Set before evaluating the dictionary or building a new one.
    void setDocumentID(const QByteArray &firstIDString) { m_firstID = firstIDString; }
    const QByteArray &documentID() const { return m_firstID; }

    // Evaluates the Encrypt dictionary found at open and tries the empty user password. Answers
    // true when that opened the document (status 1, not locked). Logs unsupported handlers.
    bool evaluateEncryptDictionary(const EncryptDictionaryValues &dictionary);

    // Checks a user or owner password and derives the file key. Every check, the Perms check of
    // revisions 5 and 6 included, is made before any state changes.
    UnlockResult unlockWithPassword(const QString &password);

    // --- Keys and data ---

    QBPDFCCEncryptKey newRC4KeyForObjectNumber(quint32 objectNumber, quint32 generation) const;
    QBPDFCCEncryptKey newAESKeyForObjectNumber(quint32 objectNumber, quint32 generation) const;

    // Decrypts the stored bytes of a string or stream of the given object with its object key.
    // AES: the first 16 bytes are the vector, padding is removed (a bad padding is kept and logged);
    // none when non-empty AES data is shorter than one vector. Needs a file key.
    // Bytes whose crypt filter is Identity are kept as they are.
    std::optional<QByteArray> decryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                                          CipheredData kind = CipheredData::stream) const;
    // Encrypts plain bytes for writing: AES with a fresh vector in front and padding, or RC4.
    QByteArray encryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                           CipheredData kind = CipheredData::stream) const;

    // --- The algorithms, exposed for the document and for checks ---

    static QByteArray fixPassword(const QString &password);
    static QByteArray passwordDataPerAlgorithm3_2_a_Step1(const QString &password);
    static QByteArray computeAES256Rev6HashFromPassword(QByteArrayView password, QByteArrayView salt,
                                                        QByteArrayView vector = {});
    // count bytes (a multiple of 4) from the cryptographic random source; throws FolvexLogicError otherwise.
    static QByteArray randomBytes(quint32 count);

    // File key of revisions 2 to 4 for a password given as text or already padded to 32 bytes.
    QByteArray computeKeyForPassword(const QString &password, qint64 revision, std::optional<bool> encryptMetadata) const;
    QByteArray computeKeyForPassword(QByteArrayView paddedPassword, qint64 revision, std::optional<bool> encryptMetadata) const;
    // The 32-byte U value of revisions 2 to 4 for a user password (text or padded).
    QByteArray userValueFor(const QString &password, qint64 revision, std::optional<bool> encryptMetadata) const;
    QByteArray userValueFor(QByteArrayView paddedPassword, qint64 revision, std::optional<bool> encryptMetadata) const;
    // The RC4 key derived from an owner password (revisions 2 to 4).
    QBPDFCCEncryptKey ownerKeyFor(const QString &ownerPassword, qint64 revision) const;
    // The 32-byte O value of revisions 2 to 4; empty above revision 4.
    QByteArray ownerValueFor(const QString &ownerPassword, const QString &userPassword, qint64 revision) const;
    // The user password recovered from an owner password (revisions 2 to 4); empty text when the
    // owner password is wrong, and always empty for revisions 5 and 6, which cannot recover it.
    QString userPasswordFromOwnerPassword(const QString &ownerPassword) const;
    // The 16 encrypted bytes of Perms under the file key.
    QByteArray permsData(quint32 permissions, bool encryptMetadata) const;

    // --- New passwords ---

    // Gives the document new passwords, permissions and scheme, or removes its encryption (only
    // for type 0 with changed). A missing user password keeps the current one (revisions 5 and 6
    // keep the file key, U and UE); a missing owner password keeps O and OE where they stay valid.
    // changed false keeps the current scheme. decryptAllObjects is called while the old key is
    // still in force when the current encryption is undone. New dictionaries always encrypt
    // metadata, since the writer encrypts every stream, so encryptMetadata is not used.
    void setUserPassword(const std::optional<QString> &userPassword, const std::optional<QString> &ownerPassword,
                         quint32 permissions, std::optional<bool> encryptMetadata, quint32 encryptionType,
                         bool changed, const std::optional<QString> &oldOwnerPassword,
                         const std::function<void()> &decryptAllObjects);
    quint32 encryptionType() const;

    // --- Permissions ---

    quint32 accessPermissions() const;
    quint32 userAccessPermissions() const { return m_state.accessPermissions; }
    // Stores P. Revisions 2 to 4 derive the file key and U from P: they are made again under
    // the same passwords and the status becomes 2, so every object must hold plain bytes
    // first (permissionsChangeKey() tells when).
    void setAccessPermissions(quint32 permissions);
    bool permissionsChangeKey() const;
    bool hasAccessForPermissionMasks(quint32 mask, bool userAccess) const;
    // The permissions in force and those stored, read as the dictionary's revision reads them.
    QBPDFPermissions permissions() const { return QBPDFPermissions(accessPermissions(), readsRevision2()); }
    QBPDFPermissions userPermissions() const { return QBPDFPermissions(userAccessPermissions(), readsRevision2()); }

    // --- State ---

    // The Encrypt dictionary in force; none when the document is not encrypted or it was removed.
    const std::optional<EncryptDictionaryValues> &encryptDictionary() const { return m_state.dictionary; }
    const QByteArray &encryptKey() const { return m_state.encryptKey; }
    quint64 encryptionAlgorithm() const { return m_state.encryptionAlgorithm; }
    quint8 encryptionStatus() const { return m_state.encryptionStatus; }
    void setEncryptionStatus(quint8 status) { m_state.encryptionStatus = status; }
    bool pastDecryption() const { return m_state.pastDecryption; }
    void setPastDecryption(bool past) { m_state.pastDecryption = past; }
    bool hasOwner() const { return m_state.hasOwner; }
    bool isOwner() const { return m_state.isOwner; }
    bool canUnlock() const { return m_state.canUnlock; }
    bool isEncrypted() const { return m_state.isEncrypted; }
    bool isLocked() const { return m_state.isLocked; }
    bool aesEncryption() const { return m_state.aesEncryption; }
    bool encryptedNoPassword() const { return m_state.encryptedNoPassword; }
    quint32 originalPermissions() const { return m_state.originalPermissions; }
    bool accessPermissionsChanged() const { return m_state.accessPermissionsChanged; }

private:
    struct State
    {
        std::optional<EncryptDictionaryValues> dictionary;
        quint32 accessPermissions = kAllPermissions;
        bool pastDecryption = true;
        bool hasOwner = false;
        bool isOwner = false;
        bool canUnlock = true;
        bool isEncrypted = false;
        bool isLocked = false;
        bool aesEncryption = false;
        bool encryptedNoPassword = false;
        bool accessPermissionsChanged = false;
        quint8 encryptionStatus = QBPDFEncryptionStatusPlain;
        quint32 originalPermissions = 0;
        quint64 encryptionAlgorithm = 0;
        QByteArray encryptKey;
        // The user password, when known, kept in memory only so that new permissions or a new
        // owner password can be applied without changing it.
        std::optional<QString> userPassword;
        // The key length of revisions 3 and 4 when Length is missing or damaged: the one under
        // which the password checked.
        std::optional<int> inferredKeyLength;
    };

    // The passwords a build applies; a missing one keeps the values made from the current one.
    struct NewPasswords
    {
        std::optional<QString> user;  // none: keep the file key, U and UE (revisions 5 and 6)
        std::optional<QString> userText; // the user password when known, kept or new
        std::optional<QString> owner; // none: keep O and OE
        QByteArray keptKey, keptU, keptUE, keptO, keptOE;
    };

    // The dictionary is of revision 2, which has no permission bits above 6.
    bool readsRevision2() const;
    static std::optional<QString> paddedPasswordText(QByteArrayView padded);
    qint64 dictionaryRevision() const;
    int keyLength(qint64 revision) const;
    std::optional<int> cipherKeyLength() const;
    QList<std::optional<int>> candidateKeyLengths(qint64 revision) const;
    UnlockResult unlockWithKeyLength(const QString &password);
    QByteArray fileKey(QByteArrayView paddedPassword, qint64 revision, std::optional<bool> encryptMetadata, quint32 permissions) const;
    static QByteArray revisionHash(qint64 revision, QByteArrayView password, QByteArrayView salt, QByteArrayView vector);
    QByteArray userPasswordCandidate(const QString &ownerPassword, qint64 revision) const;
    bool userValueMatches(QByteArrayView paddedPassword, qint64 revision, qsizetype compared) const;
    bool tryEmptyPassword(qint64 revision);
    bool unlockAES256(const QString &password, qint64 revision, State &next, bool &alreadyOpen) const;
    std::optional<QByteArray> unlockRC4(const QString &password, State &next, bool &alreadyOpen) const;
    bool permsMatch(const State &state) const;
    NewPasswords effectivePasswords(const std::optional<QString> &userPassword, const std::optional<QString> &ownerPassword,
                                    const std::optional<QString> &oldOwnerPassword) const;
    qint64 revisionForType(quint32 encryptionType) const;
    void removeEncryption(const std::function<void()> &decryptAllObjects);
    void buildEncryption(const NewPasswords &passwords, quint32 permissions, qint64 revision, bool keepDictionary);
    void buildAES256(const NewPasswords &passwords, quint32 permissions, qint64 revision);
    void buildRC4(const NewPasswords &passwords, quint32 permissions, qint64 revision);
    void rekeyForPermissions(quint32 permissions);

    // How the bytes of one kind are encrypted: not at all (the Identity filter), RC4 or AES.
    enum class CryptMethod { none, rc4, aes };
    CryptMethod methodFor(CipheredData kind) const;

    State m_state;
    QByteArray m_firstID;
};
} // namespace qbpdf
