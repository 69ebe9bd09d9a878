#include "writer/IncrementalUpdate.h"

#include "writer/FullRewrite.h"
#include "writer/QBPDFDataWriter.h"
#include "xref/QBPDFTrailer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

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

}

bool IncrementalUpdate::write(const QByteArray &original, QBPDFDataWriter &sink, QString *error)
{
    if (m_document->repairTry() || m_document->secondTry())
        return fail(error, u"the document was repaired when it was opened; it can only be saved as a whole"_s);
    if (m_document->encryptDictionary())
        return fail(error, u"an encrypted document can only be saved as a whole"_s);
    // The file as it was read: the update lists what differs from it.
    const auto file = QBPDFDocument::initWithData(
        original, {{QBPDFDocumentOptionNoRemoveImprintsKey, true}, {QBPDFDocumentOptionNoRemoveRotationKey, true}});
    const QBPDFSharedBytes read = file ? file->dataRepresentation() : nullptr;
    // Bytes cut off before the header would shift every offset of the update.
    if (!file || file->repairTry() || file->secondTry() || file->encryptDictionary() || !read || read->size() != original.size())
        return fail(error, u"the original file cannot take an update"_s);
    if (file->objectCount() > m_document->objectCount())
        return fail(error, u"the original file is not this document's"_s);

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
    for (const QBPDFObjectPtr &object : rewrite.objects())
        if (object == root || !unchanged(object, file))
            emitter.append(object);
    const quint64 startxref = emitter.appendTable(QBPDFCrossReferenceTable::Layout::Update);
    QBPDFDictionaryMap entries = trailer;
    // The file's own count stands unless the update adds numbers past it.
    const auto fileTrailer = file->trailer() ? file->trailer()->trailerDictionary() : nullptr;
    const qint64 fileSize = fileTrailer ? fileTrailer->integerFor(u"Size"_s).value_or(0) : 0;
    entries.insert(u"Size"_s, QBPDFMakeDirectInteger(std::max<qint64>(fileSize, qint64(emitter.highestNumber()) + 1)));
    entries.insert(u"Prev"_s, QBPDFMakeDirectInteger(qint64(file->startxref())));
    sink.appendData("trailer" + eol + QBPDFMakeDictionary(entries)->directObject() + eol + "startxref" + eol
                    + QByteArray::number(startxref) + eol + "%%EOF" + eol);
    return true;
}

}
