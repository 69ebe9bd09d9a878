#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QHash>
#include <map>
#include <mutex>

namespace qbpdf {

// A document's store of indirect objects: the entries by generation and number, and the count
// of object numbers in use, under a lock of its own. The lock is taken after an object's own
// lock and only around the tables: entries are resolved after it is released. Any thread.
class ObjectStore
{
public:
    ObjectStore();

    // Registers `object` (see QBPDFDocument::setObject); nothing for number 0.
    void setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation);
    std::shared_ptr<QBPDFObjectReference> referenceWithNumber(quint32 objectNumber, quint32 generation) const;
    // The generation's entries or their targets, by ascending number when `sorted`.
    QBPDFArrayList objectsWithGeneration(quint32 generation, bool sorted, bool resolved) const;
    // The newest-generation entry or target of every number, by ascending number.
    QBPDFArrayList newestObjects(bool resolved) const;
    QList<quint32> generations() const;
    quint32 objectCount() const;
    void raiseObjectCount(quint32 count);
    quint32 reserveObjectNumber();
    // Replaces the store by `objects` when they start at object 1, else adds them; the count
    // becomes the last number + 1.
    void setObjects(const QBPDFArrayList &objects);
    void reset();

private:
    template<typename Table>
    static void resetTable(Table &table);

    mutable std::recursive_mutex m_mutex;
    std::map<quint32, QHash<quint32, QBPDFObjectPtr>> m_objGenerations;
    std::map<quint32, QHash<quint32, std::shared_ptr<QBPDFObjectReference>>> m_refGenerations;
    quint32 m_objectCount = 0;
};

} // namespace qbpdf
