#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFFileReading.h>
#include <QBPDFKit/support/QBPDFLog.h>
#include "xref/QBPDFCrossReferenceTable.h"
#include "xref/QBPDFTrailer.h"

namespace {
// Room for the table and trailer of a rewrite beyond the size of its objects.
constexpr qsizetype kRewriteSlack = 64 * 1024;

// Trailer keys that describe the old file's cross-reference data, not the document.
const QStringList kCrossReferenceKeys = {u"Prev"_qs,   u"Encrypt"_qs, u"XRefStm"_qs,     u"Type"_qs, u"W"_qs,
                                         u"Index"_qs,  u"Filter"_qs,  u"DecodeParms"_qs, u"Length"_qs};

QString typeOf(const QBPDFObjectPtr &object)
{
    const auto stream = object->objectType() == QBPDFObjectTypeStream ? object->resolvedDictionary() : nullptr;
    return stream ? QBPDFStringValueOf(stream->object(QStringLiteral("Type"))) : QString();
}
}

QByteArray QBPDFDocument::changedDocData()
{
    return fullRewrite(false);
}

QByteArray QBPDFDocument::dataRepresentationForUpdatedDocument()
{
    return fullRewrite(true);
}

QByteArray QBPDFDocument::fullRewrite(bool keepEncryption)
{
    const bool encrypt = keepEncryption && m_security.encryptDictionary() && !m_security.encryptKey().isEmpty();
    if (encrypt && m_security.accessPermissionsChanged() && encryptionStatus() == QBPDFEncryptionStatusDecryptOnRead)
        // New permissions change the key of revisions 2 to 4: build the values again, keeping the passwords.
        setUserPassword(std::nullopt, std::nullopt, m_security.userAccessPermissions(), m_security.encryptionType(), false);
    // Containers not read yet would be written as the file has them: still encrypted, or not encrypted.
    const bool stillEncrypted = !pastDecryption() && encryptionStatus() == QBPDFEncryptionStatusDecryptOnRead
                                && !m_security.encryptKey().isEmpty();
    if (encrypt || stillEncrypted)
        decryptAllObjects();
    const int savedStatus = encryptionStatus();
    setEncryptionStatus(encrypt ? QBPDFEncryptionStatusEncryptOnWrite
                                : pastDecryption() ? QBPDFEncryptionStatusPlain : QBPDFEncryptionStatusDecryptOnRead);
    const QByteArray eol = EOL();
    QByteArray output;
    // A rewrite is about as large as the file it was read from: growing the buffer step by
    // step would copy it again and again.
    const QBPDFSharedBytes current = dataRepresentation();
    const qsizetype expected = current ? current->size() : 0;
    qbpdf::reserveBytes(output, expected + expected / 8 + kRewriteSlack);
    output += "%PDF-1.3" + eol;

    const QBPDFArrayList objects = allObjectsSortedAndResolved();
    QBPDFCrossReferenceTable table(eol);
    QBPDFArrayList objectStreams;
    for (const QBPDFObjectPtr &object : objects) {
        if (!object)
            continue;
        const quint32 number = object->objectNumber();
        const QBPDFObjectType type = object->objectType();
        if (number == 0 || number > QBPDFCrossReferenceTable::kMaxObjectNumber) {
            QBPDFLog(QStringLiteral("Not writing object with out-of-range number %1").arg(number));
            continue;
        }
        const QString streamType = typeOf(object);
        if (streamType == u"ObjStm" || streamType == u"XRef") {
            if (streamType == u"ObjStm")
                objectStreams.append(object);
            continue;
        }
        // Nulls are not written; a reference here is an object that could not be read.
        if (type == QBPDFObjectTypeNull || type == QBPDFObjectTypeReference)
            continue;
        // The trailer carries the Encrypt dictionary in force, when there is one.
        if (number == m_encryptObjectNumber)
            continue;
        table.addObject(number, object->generation(), quint64(output.size()), type != QBPDFObjectTypeUnknown);
        object->appendIndirectObject(output);
    }
    const quint32 highest = table.highestNumber();
    for (const QBPDFObjectPtr &stream : objectStreams)
        setObject(QBPDFMakeNullWithID(shared_from_this(), stream->objectNumber(), stream->generation()),
                  stream->objectNumber(), stream->generation());

    const qint64 startxref = output.size();
    output += table.text(QBPDFCrossReferenceTable::Layout::Full);

    const auto trailerDictionary = trailer() ? trailer()->trailerDictionary() : nullptr;
    QBPDFDictionaryMap entries = trailerDictionary ? trailerDictionary->dictionaryValue() : QBPDFDictionaryMap();
    for (const QString &key : kCrossReferenceKeys)
        entries.remove(key);
    // Size is always one more than the highest number listed: a larger one makes readers
    // look for objects the table does not have.
    entries.insert(QStringLiteral("Size"), QBPDFMakeDirectInteger(qint64(highest) + 1));
    if (m_documentID)
        entries.insert(QStringLiteral("ID"), m_documentID);
    if (encrypt) {
        // The first ID string is part of the key of revisions 2 to 4: it goes out as the key has it.
        QBPDFArrayList id = m_documentID ? m_documentID->arrayValue() : QBPDFArrayList();
        const QBPDFObjectPtr first = QBPDFMakeStringUsingData(m_security.documentID());
        if (id.isEmpty())
            id = {first, QBPDFMakeStringUsingData(uuidData())};
        id[0] = first;
        entries.insert(QStringLiteral("ID"), QBPDFMakeArray(id));
        entries.insert(QStringLiteral("Encrypt"), QBPDFMakeDictionary(m_security.encryptDictionary()->dictionaryEntries()));
    }
    output += "trailer" + eol + QBPDFMakeDictionary(entries)->directObject();
    output += eol + "startxref" + eol + QByteArray::number(startxref) + eol + "%%EOF" + eol;
    setEncryptionStatus(savedStatus);
    return output;
}

void QBPDFDocument::updatePagesObject()
{
    if (!m_pagesObject)
        return;
    QBPDFArrayList kids;
    kids.reserve(m_pages.size());
    for (const auto &page : m_pages) {
        auto dictionary = page->pageDictionary();
        if (!dictionary)
            continue;
        // Kids are indirect: a page made in memory gets a number of its own.
        if (dictionary->objectNumber() == 0) {
            dictionary = QBPDFMakeDictionaryWithID(dictionary->dictionaryValue(), shared_from_this(), objectCount(), 0);
            setObject(dictionary, dictionary->objectNumber(), 0);
            page->setPageDictionary(dictionary);
        }
        kids.append(QBPDFMakeReference(dictionary));
    }
    QBPDFDictionaryMap entries = m_pagesObject->dictionaryValue();
    entries.insert(QStringLiteral("Count"), QBPDFMakeDirectInteger(kids.size()));
    entries.insert(QStringLiteral("Kids"), QBPDFMakeArray(kids));
    m_pagesObject->setDictionaryValue(entries);
}

void QBPDFDocument::updateDocDataWithResetPageContent(bool resetPageContent)
{
    if (m_skipRefreshingDocData)
        return;
    updatePagesObject();
    const QByteArray rewrite = changedDocData();
    ++m_wholeFileRewrites;
    setPastDecryption(true);
    setDataRepresentation(std::make_shared<const QByteArray>(rewrite));
    m_encryptObjectNumber = 0; // not in the new bytes
    refreshDocDataWithResetPageContent(resetPageContent);
    // Pages with stored application page objects get the display copy here, once the page
    // model can tell which pages carry them.
    std::lock_guard guard(m_lock);
    updateCGDocument(std::nullopt);
}

void QBPDFDocument::decryptDocDataIfNeeded()
{
    std::lock_guard guard(m_lock);
    if (!pastDecryption())
        updateDocData();
}
