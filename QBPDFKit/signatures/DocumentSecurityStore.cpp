/*
 * Collects the certificates, OCSP responses and revocation lists that a document's DSS dictionary
 * holds for one signature. The path runs from the catalog to DSS and on to the signature's own VRI
 * entry, whose lists are read before the store-wide ones. One byte budget is passed through all
 * the lists, so what is read first has first claim on it. Absent or mistyped objects leave lists
 * empty instead of failing.
 */
#include "signatures/DocumentSecurityStore.h"

#include "signatures/DocumentCatalog.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QCryptographicHash>

#include <openssl/asn1.h>
#include <openssl/err.h>

namespace qbpdf {

namespace {

// A damaged or hostile store stops adding past these.
constexpr qsizetype kMaxEntries = 1000;
// Counts the decoded bytes of all lists together, while kMaxEntries applies to each list on its
// own.
constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

// The streams' decoded bytes, within the limits shared by all lists of one reading.
void appendStreams(QList<QByteArray> &into, const QBPDFObjectPtr &array, qsizetype &budget)
{
    const auto streams = array ? array->asArray() : nullptr;
    if (!streams)
        return;
    for (const QBPDFObjectPtr &entry : streams->arrayValue()) {
        const auto stream = entry ? entry->asStream() : nullptr;
        const auto decoded = stream ? stream->decodedData() : nullptr;
        const QByteArray bytes = decoded ? decoded->data() : QByteArray();
        // Ends this list only: a later list may still add streams that fit what is left of the
        // budget.
        if (into.size() >= kMaxEntries || bytes.size() > budget)
            return;
        // A stream already taken from the VRI entry may be listed again for the whole store;
        // skipping it costs no budget.
        if (bytes.isEmpty() || into.contains(bytes))
            continue;
        budget -= bytes.size();
        into.append(bytes);
    }
}

// The DER signature at the head of a padded Contents value.
QByteArray withoutPadding(const QByteArray &contents)
{
    const auto *cursor = reinterpret_cast<const unsigned char *>(contents.constData());
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    // The call moves cursor past the header and sets length to the size of the content; bit 0x80
    // in the result means an error. For the bytes 30 03 02 01 05 00 00 the header takes 2 and the
    // content 3, so total is 5 and the two zero bytes are dropped.
    if (ASN1_get_object(&cursor, &length, &tag, &tagClass, long(contents.size())) & 0x80) {
        ERR_clear_error();
        return contents;
    }
    const qsizetype total = qsizetype(cursor - reinterpret_cast<const unsigned char *>(contents.constData())) + length;
    return contents.first(std::min(total, contents.size()));
}

}

std::shared_ptr<QBPDFObjectDictionary> DocumentSecurityStore::entryFor(const std::shared_ptr<QBPDFObjectDictionary> &store,
                                                                       const QByteArray &contents)
{
    const QBPDFObjectPtr vri = store->object(QStringLiteral("VRI"));
    const auto entries = vri ? vri->asDictionary() : nullptr;
    if (!entries)
        return nullptr;
    // Writers differ in whether the key digests the padded value or the signature alone.
    for (const QByteArray &value : {contents, withoutPadding(contents)}) {
        const QByteArray key = QCryptographicHash::hash(value, QCryptographicHash::Sha1).toHex();
        for (const QByteArray &spelling : {key.toUpper(), key}) {
            const QBPDFObjectPtr entry = entries->object(QString::fromLatin1(spelling));
            if (const auto dictionary = entry ? entry->asDictionary() : nullptr)
                return dictionary;
        }
    }
    return nullptr;
}

void DocumentSecurityStore::append(Data &data, const std::shared_ptr<QBPDFObjectDictionary> &lists, bool perSignature,
                                   qsizetype &budget)
{
    // A VRI entry names its lists in the singular and the store in the plural, so perSignature has
    // to match the dictionary passed in.
    appendStreams(data.certificates, lists->object(perSignature ? QStringLiteral("Cert") : QStringLiteral("Certs")), budget);
    appendStreams(data.ocspResponses, lists->object(perSignature ? QStringLiteral("OCSP") : QStringLiteral("OCSPs")), budget);
    appendStreams(data.revocationLists, lists->object(perSignature ? QStringLiteral("CRL") : QStringLiteral("CRLs")), budget);
}

DocumentSecurityStore::Data DocumentSecurityStore::forSignature(QBPDFDocument &document, const QByteArray &contents)
{
    Data data;
    const auto catalog = DocumentCatalog::catalog(document);
    const QBPDFObjectPtr dss = catalog ? catalog->object(QStringLiteral("DSS")) : nullptr;
    const auto store = dss ? dss->asDictionary() : nullptr;
    if (!store)
        return data;
    qsizetype budget = kMaxBytes;
    // The signature's own data goes first, so that large store-wide lists can't use up the budget
    // before it.
    if (const auto entry = entryFor(store, contents))
        append(data, entry, true, budget);
    append(data, store, false, budget);
    return data;
}

}
