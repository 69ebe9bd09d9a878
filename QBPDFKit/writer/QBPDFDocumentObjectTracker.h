#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QHash>
#include <map>

// The objects one write puts out and their numbers. Objects of the written document keep their
// numbers; others (made while writing, or from other documents) are copied under free numbers:
// the gaps first, lowest first, then numbers after the highest in use, or, append-only (an
// incremental update), only numbers after the highest. One write, one thread.
class QBPDFDocumentObjectTracker
{
public:
    // Nothing (logged) without a document.
    static std::unique_ptr<QBPDFDocumentObjectTracker> trackerWithDocument(const std::shared_ptr<QBPDFDocument> &document,
                                                                          bool appendOnly);
    QBPDFDocumentObjectTracker(const std::shared_ptr<QBPDFDocument> &document, bool appendOnly);

    // Tracks the object and answers what will be written: the object itself when it is a
    // numbered object of the document, else a numbered copy. With a key, a reference to it is
    // kept under the key. Nothing (logged) for no object.
    QBPDFObjectPtr trackObject(const QBPDFObjectPtr &object, const QString &key = {});
    // The reference kept under `key`, or nothing.
    std::shared_ptr<QBPDFObjectReference> objectReferenceForKey(const QString &key) const;
    // The tracked objects by ascending number.
    QBPDFArrayList trackedObjects() const;
    // Element 0: the next number after the highest; then the free numbers, descending.
    const QList<quint32> &freeObjectNumbers() const { return m_freeObjectNumbers; }

private:
    quint32 takeNumber();

    std::weak_ptr<QBPDFDocument> m_document;
    QList<quint32> m_freeObjectNumbers;
    std::map<quint32, QBPDFObjectPtr> m_trackedObjects;
    QHash<QString, std::shared_ptr<QBPDFObjectReference>> m_keyedObjects;
};
