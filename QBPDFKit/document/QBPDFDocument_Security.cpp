#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "security/DocumentSecurity.h"
#include "support/Log.h"
#include "support/NestingGuard.h"
#include "support/LogScope.h"
#include "xref/QBPDFTrailer.h"

namespace {

// Reads every string and stream inside `object` (references are store entries of their own).
// Nesting past the limit is not followed (direct objects edited into a loop).
void readPlainBytes(const QBPDFObjectPtr &object, int depth)
{
    if (!object || depth > qbpdf::detail::kMaxNestingDepth)
        return;
    switch (object->objectType()) {
    case QBPDFObjectTypeString:
        std::static_pointer_cast<QBPDFObjectString>(object)->stringData();
        break;
    case QBPDFObjectTypeStream: {
        const auto stream = std::static_pointer_cast<QBPDFObjectStream>(object);
        stream->storedBytes();
        readPlainBytes(stream->dictionary(), depth + 1);
        break;
    }
    case QBPDFObjectTypeArray:
        for (const QBPDFObjectPtr &element : object->arrayValue())
            readPlainBytes(element, depth + 1);
        break;
    case QBPDFObjectTypeDictionary:
        for (const QBPDFObjectPtr &value : object->dictionaryValue())
            readPlainBytes(value, depth + 1);
        break;
    default:
        break;
    }
}

// The keys of an Encrypt dictionary that the security handler writes.
const QStringList kHandlerKeys = {u"Filter"_qs, u"V"_qs,  u"R"_qs,     u"Length"_qs,          u"P"_qs,
                                  u"O"_qs,      u"U"_qs,  u"OE"_qs,    u"UE"_qs,              u"Perms"_qs,
                                  u"CF"_qs,     u"StrF"_qs, u"StmF"_qs, u"EncryptMetadata"_qs};

// The bytes of the array's first element when it is a string.
QByteArray firstString(const std::shared_ptr<QBPDFObjectArray> &array)
{
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    const auto first = elements.isEmpty() || !elements.first() ? nullptr : elements.first()->resolvedString();
    return first ? first->stringData() : QByteArray();
}

} // namespace

QByteArray qbpdf::QBPDFDocumentPrivate::firstIDString() const
{
    const auto trailerDictionary = trailer() ? trailer()->trailerDictionary() : nullptr;
    const auto id = trailerDictionary ? trailerDictionary->object(QStringLiteral("ID")) : nullptr;
    return firstString(id ? id->resolvedArray() : nullptr);
}

QByteArray qbpdf::QBPDFDocumentPrivate::writtenFirstIDString() const
{
    return firstString(m_documentID);
}

bool QBPDFDocument::evaluateEncryption()
{
    const auto trailerDictionary = d->trailer() ? d->trailer()->trailerDictionary() : nullptr;
    const auto encrypt = trailerDictionary ? trailerDictionary->object(QStringLiteral("Encrypt")) : nullptr;
    d->m_encryptDictionary = encrypt ? encrypt->resolvedDictionary() : nullptr;
    if (!d->m_encryptDictionary)
        return true;
    d->m_security->setEncryptObjectNumber(d->m_encryptDictionary->objectNumber());
    const qbpdf::EncryptDictionaryValues values = qbpdf::EncryptDictionaryValues::fromDictionary(*d->m_encryptDictionary);
    const QByteArray firstID = d->firstIDString();
    return d->m_security->withHandler([&](qbpdf::StandardSecurityHandler &handler) {
        handler.setDocumentID(firstID);
        return handler.evaluateEncryptDictionary(values);
    });
}

bool QBPDFDocument::unlockWithPassword(const QString &password)
{
    {
        std::lock_guard guard(d->m_rebuildLock);
        const auto result = d->m_security->withHandler(
            [&password](qbpdf::StandardSecurityHandler &handler) { return handler.unlockWithPassword(password); });
        if (result == qbpdf::StandardSecurityHandler::UnlockResult::Refused)
            return false;
        if (result == qbpdf::StandardSecurityHandler::UnlockResult::AlreadyOpen || !d->m_awaitingSetup)
            return true;
        d->m_awaitingSetup = false;
    }
    // The rest of the open: what it logs belongs to this document.
    const qbpdf::LogScope logScope(d->diagnosticsSink());
    try {
        d->runSetupSteps(password);
    } catch (const std::exception &exception) {
        // The password was right: the document stays unlocked, without the pages it could not load.
        qbpdf::logLine(QStringLiteral("Exception: %1").arg(QString::fromUtf8(exception.what())));
    }
    return true;
}

void QBPDFDocument::decryptAllObjects()
{
    for (const QBPDFObjectPtr &object : allObjectsSorted(true, true))
        readPlainBytes(object, 0);
}

void QBPDFDocument::setUserPassword(const std::optional<QString> &userPassword, const std::optional<QString> &ownerPassword,
                                    quint32 permissions, quint32 encryptionType, bool changed,
                                    const std::optional<QString> &oldOwnerPassword)
{
    // A new key may follow: every object holds its plain bytes first, read with the old one.
    if (encryptionStatus() == QBPDFEncryptionStatusDecryptOnRead && !d->securityHandler().encryptKey().isEmpty())
        decryptAllObjects();
    // The key of a new scheme covers the first ID string the writer puts out.
    const QByteArray writtenID = d->writtenFirstIDString();
    d->m_security->withHandler([&](qbpdf::StandardSecurityHandler &handler) {
        if (!handler.encryptDictionary() || changed)
            handler.setDocumentID(writtenID);
        handler.setUserPassword(userPassword, ownerPassword, permissions, std::nullopt, encryptionType, changed,
                                oldOwnerPassword, [] {});
    });
    d->syncEncryptDictionary();
}

void QBPDFDocument::setAccessPermissions(quint32 permissions)
{
    // A new key may follow: every object holds its plain bytes first, read with the old one.
    if (d->securityHandler().permissionsChangeKey() && encryptionStatus() == QBPDFEncryptionStatusDecryptOnRead)
        decryptAllObjects();
    d->m_security->withHandler([permissions](qbpdf::StandardSecurityHandler &handler) { handler.setAccessPermissions(permissions); });
    d->syncEncryptDictionary();
}

void qbpdf::QBPDFDocumentPrivate::syncEncryptDictionary()
{
    // The handler's values are copied under its lock; the dictionaries are edited after it.
    const auto values = m_security->withHandler(
        [](const qbpdf::StandardSecurityHandler &handler) { return handler.encryptDictionary(); });
    if (!values) {
        for (auto section = trailer(); section; section = section->previous())
            if (const auto dictionary = section->trailerDictionary())
                dictionary->setObject(QStringLiteral("Encrypt"), nullptr);
        m_encryptDictionary = nullptr;
        return;
    }
    if (!m_encryptDictionary) {
        m_encryptDictionary = QBPDFMakeDictionary(values->dictionaryEntries());
        return;
    }
    QBPDFDictionaryMap entries = m_encryptDictionary->dictionaryValue();
    for (const QString &key : kHandlerKeys)
        entries.remove(key);
    entries.insert(values->dictionaryEntries());
    m_encryptDictionary->setDictionaryValue(entries);
}
