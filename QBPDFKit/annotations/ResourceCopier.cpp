/*
 * Copies object trees by recursion: copy() chooses by type, and the reference and stream cases
 * hand their contents back to it one level deeper. The set of copied numbers belongs to the
 * caller, so trees copied with the same set share its marks. With a target document, a finished
 * copy is stored there and replaced by a reference to it.
 */
#include "annotations/ResourceCopier.h"
#include "document/QBPDFDocumentDetail.h"

#include "support/NestingGuard.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

namespace qbpdf {

// The set is held by reference and must outlive the copier. Numbers already in it count as copied.
ResourceCopier::ResourceCopier(QSet<quint32> &copiedNumbers, std::shared_ptr<QBPDFDocument> target)
    : m_copiedNumbers(copiedNumbers)
    , m_target(std::move(target))
{
}

QBPDFObjectPtr ResourceCopier::copy(const QBPDFObjectPtr &object, int depth)
{
    if (!object || depth > detail::kMaxNestingDepth)
        return nullptr;
    switch (object->objectType()) {
    case QBPDFObjectTypeReference:
        return copyReference(object, depth);
    case QBPDFObjectTypeStream:
        return copyStream(static_cast<const QBPDFObjectStream &>(*object), depth);
    case QBPDFObjectTypeDictionary: {
        QBPDFDictionaryMap entries;
        const QBPDFDictionaryMap original = object->dictionaryValue();
        // An entry whose value copies to null is left out of the dictionary.
        for (auto entry = original.cbegin(); entry != original.cend(); ++entry) {
            if (QBPDFObjectPtr value = copy(entry.value(), depth + 1))
                entries.insert(entry.key(), value);
        }
        return QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(m_target));
    }
    case QBPDFObjectTypeArray: {
        QBPDFArrayList elements;
        // Unlike in dictionaries, a null result is appended, so later elements keep their index.
        for (const QBPDFObjectPtr &element : object->arrayValue())
            elements.append(copy(element, depth + 1));
        return QBPDFMakeArrayWithDocument(elements, qbpdf::objectHolder(m_target));
    }
    default:
        break;
    }
    // Direct or unnumbered simple values are returned themselves and shared, not copied.
    if (object->objectNumber() == 0 || m_copiedNumbers.contains(object->objectNumber()) || object->isDirect())
        return object;
    m_copiedNumbers.insert(object->objectNumber());
    return object->copy();
}

QBPDFObjectPtr ResourceCopier::copyReference(const QBPDFObjectPtr &reference, int depth)
{
    const quint32 number = reference->objectNumber();
    if (number != 0 && m_copiedNumbers.contains(number))
        return m_target ? m_targetReferences.value(number, reference) : reference;
    // Marked before the descent, so a link leading back to this number takes the early return
    // above. Marked afterwards, a loop would recurse until the depth limit.
    m_copiedNumbers.insert(number);
    const QBPDFObjectPtr copied = copy(reference->resolvedObject(), depth + 1);
    if (!copied)
        return nullptr;
    if (!m_target)
        return QBPDFMakeReference(copied);
    QBPDFObjectPtr registered = registerInTarget(copied);
    if (number != 0)
        m_targetReferences.insert(number, registered);
    return registered;
}

QBPDFObjectPtr ResourceCopier::copyStream(const QBPDFObjectStream &stream, int depth)
{
    const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(copy(stream.dictionary(), depth + 1));
    // The bytes stay encoded, so the filter entries copied with the dictionary still describe
    // them.
    const QByteArray bytes = stream.storedBytes();
    auto copied = QBPDFMakeStream(dictionary ? dictionary->dictionaryValue() : QBPDFDictionaryMap(), bytes,
                                  {0, quint64(bytes.size())});
    if (stream.objectNumber() != 0 && !stream.isDirect())
        m_copiedNumbers.insert(stream.objectNumber());
    return copied;
}

QBPDFObjectPtr ResourceCopier::registerInTarget(const QBPDFObjectPtr &copy)
{
    // The number is reserved first because the bound copy, its slot in the target and the returned
    // reference must all carry the same one.
    const quint32 number = qbpdf::documentDetail(*m_target).reserveObjectNumber();
    const QBPDFObjectPtr bound = copy->copyWithDocument(qbpdf::objectHolder(m_target), number, 0);
    m_target->setObject(bound, number, 0);
    return QBPDFMakeReferenceWithID(qbpdf::objectHolder(m_target), number, 0);
}

}
