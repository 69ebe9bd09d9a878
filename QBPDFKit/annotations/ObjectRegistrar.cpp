/*
 * Walks a value's object graph and moves what needs a number into the document. registered decides
 * per value whether it stays direct, referenceTo assigns the number and stores a copy, and
 * registerEntries applies registered to the children and writes changed links back. The three call
 * each other recursively, sharing m_numbers as the record of what is done.
 */
#include "annotations/ObjectRegistrar.h"
#include "document/QBPDFDocumentDetail.h"

#include "support/NestingGuard.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

namespace qbpdf {

QBPDFObjectPtr ObjectRegistrar::registered(const QBPDFObjectPtr &value, int depth)
{
    // Bounds the recursion, also for direct containers that contain each other, which get no
    // number to stop at.
    if (!value || depth > detail::kMaxNestingDepth)
        return value;
    switch (value->objectType()) {
    case QBPDFObjectTypeReference:
        if (value->objectNumber() != 0)
            return value;
        return referenceTo(value->resolvedObject(), depth + 1);
    case QBPDFObjectTypeStream:
        return referenceTo(value, depth + 1);
    case QBPDFObjectTypeDictionary:
    case QBPDFObjectTypeArray:
        // A container that already got a number through a reference is linked by that number here
        // too, instead of being stored twice.
        if (m_numbers.contains(value))
            return referenceTo(value, depth + 1);
        // Containers that already have a number are not descended into.
        if (value->objectNumber() == 0)
            registerEntries(value, depth + 1);
        return value;
    default:
        return value;
    }
}

QBPDFObjectPtr ObjectRegistrar::referenceTo(const QBPDFObjectPtr &object, int depth)
{
    if (!object)
        return nullptr;
    // A number counts only in this document; an object numbered elsewhere gets a new one.
    if (object->objectNumber() != 0 && object->document() == m_document)
        return QBPDFMakeReferenceWithID(qbpdf::objectHolder(m_document), object->objectNumber(), object->generation());
    if (const auto known = m_numbers.find(object); known != m_numbers.end())
        return QBPDFMakeReferenceWithID(qbpdf::objectHolder(m_document), known->second, 0);
    const quint32 number = qbpdf::documentDetail(*m_document).reserveObjectNumber();
    // Must come before the descent: a child that links back to this object then finds the number
    // instead of registering it again.
    m_numbers.emplace(object, number);
    registerEntries(object, depth);
    // Copied after its entries were replaced, so that the stored copy carries the numbered
    // references.
    m_document->setObject(object->copyWithDocument(qbpdf::objectHolder(m_document), number, 0), number, 0);
    return QBPDFMakeReferenceWithID(qbpdf::objectHolder(m_document), number, 0);
}

void ObjectRegistrar::registerEntries(const QBPDFObjectPtr &value, int depth)
{
    const auto container = std::dynamic_pointer_cast<QBPDFObject>(value);
    if (!container)
        return;
    if (container->objectType() == QBPDFObjectTypeArray) {
        const QBPDFArrayList elements = container->arrayValue();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const QBPDFObjectPtr replacement = registered(elements[i], depth);
            if (replacement != elements[i])
                container->setObject(i, replacement);
        }
        return;
    }
    if (container->objectType() != QBPDFObjectTypeDictionary && container->objectType() != QBPDFObjectTypeStream)
        return;
    const QBPDFDictionaryMap entries = container->dictionaryValue();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QBPDFObjectPtr replacement = registered(it.value(), depth);
        if (replacement != it.value())
            container->setObject(it.key(), replacement);
    }
}

}
