/*
 * Turns a change of passwords or permissions into the Encrypt dictionary values and the file key
 * that go with them. setUserPassword lets effectivePasswords decide what is new and what is kept,
 * drops the old encryption when a change was asked for, and hands over to buildEncryption, which
 * uses buildAES256 from revision 5 on and buildRC4 below it. These methods share m_state, so
 * effectivePasswords has to run before removeEncryption clears the dictionary and key it reads.
 * setAccessPermissions takes a shorter path: it replaces P and then only the values that depend on
 * it.
 */
#include "security/StandardSecurityHandler.h"

#include "security/Crypto.h"

namespace {

constexpr qsizetype kSaltLength = 8;
// Length of U and O from revision 5 on: a 32-byte hash followed by two salts of 8 bytes.
constexpr qsizetype kAES256ValueLength = 48;
const QByteArray kZeroVector(16, '\0');

// Fills in the scheme only; the build methods add P, U, O and the rest. Revisions 2 and 3 return
// early because they have no crypt filters. Revision 3 gives V 2 with 128 bits, revision 4 gives V
// 4 with AESV2 and a 16-byte key, revision 6 gives V 5 with AESV3 and a 32-byte key.
qbpdf::EncryptDictionaryValues newDictionary(qint64 revision)
{
    qbpdf::EncryptDictionaryValues dictionary;
    dictionary.filter = "Standard";
    dictionary.R = revision;
    if (revision <= 3) {
        dictionary.V = 2;
        dictionary.length = revision == 2 ? 40 : 128;
        return dictionary;
    }
    const bool aes256 = revision >= 5;
    dictionary.V = aes256 ? 5 : 4;
    dictionary.length = aes256 ? 256 : 128;
    dictionary.hasCF = true;
    dictionary.cryptFilters["StdCF"] = {aes256 ? "AESV3" : "AESV2", aes256 ? 32 : 16, "DocOpen"};
    dictionary.strF = "StdCF";
    dictionary.stmF = "StdCF";
    return dictionary;
}

} // namespace

// --- Encryption type ---

quint32 qbpdf::StandardSecurityHandler::encryptionType() const
{
    if (m_state.encryptKey.isEmpty())
        return QBPDFEncryptionTypeNone;
    switch (m_state.encryptionAlgorithm) {
    case 0: case 1: case 2: return QBPDFEncryptionTypeRC4_40;
    case 3: return QBPDFEncryptionTypeRC4_128;
    // Revision 4 names its cipher in a crypt filter, so the revision alone does not prove AES.
    // Without AES the answer is Keep, which revisionForType turns back into revision 4.
    case 4: return m_state.aesEncryption ? QBPDFEncryptionTypeAES128 : QBPDFEncryptionTypeKeep;
    case 5: return QBPDFEncryptionTypeAES256;
    case 6: return QBPDFEncryptionTypeAES256Rev6;
    default: return QBPDFEncryptionTypeNone;
    }
}

qint64 qbpdf::StandardSecurityHandler::revisionForType(quint32 encryptionType) const
{
    switch (encryptionType) {
    case QBPDFEncryptionTypeRC4_128: return 3;
    case QBPDFEncryptionTypeAES128: return 4;
    case QBPDFEncryptionTypeAES256: return 5;
    case QBPDFEncryptionTypeAES256Rev6: return 6;
    case QBPDFEncryptionTypeKeep:
        // Keep means the revision in use, here 2 to 6. A document without such a revision falls
        // back to 2, as RC4_40 does through the default case.
        if (m_state.encryptionAlgorithm >= 2 && m_state.encryptionAlgorithm <= 6)
            return qint64(m_state.encryptionAlgorithm);
        return 2;
    default: return 2;
    }
}

// Builds the 16-byte Perms block and encrypts it with the file key, so m_state.encryptKey must
// already be the final one. The permissions go in lowest byte first: 0xFFFFFFFC becomes FC FF FF
// FF. The last four bytes are random filler.
QByteArray qbpdf::StandardSecurityHandler::permsData(quint32 permissions, bool encryptMetadata) const
{
    QByteArray block;
    for (int i = 0; i < 4; ++i)
        block.append(char((permissions >> (8 * i)) & 0xFF));
    block += QByteArray(4, char(0xFF));
    block += encryptMetadata ? 'T' : 'F';
    block += "adb";
    block += randomBytes(4);
    return qbpdf::aesEncryptCBC(m_state.encryptKey, kZeroVector, block);
}

// --- New passwords ---

void qbpdf::StandardSecurityHandler::setUserPassword(const std::optional<QString> &userPassword,
                                                   const std::optional<QString> &ownerPassword, quint32 permissions,
                                                   std::optional<bool> encryptMetadata, quint32 encryptionType, bool changed,
                                                   const std::optional<QString> &oldOwnerPassword,
                                                   const std::function<void()> &decryptAllObjects)
{
    Q_UNUSED(encryptMetadata); // only an existing dictionary's EncryptMetadata entry counts
    if (m_state.encryptedNoPassword && !m_state.encryptKey.isEmpty()) {
        // A file opened with an empty user password cannot have its encryption removed here, nor
        // be rebuilt when no change was asked for.
        if (encryptionType == QBPDFEncryptionTypeNone || !changed)
            return;
        permissions = m_state.accessPermissions; // without the owner password the permissions stay
    }
    // Another revision cannot keep the file key and U: a user password the handler knows is
    // given again, so that the new scheme is the one asked for and the user password stays.
    const bool newRevision = changed && m_state.dictionary && encryptionType != QBPDFEncryptionTypeNone
        && revisionForType(encryptionType) != dictionaryRevision();
    // Passing the known password on as if it were given leads effectivePasswords into its first
    // branch, so a new key and U are made. Without an owner password in the call, the owner
    // password then becomes the same text.
    NewPasswords passwords = effectivePasswords(!userPassword && newRevision ? m_state.userPassword : userPassword,
                                                ownerPassword, oldOwnerPassword);
    const bool hasDictionary = m_state.dictionary.has_value();
    if (!changed) {
        // Keep the current encryption; a document without one gets one only when passwords are given.
        const bool bothEmpty = passwords.user && passwords.user->isEmpty() && passwords.owner && passwords.owner->isEmpty();
        // The dictionary is kept here, so entries that the build methods do not write, such as the
        // crypt filters, survive.
        if (hasDictionary)
            buildEncryption(passwords, permissions, dictionaryRevision(), true);
        else if (encryptionType != QBPDFEncryptionTypeNone && !bothEmpty)
            buildEncryption(passwords, permissions, revisionForType(encryptionType), false);
        return;
    }
    // Without a user password there is nothing to make a new U from, so the revision cannot
    // change. For example, a revision 6 file whose user password is unknown stays at 6 even when
    // AES256, revision 5, is requested.
    const qint64 revision = passwords.user ? revisionForType(encryptionType) : dictionaryRevision();
    // Kept owner values (only with a dictionary) depend on the revision and key length.
    if (!passwords.owner
        && (revision != dictionaryRevision() || newDictionary(revision).length != m_state.dictionary->length))
        passwords.owner = passwords.userText.value_or(QString());
    // The kept values were copied into `passwords` above, because this call clears the dictionary
    // and the key.
    removeEncryption(decryptAllObjects);
    // No scheme, or nothing left to protect with: an empty user password and an empty owner
    // password would only restrict those who honour the permissions, so the file goes plain.
    const bool noPasswordsLeft = passwords.userText && passwords.userText->isEmpty() && passwords.owner
        && passwords.owner->isEmpty();
    // The old encryption is already gone at this point, so marking the document plain is all that
    // remains.
    if (encryptionType == QBPDFEncryptionTypeNone || noPasswordsLeft) {
        m_state.encryptionStatus = QBPDFEncryptionStatusPlain;
        return;
    }
    buildEncryption(passwords, permissions, revision, false);
}

qbpdf::StandardSecurityHandler::NewPasswords qbpdf::StandardSecurityHandler::effectivePasswords(
    const std::optional<QString> &userPassword, const std::optional<QString> &ownerPassword,
    const std::optional<QString> &oldOwnerPassword) const
{
    // The order of the cases matters: a given password wins, then the kept key of revision 5 and
    // up, then the known user password, then one recovered through the old owner password, and
    // last the empty password.
    NewPasswords passwords;
    if (userPassword) {
        passwords.user = userPassword;
    } else if (m_state.dictionary && dictionaryRevision() >= 5 && !m_state.encryptKey.isEmpty()) {
        // Never re-key from existing bytes: keep the file key and what unlocks it.
        passwords.keptKey = m_state.encryptKey;
        // U and UE go with the kept key: UE is that key encrypted under the user password, and U
        // holds the salt needed to open it.
        passwords.keptU = m_state.dictionary->U;
        passwords.keptUE = m_state.dictionary->UE;
    } else if (m_state.userPassword) { // a missing user password keeps the one the file has
        passwords.user = m_state.userPassword;
    } else if (oldOwnerPassword && m_state.dictionary) {
        passwords.user = userPasswordFromOwnerPassword(*oldOwnerPassword);
    } else {
        passwords.user = QString();
    }
    // The user password as text, as far as it is known. It can be missing when the key is kept,
    // which is why buildEncryption tests it before use.
    passwords.userText = passwords.user ? passwords.user : m_state.userPassword;
    if (ownerPassword)
        passwords.owner = ownerPassword;
    else if (userPassword || !m_state.dictionary) // a new user password is the owner password too
        passwords.owner = passwords.userText.value_or(QString());
    else { // the user password stays, so O and OE stay valid
        passwords.keptO = m_state.dictionary->O;
        passwords.keptOE = m_state.dictionary->OE;
    }
    return passwords;
}

void qbpdf::StandardSecurityHandler::removeEncryption(const std::function<void()> &decryptAllObjects)
{
    // Decryption needs the dictionary and the key, so it has to come before both are cleared.
    if (m_state.dictionary && !m_state.encryptKey.isEmpty() && decryptAllObjects)
        decryptAllObjects();
    m_state.dictionary.reset();
    m_state.encryptKey.clear();
    m_state.encryptedNoPassword = false;
}

// Brings all of m_state in line with the new scheme. The dictionary must exist before the build
// methods run, since both dereference it.
void qbpdf::StandardSecurityHandler::buildEncryption(const NewPasswords &passwords, quint32 permissions, qint64 revision,
                                                   bool keepDictionary)
{
    if (passwords.userText)
        m_state.encryptedNoPassword = passwords.userText->isEmpty();
    // An owner password equal to the user password does not count as one: user "a" with owner "b"
    // sets both flags, user "a" with owner "a" clears them.
    if (passwords.owner) // a kept owner password keeps the owner flags
        m_state.hasOwner = m_state.isOwner = !passwords.owner->isEmpty() && passwords.owner != passwords.userText;
    m_state.encryptionAlgorithm = quint64(revision);
    // A new dictionary also resets what was known about the old one. With a kept dictionary
    // aesEncryption is left alone, since a revision 4 file may use RC4.
    if (!keepDictionary || !m_state.dictionary) {
        m_state.dictionary = newDictionary(revision);
        m_state.inferredKeyLength.reset();
        m_state.aesEncryption = revision >= 4;
    }
    if (revision >= 5)
        buildAES256(passwords, permissions, revision);
    else
        buildRC4(passwords, permissions, revision);
    m_state.userPassword = passwords.userText;
    m_state.encryptionStatus = QBPDFEncryptionStatusEncryptOnWrite;
    m_state.accessPermissions = permissions;
}

void qbpdf::StandardSecurityHandler::buildAES256(const NewPasswords &passwords, quint32 permissions, qint64 revision)
{
    qbpdf::EncryptDictionaryValues &dictionary = *m_state.dictionary;
    if (passwords.user) {
        // The file key is random and does not depend on the passwords; UE and OE each hold it
        // encrypted. It must be set before them and before Perms.
        m_state.encryptKey = randomBytes(32);
        const QByteArray salts = randomBytes(16);
        const QByteArray prepared = passwordDataPerAlgorithm3_2_a_Step1(*passwords.user);
        // The first 8 salt bytes serve the hash that checks the password, the last 8 the hash that
        // encrypts the file key. Both are stored at the end of U, so a reader can repeat the two
        // hashes.
        dictionary.U = revisionHash(revision, prepared, salts.first(kSaltLength), {}) + salts;
        dictionary.UE = qbpdf::aesEncryptCBC(revisionHash(revision, prepared, salts.sliced(kSaltLength), {}), kZeroVector,
                                           m_state.encryptKey);
    } else {
        m_state.encryptKey = passwords.keptKey;
        dictionary.U = passwords.keptU;
        dictionary.UE = passwords.keptUE;
    }
    if (passwords.owner) {
        const QByteArray salts = randomBytes(16);
        const QByteArray prepared = passwordDataPerAlgorithm3_2_a_Step1(*passwords.owner);
        // The owner hashes include U, so U has to be final first, and a later change of U would
        // make O and OE useless. Bytes past the 48th in a kept U do not enter the hash.
        const QByteArrayView user = QByteArrayView(dictionary.U).first(kAES256ValueLength);
        dictionary.O = revisionHash(revision, prepared, salts.first(kSaltLength), user) + salts;
        dictionary.OE = qbpdf::aesEncryptCBC(revisionHash(revision, prepared, salts.sliced(kSaltLength), user), kZeroVector,
                                           m_state.encryptKey);
    } else {
        // Kept owner values fit only because U and the file key were kept as well.
        dictionary.O = passwords.keptO;
        dictionary.OE = passwords.keptOE;
    }
    dictionary.P = permissions;
    dictionary.Perms = permsData(permissions, dictionary.encryptMetadata.value_or(true));
}

// Also serves revision 4 with AES: the key derivation is the same, only the cipher differs.
void qbpdf::StandardSecurityHandler::buildRC4(const NewPasswords &passwords, quint32 permissions, qint64 revision)
{
    qbpdf::EncryptDictionaryValues &dictionary = *m_state.dictionary;
    const QString user = passwords.user.value_or(QString());
    m_state.originalPermissions = 0;
    // P and O come first because the file key of these revisions is derived from both, and U is
    // made with that key.
    dictionary.P = permissions;
    dictionary.O = passwords.owner ? ownerValueFor(*passwords.owner, user, revision) : passwords.keptO;
    dictionary.U = userValueFor(user, revision, dictionary.encryptMetadata);
    m_state.encryptKey = computeKeyForPassword(user, revision, dictionary.encryptMetadata);
}

// --- Permissions ---

bool qbpdf::StandardSecurityHandler::readsRevision2() const
{
    return m_state.dictionary && dictionaryRevision() < 3;
}

// An owner has all permissions until setAccessPermissions is called; from then on the set value is
// reported to the owner too.
quint32 qbpdf::StandardSecurityHandler::accessPermissions() const
{
    return m_state.accessPermissionsChanged || !m_state.isOwner ? m_state.accessPermissions : kAllPermissions;
}

void qbpdf::StandardSecurityHandler::setAccessPermissions(quint32 permissions)
{
    m_state.accessPermissionsChanged = true;
    m_state.accessPermissions = permissions;
    if (!m_state.dictionary)
        return;
    m_state.dictionary->P = permissions;
    // From revision 5 on the file key does not depend on P, but Perms holds an encrypted copy of
    // it that must agree. Earlier revisions need a new key instead.
    if (dictionaryRevision() >= 5 && m_state.encryptKey.size() == 32)
        m_state.dictionary->Perms = permsData(permissions, m_state.dictionary->encryptMetadata.value_or(true));
    else if (permissionsChangeKey())
        rekeyForPermissions(permissions);
}

// A new key can be derived only when the user password is known. An empty password counts as
// known, a missing one does not.
bool qbpdf::StandardSecurityHandler::permissionsChangeKey() const
{
    return m_state.dictionary && dictionaryRevision() <= 4 && !m_state.encryptKey.isEmpty() && m_state.userPassword;
}

void qbpdf::StandardSecurityHandler::rekeyForPermissions(quint32 permissions)
{
    // P is part of the file key of revisions 2 to 4, and U is made with that key: both follow
    // the new P under the same passwords. O does not depend on P.
    NewPasswords passwords;
    passwords.user = passwords.userText = m_state.userPassword;
    passwords.keptO = m_state.dictionary->O;
    // The owner password is left unset, so buildRC4 takes the kept O.
    buildRC4(passwords, permissions, dictionaryRevision());
    m_state.encryptionStatus = QBPDFEncryptionStatusEncryptOnWrite;
}

// Every bit of the mask must be granted: permissions 0x04 fail a mask of 0x0C. An empty mask is
// granted in any case.
bool qbpdf::StandardSecurityHandler::hasAccessForPermissionMasks(quint32 mask, bool userAccess) const
{
    return ((userAccess ? userAccessPermissions() : accessPermissions()) & mask) == mask;
}

