#include "objects/ObjectStore.h"

#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/support/QBPDFLog.h>

#include <algorithm>
#include <vector>

namespace qbpdf {

namespace {
// The number after `number`, saturating at the largest.
quint32 numberAfter(quint32 number)
{
    return number == 0xFFFFFFFFu ? number : number + 1;
}
}

ObjectStore::ObjectStore()
{
    reset();
}

template<typename Table>
void ObjectStore::resetTable(Table &table)
{
    table.clear();
    table[0];
}

void ObjectStore::reset()
{
    std::lock_guard guard(m_mutex);
    resetTable(m_objGenerations);
    resetTable(m_refGenerations);
    m_objectCount = 0;
}

void ObjectStore::setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation)
{
    if (objectNumber == 0 || !object)
        return;
    std::shared_ptr<QBPDFObjectReference> entry;
    if (object->objectType() == QBPDFObjectTypeReference)
        entry = std::static_pointer_cast<QBPDFObjectReference>(object);
    else
        entry = QBPDFMakeReference(object);
    entry->setShared();
    {
        std::lock_guard guard(m_mutex);
        auto &objects = m_objGenerations[generation];
        if (objectNumber >= m_objectCount)
            m_objectCount = numberAfter(objectNumber);
        if (entry == object)
            objects.remove(objectNumber);
        else
            objects.insert(objectNumber, object);
        m_refGenerations[generation].insert(objectNumber, entry);
    }
    if (object->objectNumber() != objectNumber)
        QBPDFLog(QStringLiteral("Object does not have the expected object number value."));
    if (object->generation() != generation)
        QBPDFLog(QStringLiteral("Object does not have the expected generation value."));
}

std::shared_ptr<QBPDFObjectReference> ObjectStore::referenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    std::lock_guard guard(m_mutex);
    const auto table = m_refGenerations.find(generation);
    if (table == m_refGenerations.end())
        return nullptr;
    return table->second.value(objectNumber);
}

QBPDFArrayList ObjectStore::objectsWithGeneration(quint32 generation, bool sorted, bool resolved) const
{
    std::vector<std::pair<quint32, QBPDFObjectPtr>> entries;
    {
        std::lock_guard guard(m_mutex);
        const auto table = m_refGenerations.find(generation);
        if (table == m_refGenerations.end())
            return {};
        entries.reserve(size_t(table->second.size()));
        for (auto it = table->second.cbegin(); it != table->second.cend(); ++it)
            entries.emplace_back(it.key(), it.value());
    }
    if (sorted)
        std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QBPDFArrayList objects;
    objects.reserve(qsizetype(entries.size()));
    for (const auto &[number, entry] : entries)
        objects.append(resolved ? entry->resolvedObject() : entry); // outside the store's lock
    return objects;
}

QBPDFArrayList ObjectStore::newestObjects(bool resolved) const
{
    std::map<quint32, QBPDFObjectPtr> newest;
    {
        std::lock_guard guard(m_mutex);
        for (const auto &[generation, table] : m_refGenerations)
            for (auto it = table.cbegin(); it != table.cend(); ++it)
                newest[it.key()] = it.value();
    }
    QBPDFArrayList objects;
    objects.reserve(qsizetype(newest.size()));
    for (const auto &[number, entry] : newest)
        objects.append(resolved ? entry->resolvedObject() : entry); // outside the store's lock
    return objects;
}

QList<quint32> ObjectStore::generations() const
{
    std::lock_guard guard(m_mutex);
    QList<quint32> list;
    for (const auto &[generation, table] : m_refGenerations)
        list.append(generation);
    return list;
}

quint32 ObjectStore::objectCount() const
{
    std::lock_guard guard(m_mutex);
    return m_objectCount;
}

void ObjectStore::raiseObjectCount(quint32 count)
{
    std::lock_guard guard(m_mutex);
    m_objectCount = std::max(m_objectCount, count);
}

quint32 ObjectStore::reserveObjectNumber()
{
    std::lock_guard guard(m_mutex);
    return m_objectCount == 0xFFFFFFFFu ? m_objectCount : m_objectCount++;
}

void ObjectStore::setObjects(const QBPDFArrayList &objects)
{
    if (objects.isEmpty())
        return;
    if (objects.first()->objectNumber() == 1)
        reset();
    for (const QBPDFObjectPtr &object : objects)
        setObject(object, object->objectNumber(), object->generation());
    std::lock_guard guard(m_mutex);
    m_objectCount = numberAfter(objects.last()->objectNumber());
}

} // namespace qbpdf
