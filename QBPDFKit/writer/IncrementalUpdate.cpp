#include "writer/IncrementalUpdate.h"
#include "document/QBPDFDocumentDetail.h"

#include "writer/EncryptionStatusScope.h"
#include "writer/FullRewrite.h"
#include "writer/QBPDFDataWriter.h"
#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include "security/StandardSecurityHandler.h"

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Whether two values are alike as PDF: same kinds, same entries, references to the same
// numbers, the same stored stream bytes (how either was last formatted does not matter).
bool alike(const QBPDFObjectPtr &a, const QBPDFObjectPtr &b, int depth = 0)
{
    constexpr int kMaxDepth = 64;
    if (!a || !b || a->objectType() != b->objectType() || depth > kMaxDepth)
        return a == b;
    switch (a->objectType()) {
    case QBPDFObjectTypeReference:
        return a->objectNumber() == b->objectNumber() && a->generation() == b->generation();
    case QBPDFObjectTypeArray: {
        const QBPDFArrayList left = a->arrayValue(), right = b->arrayValue();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!alike(left[i], right[i], depth + 1))
                return false;
        return true;
    }
    case QBPDFObjectTypeStream: {
        const auto left = std::dynamic_pointer_cast<QBPDFObjectStream>(a);
        const auto right = std::dynamic_pointer_cast<QBPDFObjectStream>(b);
        if (!left || !right || left->storedBytes() != right->storedBytes())
            return false;
        [[fallthrough]];
    }
    case QBPDFObjectTypeDictionary: {
        const QBPDFDictionaryMap left = a->dictionaryValue(), right = b->dictionaryValue();
        if (left.keys() != right.keys())
            return false;
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            if (!alike(it.value(), right.value(it.key()), depth + 1))
                return false;
        return true;
    }
    default:
        return a->directObject() == b->directObject();
    }
}

// Whether the file already holds the object as the save writes it.
bool unchanged(const QBPDFObjectPtr &object, const std::shared_ptr<QBPDFDocument> &file)
{
    return alike(object, file->objectWithNumber(object->objectNumber(), object->generation(), true));
}

// The file's newest cross-reference section as its bytes have it (the open rewrites a file of
// the strongest encryption, so the opened file cannot tell): its offset and the trailer's Size.
struct NewestSection
{
    quint64 offset = 0;
    qint64 size = 0;
};

// None when bytes before the header would be cut off, which would shift every offset of the update.
std::optional<NewestSection> newestSectionOf(const QByteArray &original)
{
    const auto probe = QBPDFDocument::create();
    probe->setDataRepresentation(std::make_shared<const QByteArray>(original));
    if (!probe->versionAndEOF() || probe->dataRepresentation()->size() != original.size() || !probe->workTrailer())
        return std::nullopt;
    const auto newestSection = qbpdf::documentDetail(*probe).trailer();
    const auto trailer = newestSection ? newestSection->trailerDictionary() : nullptr;
    return NewestSection{probe->startxref(), trailer ? trailer->integerFor(u"Size"_s).value_or(0) : 0};
}

// Whether the document encrypts as the file does: the same Encrypt dictionary and first ID
// string give the same key, so objects of the update read like the file's own.
bool encryptsAsTheFile(const QBPDFDocument &document, const QBPDFDocument &file)
{
    const bool encrypts = document.encryptDictionary() && !document.encryptKey().isEmpty();
    if (!encrypts || !file.encryptDictionary())
        return encrypts == bool(file.encryptDictionary());
    return alike(document.encryptDictionary(), file.encryptDictionary())
           && qbpdf::documentDetail(document).securityHandler().documentID() == qbpdf::documentDetail(file).securityHandler().documentID();
}

}

bool IncrementalUpdate::write(const QByteArray &original, QBPDFDataWriter &sink, QString *error)
{
    if (m_document->repairTry() || m_document->secondTry())
        return fail(error, u"the document was repaired when it was opened; it can only be saved as a whole"_s);
    // The file as it was read: the update lists what differs from it.
    const auto file = QBPDFDocument::initWithData(
        original, {{QBPDFDocumentOptionNoRemoveImprintsKey, true}, {QBPDFDocumentOptionNoRemoveRotationKey, true}});
    const std::optional<NewestSection> newest = file ? newestSectionOf(original) : std::nullopt;
    if (!file || file->repairTry() || file->secondTry() || !newest)
        return fail(error, u"the original file cannot take an update"_s);
    // Objects of the update are encrypted with the file's key under their own numbers; new
    // passwords or permissions need a new key for every object.
    if (!encryptsAsTheFile(*m_document, *file))
        return fail(error, u"the document's encryption differs from the file's; it can only be saved as a whole"_s);
    const bool encrypted = bool(file->encryptDictionary());
    // A document read through a plain rewrite of the file lacks the file's Encrypt object.
    if (file->objectCount() > m_document->objectCount() && !(encrypted && m_document->pastDecryption()))
        return fail(error, u"the original file is not this document's"_s);
    // A file that needs a password cannot be read here: every object the save writes goes into
    // the update then.
    const bool comparable = !file->isLocked();

    FullRewrite rewrite(m_document);
    rewrite.prepare();
    const QByteArray eol = m_document->EOL();
    sink.appendData(original);
    // The update starts on a line of its own after the old "%%EOF".
    if (!original.endsWith('\n') && !original.endsWith('\r'))
        sink.appendData(eol);
    ObjectEmitter emitter(sink, eol);
    const QBPDFDictionaryMap trailer = rewrite.trailerEntries();
    const QBPDFObjectPtr root = trailer.value(u"Root"_s)->resolvedObject();
    QBPDFArrayList changed;
    for (const QBPDFObjectPtr &object : rewrite.objects())
        if (object == root || !comparable || !unchanged(object, file))
            changed.append(object);
    {
        const EncryptionStatusScope scope(*m_document, encrypted ? QBPDFEncryptionStatusEncryptOnWrite
                                                                 : m_document->encryptionStatus());
        const quint32 encryptObject = qbpdf::documentDetail(*m_document).encryptObjectNumber();
        for (const QBPDFObjectPtr &object : std::as_const(changed))
            if (encryptObject == 0 || object->objectNumber() != encryptObject)
                emitter.append(object);
    }
    const quint64 startxref = emitter.appendTable(CrossReferenceTable::Layout::Update);
    QBPDFDictionaryMap entries = trailer;
    // The file's Encrypt dictionary, and the first ID string as the key has it.
    if (encrypted)
        qbpdf::documentDetail(*m_document).addEncryptionToTrailer(entries);
    // The file's own count stands unless the update adds numbers past it.
    entries.insert(u"Size"_s, QBPDFMakeDirectInteger(std::max<qint64>(newest->size, qint64(emitter.highestNumber()) + 1)));
    entries.insert(u"Prev"_s, QBPDFMakeDirectInteger(qint64(newest->offset)));
    sink.appendData("trailer" + eol + QBPDFMakeDictionary(entries)->directObject() + eol + "startxref" + eol
                    + QByteArray::number(startxref) + eol + "%%EOF" + eol);
    return true;
}

}
