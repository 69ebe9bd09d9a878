/*
 * Checks passwords against the Encrypt dictionary, derives the file key from them, encrypts and
 * decrypts strings and streams, and computes O and U values for new passwords.
 * evaluateEncryptDictionary() comes first: it stores the dictionary and tries the empty password;
 * unlockWithPassword() then takes a password from outside. Both leave their result in m_state,
 * whose encryptKey the object key methods build on. Revisions 2 to 4 check passwords with MD5 and
 * RC4, revisions 5 and 6 with SHA-2 and AES-256. As long as encryptKey is empty, data passes
 * through unchanged.
 */
#include "security/StandardSecurityHandler.h"

#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "security/Crypto.h"
#include "security/Windows1252.h"

#include <QCoreApplication>

#include <openssl/crypto.h>

namespace {

constexpr qsizetype kPaddedLength = 32;
constexpr qsizetype kHashLength = 32;
constexpr qsizetype kSaltLength = 8;
constexpr qsizetype kAES256ValueLength = 48; // hash, validation salt, key salt
constexpr qsizetype kAESBlock = 16;
constexpr qsizetype kMaxPreparedPassword = 127;
// Serves the values of the Encrypt dictionary (OE, UE, Perms); object data carries a vector of its
// own in front.
const QByteArray kZeroVector(kAESBlock, '\0');

// 0x1234 in 3 bytes gives 34 12 00. Higher bits that do not fit the width are dropped.
QByteArray lowOrderFirst(quint32 value, int bytes)
{
    QByteArray out(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray joined(std::initializer_list<QByteArrayView> parts)
{
    QByteArray out;
    for (const QByteArrayView part : parts)
        out.append(part);
    return out;
}

// Makes the key of one RC4 pass; the value 0 gives the key itself, which is how a loop down to 0
// includes the plain key.
QByteArray keyXoredWith(QByteArrayView key, quint8 value)
{
    QByteArray out = key.toByteArray();
    for (char &byte : out)
        byte = char(quint8(byte) ^ value);
    return out;
}

// Constant-time comparison of the first `length` bytes; false when either side is shorter.
bool sameBytes(QByteArrayView a, QByteArrayView b, qsizetype length)
{
    return a.size() >= length && b.size() >= length && CRYPTO_memcmp(a.data(), b.data(), size_t(length)) == 0;
}

// Unwraps the 32-byte file key from OE or UE. The value must hold at least 32 bytes, which the
// callers test first.
QByteArray aes256DecryptValue(QByteArrayView key, QByteArrayView value)
{
    return qbpdf::aesDecryptCBC(key, kZeroVector, value.first(kHashLength));
}

bool isSupportedCryptFilterMethod(const QByteArray &method)
{
    return method == "V2" || method == "V3" || method == "AESV2" || method == "AESV3";
}

} // namespace

// --- Password preparation and hashes ---

// The user password inside a padded 32-byte password: the bytes before the last split position
// after which the padding string starts; none when there is no such split.
std::optional<QString> qbpdf::StandardSecurityHandler::paddedPasswordText(QByteArrayView padded)
{
    std::optional<QString> text;
    // The password "abc" with 29 padding bytes is found at split 3. A password that fills all 32
    // bytes has no split, so the result has no value; the caller chooses what that means.
    for (qsizetype split = 0; split < kPaddedLength; ++split) {
        const qsizetype tail = kPaddedLength - split;
        if (padded.sliced(split, tail) == QBPDFDocumentStandardEncryptPad.first(tail))
            text = qbpdf::decodeWindows1252(padded.first(split));
    }
    return text;
}

QByteArray qbpdf::StandardSecurityHandler::fixPassword(const QString &password)
{
    // Text with a character outside Windows-1252 is taken as UTF-8 instead of being refused.
    const QByteArray encoded = qbpdf::encodeWindows1252(password).value_or(password.toUtf8());
    QByteArray padded = encoded.left(std::min<qsizetype>(password.size(), kPaddedLength));
    // Brings the result to exactly 32 bytes: 3 password bytes get 29 of padding, the empty
    // password becomes the whole padding string, and 32 bytes get none.
    padded.append(QBPDFDocumentStandardEncryptPad.first(kPaddedLength - padded.size()));
    return padded;
}

QByteArray qbpdf::StandardSecurityHandler::passwordDataPerAlgorithm3_2_a_Step1(const QString &password)
{
    // Compatibility normalization gives different spellings of the same text the same bytes. The
    // limit counts UTF-8 bytes, not characters.
    return password.normalized(QString::NormalizationForm_KC).toUtf8().left(kMaxPreparedPassword);
}

QByteArray qbpdf::StandardSecurityHandler::computeAES256Rev6HashFromPassword(QByteArrayView password, QByteArrayView salt,
                                                                           QByteArrayView vector)
{
    QByteArray hash = qbpdf::sha256(joined({password, salt, vector}));
    // Empty until the first round fills it; the loop condition reads its last byte only from round
    // 64 on. After 64 rounds the loop goes on if that byte is above 32, after 65 if it is above
    // 33, and so on.
    QByteArray encrypted;
    // At least 64 rounds, then until the last byte of the round's output is at most round - 32.
    for (int round = 0; round < 64 || quint8(encrypted.back()) > round - 32; ++round) {
        // The 64 copies make the length a multiple of 16 for any password, as the unpadded cipher
        // would otherwise drop the last bytes. The whole hash goes in, which can be 32, 48 or 64
        // bytes long.
        const QByteArray block = joined({password, hash, vector}).repeated(64);
        encrypted = qbpdf::aesEncryptCBC(QByteArrayView(hash).first(16), QByteArrayView(hash).sliced(16, 16), block);
        // Adding the bytes is enough, because 256 leaves 1 when divided by 3 and so each place
        // counts once: 01 02 is 258, and both 258 and 1 + 2 leave 0.
        int remainder = 0; // the first 16 bytes as a big-endian number, modulo 3
        for (int i = 0; i < 16; ++i)
            remainder += quint8(encrypted[i]);
        switch (remainder % 3) {
        case 0: hash = qbpdf::sha256(encrypted); break;
        case 1: hash = qbpdf::sha384(encrypted); break;
        default: hash = qbpdf::sha512(encrypted); break;
        }
    }
    // The last round may have ended with 48 or 64 bytes; only the first 32 are the result.
    return hash.first(kHashLength);
}

QByteArray qbpdf::StandardSecurityHandler::revisionHash(qint64 revision, QByteArrayView password, QByteArrayView salt,
                                                      QByteArrayView vector)
{
    // Revision 6 takes the long loop; revision 5, the other one the callers here pass, is a single
    // SHA-256 over the same three parts.
    if (revision == 6)
        return computeAES256Rev6HashFromPassword(password, salt, vector);
    return qbpdf::sha256(joined({password, salt, vector}));
}

QByteArray qbpdf::StandardSecurityHandler::randomBytes(quint32 count)
{
    if (count % 4 != 0)
        throw qbpdf::FolvexLogicError(QStringLiteral("randomBytes: %1 is not a multiple of 4").arg(count));
    return qbpdf::randomBytes(count);
}

// --- Key derivations of revisions 2 to 4 ---

qint64 qbpdf::StandardSecurityHandler::dictionaryRevision() const
{
    return m_state.dictionary ? m_state.dictionary->R.value_or(2) : 2;
}

std::optional<int> qbpdf::StandardSecurityHandler::cipherKeyLength() const
{
    // An AES crypt filter has a key of its cipher's size, whatever Length says.
    if (!m_state.dictionary)
        return std::nullopt;
    // The first AES filter found decides, with strings asked before streams and embedded files. An
    // RC4 filter says nothing about the size, so the search goes on past it.
    for (const CipheredData kind : {CipheredData::string, CipheredData::stream, CipheredData::embeddedFile}) {
        const std::optional<QByteArray> name = m_state.dictionary->filterFor(kind);
        const auto filter = name ? m_state.dictionary->cryptFilters.find(*name) : m_state.dictionary->cryptFilters.end();
        if (filter == m_state.dictionary->cryptFilters.end())
            continue;
        if (filter->second.method == "AESV2")
            return 16;
        if (filter->second.method == "AESV3")
            return 32;
    }
    return std::nullopt;
}

qbpdf::StandardSecurityHandler::CryptMethod qbpdf::StandardSecurityHandler::methodFor(CipheredData kind) const
{
    const auto &dictionary = m_state.dictionary;
    // Before V 4, or without CF, there are no filters to ask and one cipher serves all data.
    if (!dictionary || dictionary->V.value_or(0) < 4 || !dictionary->hasCF)
        return m_state.aesEncryption ? CryptMethod::aes : CryptMethod::rc4;
    // Each kind of data goes through the crypt filter the dictionary names for it.
    const std::optional<QByteArray> name = dictionary->filterFor(kind);
    const auto filter = name ? dictionary->cryptFilters.find(*name) : dictionary->cryptFilters.end();
    // A missing name, Identity and a name not in CF all mean that the data is plain.
    if (!name || *name == "Identity" || filter == dictionary->cryptFilters.end())
        return CryptMethod::none;
    const QByteArray &method = filter->second.method;
    // Any method other than the two AES ones is treated as RC4 here; evaluateEncryptDictionary()
    // has refused to unlock with names it does not support.
    return method == "AESV2" || method == "AESV3" ? CryptMethod::aes : CryptMethod::rc4;
}

QList<std::optional<int>> qbpdf::StandardSecurityHandler::candidateKeyLengths(qint64 revision) const
{
    const qint64 length = m_state.dictionary ? m_state.dictionary->length.value_or(0) : 0;
    // Whole bytes from 40 to 128 bits are usable: 40 and 128 pass, while 0, 16 and 100 do not.
    const bool usableLength = length >= 40 && length <= 128 && length % 8 == 0;
    // The single candidate without a value means that there is nothing to try out and keyLength()
    // decides from the dictionary.
    if (revision < 3 || revision > 4 || usableLength || cipherKeyLength())
        return {std::nullopt};
    // A missing or damaged Length: the key is as long as the one under which a password checks,
    // 128 bits as nearly every writer makes them, else the default 40.
    return {16, 5};
}

int qbpdf::StandardSecurityHandler::keyLength(qint64 revision) const
{
    // A length set by trial goes before the dictionary, since the password is being checked, or
    // was checked, under it.
    if (revision >= 3 && m_state.inferredKeyLength)
        return *m_state.inferredKeyLength;
    if (const auto cipher = cipherKeyLength(); revision == 4 && cipher)
        return *cipher;
    const qint64 length = m_state.dictionary ? m_state.dictionary->length.value_or(0) : 0;
    if (revision < 3 || length == 0)
        return 5;
    // Counts in bits and answers bytes: 128 and more give 16, 64 gives 8, and 8 gives 5 instead of
    // 1.
    if (length > 127)
        return 16;
    return int(std::max<qint64>(length / 8, 5)); // a damaged Length never gives a key too short for RC4
}

QByteArray qbpdf::StandardSecurityHandler::fileKey(QByteArrayView paddedPassword, qint64 revision,
                                                 std::optional<bool> encryptMetadata, quint32 permissions) const
{
    // The PDF algorithm fixes the order of the parts: padded password, O, permissions with the low
    // byte first, the first ID string. A change in any of them gives a different key, so the
    // password would no longer check. The password must be padded to 32 bytes already.
    QByteArray input = paddedPassword.first(kPaddedLength).toByteArray();
    if (m_state.dictionary)
        input += m_state.dictionary->O;
    input += lowOrderFirst(permissions, 4);
    input += m_firstID;
    // The four extra bytes are added only for an explicit false; an absent EncryptMetadata counts
    // as true.
    if (revision >= 4 && encryptMetadata == false)
        input += QByteArray(4, char(0xFF));
    const int length = keyLength(revision);
    QByteArray hash = qbpdf::md5(input);
    if (revision >= 3) {
        // Each round hashes only as many bytes as the key has, so a 5-byte key is not the
        // beginning of the 16-byte key for the same password. That is why a doubtful length needs
        // a whole password check for each candidate.
        for (int i = 0; i < 50; ++i)
            hash = qbpdf::md5(QByteArrayView(hash).first(length));
    }
    return hash.first(length);
}

QByteArray qbpdf::StandardSecurityHandler::computeKeyForPassword(QByteArrayView paddedPassword, qint64 revision,
                                                               std::optional<bool> encryptMetadata) const
{
    const quint32 dictionaryP = m_state.dictionary ? m_state.dictionary->P : 0;
    // The permissions the document was opened with go first, so a P changed later does not alter
    // the key. Zero counts as not set and falls back to the dictionary's P.
    return fileKey(paddedPassword, revision, encryptMetadata,
                   m_state.originalPermissions != 0 ? m_state.originalPermissions : dictionaryP);
}

QByteArray qbpdf::StandardSecurityHandler::computeKeyForPassword(const QString &password, qint64 revision,
                                                               std::optional<bool> encryptMetadata) const
{
    return computeKeyForPassword(QByteArrayView(fixPassword(password)), revision, encryptMetadata);
}

// Computes the U value that a password would give, both for storing and for comparing with the
// stored one. Revisions outside 2 to 4 get 32 zero bytes.
QByteArray qbpdf::StandardSecurityHandler::userValueFor(QByteArrayView paddedPassword, qint64 revision,
                                                      std::optional<bool> encryptMetadata) const
{
    if (revision < 2 || revision > 4)
        return QByteArray(kPaddedLength, '\0');
    const QByteArray key = computeKeyForPassword(paddedPassword, revision, encryptMetadata);
    // In revision 2 all 32 bytes follow from the key, so all of them can be compared.
    if (revision == 2)
        return qbpdf::rc4(key, QBPDFDocumentStandardEncryptPad);
    // Later revisions encrypt a 16-byte digest of the padding string and the file identifier in 20
    // passes: one with the key itself, then one for each of 1 to 19 xored into it.
    QByteArray value = qbpdf::rc4(key, qbpdf::md5(QBPDFDocumentStandardEncryptPad.toByteArray() + m_firstID));
    for (quint8 i = 1; i <= 19; ++i)
        value = qbpdf::rc4(keyXoredWith(key, i), value);
    // The second half differs from call to call, so only the first 16 bytes may be compared.
    return value + qbpdf::randomBytes(16); // arbitrary padding to 32 bytes
}

QByteArray qbpdf::StandardSecurityHandler::userValueFor(const QString &password, qint64 revision,
                                                      std::optional<bool> encryptMetadata) const
{
    return userValueFor(QByteArrayView(fixPassword(password)), revision, encryptMetadata);
}

QBPDFCCEncryptKey qbpdf::StandardSecurityHandler::ownerKeyFor(const QString &ownerPassword, qint64 revision) const
{
    QByteArray digest = qbpdf::md5(fixPassword(ownerPassword));
    if (revision >= 3) {
        // These rounds hash the full 16 bytes, unlike those in fileKey(); the digest is cut to the
        // key length only once, at the end.
        for (int i = 0; i < 50; ++i)
            digest = qbpdf::md5(digest);
    }
    return QBPDFCCEncryptKey::fromBytes(QByteArrayView(digest).first(keyLength(revision)));
}

// The padded user password that O holds under an owner password (empty when O is too short).
QByteArray qbpdf::StandardSecurityHandler::userPasswordCandidate(const QString &ownerPassword, qint64 revision) const
{
    const QByteArray &owner = m_state.dictionary->O;
    // The empty result needs no handling by the callers that pass it on, as userValueMatches()
    // refuses anything below 32 bytes.
    if (owner.size() < kPaddedLength)
        return {};
    const QBPDFCCEncryptKey key = ownerKeyFor(ownerPassword, revision);
    QByteArray candidate = owner.first(kPaddedLength);
    if (revision == 2)
        return qbpdf::rc4(key.view(), candidate);
    // RC4 is its own inverse, so running the 20 passes of ownerValueFor() once more takes them
    // off. Pass 0 uses the key itself.
    for (int i = 19; i >= 0; --i)
        candidate = qbpdf::rc4(keyXoredWith(key.view(), quint8(i)), candidate);
    return candidate;
}

// U compared over its first `compared` bytes; a U shorter than 16 bytes never matches.
bool qbpdf::StandardSecurityHandler::userValueMatches(QByteArrayView paddedPassword, qint64 revision, qsizetype compared) const
{
    const QByteArray &stored = m_state.dictionary->U;
    // A U shorter than asked is compared over what it has: with 32 asked and 20 stored, 20 bytes
    // count.
    const qsizetype length = std::min(compared, stored.size());
    // Also keeps fileKey() from being given less than the 32 bytes it takes.
    if (paddedPassword.size() < kPaddedLength || length < 16)
        return false;
    return sameBytes(userValueFor(paddedPassword, revision, m_state.dictionary->encryptMetadata), stored, length);
}

// --- Opening ---

bool qbpdf::StandardSecurityHandler::evaluateEncryptDictionary(const qbpdf::EncryptDictionaryValues &dictionary)
{
    // The state starts as encrypted, locked and without permissions, so a return at any later
    // check leaves the document closed.
    m_state.dictionary = dictionary;
    m_state.isEncrypted = true;
    m_state.isLocked = true;
    m_state.accessPermissions = 0;
    // Holds V only for the log line below; once the handler is accepted, the revision replaces it.
    m_state.encryptionAlgorithm = quint64(dictionary.V.value_or(0));
    const qint64 V = dictionary.V.value_or(0);
    // A missing V counts as 0 and is refused, and so is 3.
    if (dictionary.filter != "Standard" || !(V == 1 || V == 2 || V == 4 || V == 5 || V == 6))
        m_state.canUnlock = false;
    if (m_state.canUnlock && V >= 4 && dictionary.hasCF) {
        if (!dictionary.strF) {
            qbpdf::logLine(QStringLiteral("Empty string filter in encryption dictionary not supported"));
            m_state.canUnlock = false;
        }
        if (!dictionary.stmF) {
            qbpdf::logLine(QStringLiteral("Empty stream filter in encryption dictionary not supported"));
            m_state.canUnlock = false;
        }
        // Strings, streams and embedded files may each have their own filter, Identity
        // leaving them plain.
        bool methodsSupported = true;
        for (const std::optional<QByteArray> &filter : {dictionary.strF, dictionary.stmF, dictionary.eff}) {
            // An absent EFF needs no check, since embedded files then follow StmF.
            if (!filter || *filter == "Identity")
                continue;
            const auto found = dictionary.cryptFilters.find(*filter);
            // A name that CF does not hold gets an empty method, which counts as unsupported.
            const QByteArray method = found == dictionary.cryptFilters.end() ? QByteArray() : found->second.method;
            methodsSupported = methodsSupported && isSupportedCryptFilterMethod(method);
            if (method == "AESV2" || method == "AESV3")
                m_state.aesEncryption = true;
        }
        if (!methodsSupported) {
            qbpdf::logLine(QStringLiteral("Crypt filter methods other than V2, V3, AESV2, and AESV3 not supported"));
            m_state.canUnlock = false;
        }
    }
    if (!m_state.canUnlock) {
        qbpdf::logLine(QStringLiteral("%1 does not support the %2-%3 security handler. Mail %4 with a feature request.")
                     .arg(QCoreApplication::applicationName(), QString::fromLatin1(dictionary.filter),
                          QString::number(m_state.encryptionAlgorithm),
                          QCoreApplication::translate("QBPDFDocument", "SupportEmail")));
        return false;
    }
    m_state.encryptedNoPassword = false;
    const qint64 revision = dictionary.R.value_or(0);
    // From here on the field holds the revision, and unlockWithKeyLength() and
    // newAESKeyForObjectNumber() read it as such.
    m_state.encryptionAlgorithm = quint64(revision);
    try {
        // Revision 3 without a Length tries 16 bytes, then 5. On success inferredKeyLength keeps
        // the length that worked, so later key derivations use it too.
        for (const std::optional<int> length : candidateKeyLengths(revision)) {
            m_state.inferredKeyLength = length;
            if (tryEmptyPassword(revision))
                return true;
        }
    } catch (const qbpdf::FolvexLogicError &) {
        // The cryptographic library failed (it could not be loaded, and said so): no password
        // can be checked, so the document stays locked instead of being taken for damaged.
        m_state.canUnlock = false;
        return false;
    }
    // Drops the last length tried; unlockWithPassword() goes through the candidates by itself.
    m_state.inferredKeyLength.reset();
    // An empty owner password opens the document too, as its owner, as other readers do.
    if (unlockWithPassword(QString()) != UnlockResult::Unlocked)
        return false;
    m_state.isLocked = false;
    return true;
}

// Checks the empty password as the user password and opens the document with it. A wrong password
// returns before the state is changed.
bool qbpdf::StandardSecurityHandler::tryEmptyPassword(qint64 revision)
{
    const qbpdf::EncryptDictionaryValues &dictionary = *m_state.dictionary;
    QByteArray key;
    if (revision >= 2 && revision <= 4) {
        const QByteArray padded = fixPassword(QString());
        // Revision 2 fixes all 32 bytes of U, revisions 3 and 4 only the first 16; userValueFor()
        // fills the rest at random.
        if (!userValueMatches(padded, revision, revision < 3 ? 32 : 16))
            return false;
        key = fileKey(padded, revision, dictionary.encryptMetadata, dictionary.P);
    } else if (revision == 5 || revision == 6) {
        // U holds a 32-byte hash, then 8 bytes of validation salt from 32 and 8 bytes of key salt
        // from 40.
        const QByteArray &user = dictionary.U;
        if (user.size() < kAES256ValueLength || dictionary.UE.size() < kHashLength
            || !sameBytes(revisionHash(revision, {}, user.sliced(32, kSaltLength), {}), user, kHashLength))
            return false;
        m_state.aesEncryption = true;
        // The same password with the key salt gives the AES key that unwraps UE. The hash stored
        // in U uses the other salt, so it is a check and not this key.
        key = aes256DecryptValue(revisionHash(revision, {}, user.sliced(40, kSaltLength), {}), dictionary.UE);
    } else {
        return false;
    }
    m_state.encryptedNoPassword = true;
    m_state.hasOwner = true;
    m_state.canUnlock = true;
    m_state.isLocked = false;
    m_state.pastDecryption = false;
    m_state.encryptKey = key;
    m_state.encryptionStatus = QBPDFEncryptionStatusDecryptOnRead;
    m_state.accessPermissions = dictionary.P;
    m_state.originalPermissions = dictionary.P;
    m_state.userPassword = QString();
    return true;
}

// --- Unlocking ---

qbpdf::StandardSecurityHandler::UnlockResult qbpdf::StandardSecurityHandler::unlockWithPassword(const QString &password)
{
    if (!m_state.dictionary || !m_state.dictionary->V || !m_state.canUnlock)
        return UnlockResult::Refused;
    // Trying candidates again would overwrite inferredKeyLength while the document is in use under
    // its key.
    if (!m_state.encryptKey.isEmpty()) // the key length is settled
        return unlockWithKeyLength(password);
    for (const std::optional<int> length : candidateKeyLengths(dictionaryRevision())) {
        // Set in m_state before the call, because unlockWithKeyLength() derives its keys from
        // there and copies the length into the state it commits.
        m_state.inferredKeyLength = length;
        if (const UnlockResult result = unlockWithKeyLength(password); result != UnlockResult::Refused)
            return result;
    }
    m_state.inferredKeyLength.reset();
    return UnlockResult::Refused;
}

qbpdf::StandardSecurityHandler::UnlockResult qbpdf::StandardSecurityHandler::unlockWithKeyLength(const QString &password)
{
    const qint64 revision = qint64(m_state.encryptionAlgorithm);
    // All changes go to this copy, so each refusal below leaves m_state as it was; the move at the
    // end commits them together.
    State next = m_state;
    bool alreadyOpen = false;
    std::optional<QByteArray> paddedUserPassword;
    bool unlocked = false;
    if (revision == 5 || revision == 6)
        unlocked = unlockAES256(password, revision, next, alreadyOpen);
    else if (revision >= 2 && revision <= 4)
        unlocked = (paddedUserPassword = unlockRC4(password, next, alreadyOpen)).has_value();
    if (!unlocked)
        return UnlockResult::Refused;

    const qbpdf::EncryptDictionaryValues &dictionary = *next.dictionary;
    // alreadyOpen means that a document with a key now gains owner access. Its status and
    // permissions stay as they are, and the commit brings the owner flags and the user password.
    if (!alreadyOpen) {
        next.pastDecryption = false;
        // Only revisions 2 to 4 answer a padded password. For 5 and 6, unlockAES256() has put the
        // key into the copy already.
        if (paddedUserPassword) {
            next.originalPermissions = 0;
            next.encryptKey = fileKey(*paddedUserPassword, dictionaryRevision(), dictionary.encryptMetadata, dictionary.P);
        }
        next.encryptionStatus = QBPDFEncryptionStatusDecryptOnRead;
        next.accessPermissions = dictionary.P;
        next.originalPermissions = dictionary.P;
    }
    // Checked before anything is committed, so that a mismatch leaves the document as it was.
    if ((revision == 5 || revision == 6) && !permsMatch(next)) {
        qbpdf::logLine(QStringLiteral("Encrypted and decrypted PDF document permissions do not match."));
        return UnlockResult::Refused;
    }
    // A right password opens the document: it no longer waits for one.
    next.isLocked = false;
    m_state = std::move(next);
    return alreadyOpen ? UnlockResult::AlreadyOpen : UnlockResult::Unlocked;
}

bool qbpdf::StandardSecurityHandler::unlockAES256(const QString &password, qint64 revision, State &next, bool &alreadyOpen) const
{
    const qbpdf::EncryptDictionaryValues &dictionary = *next.dictionary;
    if (dictionary.O.size() < kAES256ValueLength || dictionary.U.size() < kAES256ValueLength)
        return false;
    // Longer values are accepted, but only the first 48 bytes take part. The exact cut of U
    // matters, because the owner hashes include those 48 bytes.
    const QByteArrayView owner = QByteArrayView(dictionary.O).first(kAES256ValueLength);
    const QByteArrayView user = QByteArrayView(dictionary.U).first(kAES256ValueLength);
    const QByteArray prepared = passwordDataPerAlgorithm3_2_a_Step1(password);
    bool unlocked = false;
    // The owner hashes take U as their third part and the user hashes take nothing there, so the
    // two tests cannot be exchanged.
    if (dictionary.OE.size() >= kHashLength
        && sameBytes(revisionHash(revision, prepared, owner.sliced(32, kSaltLength), user), owner, kHashLength)) {
        // Has to come before the assignments below, as it asks for the state before this password:
        // open, but not as owner.
        alreadyOpen = !next.isOwner && !next.encryptKey.isEmpty();
        next.hasOwner = true;
        next.isOwner = true;
        next.aesEncryption = true;
        next.encryptKey = aes256DecryptValue(revisionHash(revision, prepared, owner.sliced(40, kSaltLength), user), dictionary.OE);
        unlocked = true;
    }
    // Tested in any case, to learn the user password; an owner password that is also the user
    // password still grants owner access.
    if (dictionary.UE.size() >= kHashLength
        && sameBytes(revisionHash(revision, prepared, user.sliced(32, kSaltLength), {}), user, kHashLength)) {
        next.aesEncryption = true;
        // When both tests pass, the key is taken from UE last; in a well-formed file OE and UE
        // wrap the same file key.
        next.encryptKey = aes256DecryptValue(revisionHash(revision, prepared, user.sliced(40, kSaltLength), {}), dictionary.UE);
        next.userPassword = password;
        unlocked = true;
    }
    return unlocked;
}

// Answers the padded user password when the password is the owner or the user password.
std::optional<QByteArray> qbpdf::StandardSecurityHandler::unlockRC4(const QString &password, State &next, bool &alreadyOpen) const
{
    const qint64 revision = dictionaryRevision();
    // The password is tried in two roles: as the owner password, which recovers the candidate from
    // O, and as the user password itself.
    const QByteArray given = fixPassword(password);
    const QByteArray candidate = userPasswordCandidate(password, revision);
    // Decrypting O yields 32 bytes for any password, right or wrong. Only their match with U shows
    // that they are the user password.
    if (userValueMatches(candidate, revision, 16)) {
        // The key always comes from the recovered padded password, which is right even when no
        // padding can be found in it (a user password of 32 characters).
        const QString userPassword = paddedPasswordText(candidate).value_or(qbpdf::decodeWindows1252(candidate));
        // The owner test passed: owner access, also for an owner password equal to the user's.
        if (!next.isOwner) {
            // Tells whether a key was there before; unlockWithKeyLength() then keeps status and
            // permissions instead of setting them again.
            alreadyOpen = !next.encryptKey.isEmpty();
            next.hasOwner = true;
            next.isOwner = true;
        }
        next.userPassword = userPassword;
        return candidate;
    }
    if (userValueMatches(given, revision, 16)) {
        // The user password alone does not show whether there is a separate owner password. If the
        // empty password fails as the owner password, one was set; access stays that of a user
        // either way.
        if (!userValueMatches(userPasswordCandidate(QString(), revision), revision, 16))
            next.hasOwner = true;
        next.userPassword = password;
        // The caller derives the file key from these padded bytes.
        return given;
    }
    return std::nullopt;
}

bool qbpdf::StandardSecurityHandler::permsMatch(const State &state) const
{
    const qbpdf::EncryptDictionaryValues &dictionary = *state.dictionary;
    // Perms is one block under the 32-byte file key; with either of the wrong size there is
    // nothing to compare.
    if (dictionary.Perms.size() < kAESBlock || state.encryptKey.size() != kHashLength)
        return false;
    // For a single block, CBC with a zero vector is the same as the ECB mode that the PDF
    // algorithm names.
    const QByteArray perms = qbpdf::aesDecryptCBC(state.encryptKey, kZeroVector, QByteArrayView(dictionary.Perms).first(kAESBlock));
    // Bytes 9 to 11 show that the key is right, byte 8 repeats EncryptMetadata and bytes 0 to 3
    // repeat P, low byte first. The other bytes are not compared.
    if (perms.sliced(9, 3) != "adb")
        return false;
    // An absent EncryptMetadata skips this test, whatever the byte says.
    if (dictionary.encryptMetadata && perms[8] != (*dictionary.encryptMetadata ? 'T' : 'F'))
        return false;
    return perms.first(4) == lowOrderFirst(dictionary.P, 4);
}

// --- Object keys and data ---

QBPDFCCEncryptKey qbpdf::StandardSecurityHandler::newRC4KeyForObjectNumber(quint32 objectNumber, quint32 generation) const
{
    const QByteArray &key = m_state.encryptKey;
    // Object 258 in generation 0 adds the bytes 02 01 00 00 00 to the file key.
    const QByteArray hash = qbpdf::md5(key + lowOrderFirst(objectNumber, 3) + lowOrderFirst(generation, 2));
    // The object key is 5 bytes longer than the file key, up to the digest's 16: a 5-byte file key
    // gives 10, one of 11 or more gives 16.
    return QBPDFCCEncryptKey::fromBytes(QByteArrayView(hash).first(std::min<qsizetype>(key.size() + 5, 16)));
}

QBPDFCCEncryptKey qbpdf::StandardSecurityHandler::newAESKeyForObjectNumber(quint32 objectNumber, quint32 generation) const
{
    const QByteArray &key = m_state.encryptKey;
    // From revision 5 on the file key serves every object, so object number and generation have no
    // effect.
    if (m_state.encryptionAlgorithm >= 5)
        return QBPDFCCEncryptKey::fromBytes(key);
    // AES-128 always takes the whole digest, whatever the file key's length.
    return QBPDFCCEncryptKey::fromBytes(qbpdf::md5(key + lowOrderFirst(objectNumber, 3) + lowOrderFirst(generation, 2) + "sAlT"));
}

std::optional<QByteArray> qbpdf::StandardSecurityHandler::decryptData(QByteArrayView data, quint32 objectNumber,
                                                                    quint32 generation, CipheredData kind) const
{
    const CryptMethod method = methodFor(kind);
    // Covers both a document that has not been unlocked and data whose filter leaves it plain.
    if (m_state.encryptKey.isEmpty() || method == CryptMethod::none)
        return data.toByteArray();
    if (method == CryptMethod::rc4)
        return qbpdf::rc4(newRC4KeyForObjectNumber(objectNumber, generation).view(), data);
    // Empty data is answered as empty, while 1 to 15 bytes cannot even hold the vector and give no
    // value.
    if (data.isEmpty())
        return QByteArray();
    if (data.size() < kAESBlock)
        return std::nullopt;
    QByteArray plain = qbpdf::aesDecryptCBC(newAESKeyForObjectNumber(objectNumber, generation).view(), data.first(kAESBlock),
                                          data.sliced(kAESBlock));
    const quint8 padding = plain.isEmpty() ? 0 : quint8(plain.back());
    // A last byte outside 1 to 16 is no padding, and the data stays whole. Data ending in 03 03 03
    // loses three bytes; data ending in 01 03 03 keeps them all and is logged.
    if (padding >= 1 && padding <= kAESBlock) {
        // The size test comes first, so that the range never starts before the data.
        const bool valid = plain.size() >= padding
            && std::all_of(plain.end() - padding, plain.end(), [padding](char byte) { return quint8(byte) == padding; });
        if (valid)
            plain.chop(padding);
        else
            qbpdf::logLine(QStringLiteral("Invalid AES padding."));
    }
    return plain;
}

QByteArray qbpdf::StandardSecurityHandler::encryptData(QByteArrayView data, quint32 objectNumber, quint32 generation,
                                                      CipheredData kind) const
{
    const CryptMethod method = methodFor(kind);
    if (m_state.encryptKey.isEmpty() || method == CryptMethod::none)
        return data.toByteArray();
    if (method == CryptMethod::rc4)
        return qbpdf::rc4(newRC4KeyForObjectNumber(objectNumber, generation).view(), data);
    // Between 1 and 16 and never 0: 20 bytes get 12 more, and 32 bytes get a full block of 16.
    // Decryption can therefore tell padding from data that happens to end in a small number.
    const qsizetype padding = kAESBlock - data.size() % kAESBlock;
    // A new vector for each call makes equal texts encrypt differently; it goes in front, where
    // decryptData() takes it from.
    const QByteArray vector = QBPDFAESInitializationVector();
    return vector + qbpdf::aesEncryptCBC(newAESKeyForObjectNumber(objectNumber, generation).view(), vector,
                                       data.toByteArray() + QByteArray(padding, char(padding)));
}

// --- Values of new passwords, revisions 2 to 4 ---

QByteArray qbpdf::StandardSecurityHandler::ownerValueFor(const QString &ownerPassword, const QString &userPassword,
                                                       qint64 revision) const
{
    // From revision 5 on O is a salted hash instead of an encrypted user password, so this method
    // answers nothing.
    if (revision > 4)
        return {};
    const QBPDFCCEncryptKey key = ownerKeyFor(ownerPassword, revision);
    // The key comes from the owner password and the data is the padded user password, which is how
    // the owner password can later recover it.
    QByteArray value = qbpdf::rc4(key.view(), fixPassword(userPassword));
    if (revision >= 3) {
        // The 19 passes after the first one, which userPasswordCandidate() takes off again.
        for (quint8 i = 1; i <= 19; ++i)
            value = qbpdf::rc4(keyXoredWith(key.view(), i), value);
    }
    return value;
}

QString qbpdf::StandardSecurityHandler::userPasswordFromOwnerPassword(const QString &ownerPassword) const
{
    if (!m_state.dictionary || m_state.dictionary->O.isEmpty() || dictionaryRevision() > 4)
        return {};
    const QByteArray candidate = userPasswordCandidate(ownerPassword, dictionaryRevision());
    if (!userValueMatches(candidate, dictionaryRevision(), 16)) // a wrong owner password recovers nothing
        return {};
    // A user password that fills all 32 bytes has no padding to find and gives the null text,
    // whereas unlockRC4() decodes the whole candidate in that case.
    return paddedPasswordText(candidate).value_or(QString());
}
