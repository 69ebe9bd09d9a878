/*
 * Hands out object numbers for one write and collects the objects to be written. The constructor
 * builds the list of free numbers, which takeNumber() then uses up whenever trackObject() has to
 * copy an object into the numbering. Tracked objects sit in a map ordered by number, which gives
 * trackedObjects() its ascending order.
 */
#include "writer/QBPDFDocumentObjectTracker.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "support/Log.h"
#include "xref/CrossReferenceTable.h"

#include <vector>

std::unique_ptr<QBPDFDocumentObjectTracker> QBPDFDocumentObjectTracker::trackerWithDocument(
    const std::shared_ptr<QBPDFDocument> &document, bool appendOnly)
{
    if (!document) {
        qbpdf::logLine(QStringLiteral("Error in %1, document parameter can't be nil!")
                     .arg(u"-[QBPDFDocumentObjectTracker initWithDocument:appendOnly:]"_qs));
        return nullptr;
    }
    return std::make_unique<QBPDFDocumentObjectTracker>(document, appendOnly);
}

QBPDFDocumentObjectTracker::QBPDFDocumentObjectTracker(const std::shared_ptr<QBPDFDocument> &document, bool appendOnly)
    : m_document(document)
{
    // Numbers past the cap are damage; the free list never reaches them.
    const quint32 count = std::min(document->objectCount(), qbpdf::CrossReferenceTable::kMaxObjectNumber + 1);
    if (!appendOnly) {
        std::vector<bool> used(count, false);
        for (const QBPDFObjectPtr &object : document->allObjectsSorted(false, false))
            if (object && object->objectNumber() < count)
                used[object->objectNumber()] = true;
        // Runs from count - 1 down to 1, so number 0 is never handed out. With count 6 and 1, 2
        // and 4 in use, this appends 5, 3.
        for (quint32 number = count; number-- > 1;)
            if (!used[number])
                m_freeObjectNumbers.append(number);
    }
    // Goes in front, giving 6, 5, 3 in that example: takeNumber() answers 3, 5, 6, 7. At least 1,
    // since 0 marks an object without a number.
    m_freeObjectNumbers.prepend(std::max<quint32>(count, 1));
}

quint32 QBPDFDocumentObjectTracker::takeNumber()
{
    // Element 0 is a counter that stays in the list; gaps are taken from the end.
    if (m_freeObjectNumbers.size() < 2)
        return m_freeObjectNumbers[0]++;
    return m_freeObjectNumbers.takeLast();
}

QBPDFObjectPtr QBPDFDocumentObjectTracker::trackObject(const QBPDFObjectPtr &object, const QString &key)
{
    if (!object) {
        qbpdf::logLine(QStringLiteral("Error in %1, object parameter can't be nil!")
                     .arg(u"-[QBPDFDocumentObjectTracker trackObject:withOptionalKey:]"_qs));
        return nullptr;
    }
    QBPDFObjectPtr tracked = object;
    const auto document = m_document.lock();
    if (object->objectNumber() != 0 && document && object->document() == document) {
        // Lazily read content is read now, while the bytes it comes from still exist.
        if (object->objectType() == QBPDFObjectTypeString)
            object->stringValue();
    } else {
        // Each call with such an object makes another copy under another number, so callers should
        // go on with the returned object.
        tracked = object->copyWithDocument(nullptr, takeNumber(), 0);
    }
    // Tracking the same number again replaces the entry, so an object is listed once.
    m_trackedObjects[tracked->objectNumber()] = tracked;
    if (!key.isEmpty())
        m_keyedObjects.insert(key, QBPDFMakeReference(tracked));
    return tracked;
}

std::shared_ptr<QBPDFObjectReference> QBPDFDocumentObjectTracker::objectReferenceForKey(const QString &key) const
{
    // Only a null key is logged; an empty one is never stored and just finds nothing.
    if (key.isNull()) {
        qbpdf::logLine(QStringLiteral("Error in %1, key parameter can't be nil!")
                     .arg(u"-[QBPDFDocumentObjectTracker objectReferenceForKey:]"_qs));
        return nullptr;
    }
    return m_keyedObjects.value(key);
}

QBPDFArrayList QBPDFDocumentObjectTracker::trackedObjects() const
{
    QBPDFArrayList objects;
    objects.reserve(qsizetype(m_trackedObjects.size()));
    for (const auto &[number, object] : m_trackedObjects)
        objects.append(object);
    return objects;
}
