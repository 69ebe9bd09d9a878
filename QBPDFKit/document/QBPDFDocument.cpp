#include <QBPDFKit/document/QBPDFDocument.h>

#include "document/DocumentDiagnostics.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/QBPDFLexer.h"
#include <QBPDFKit/support/QBPDFLog.h>

#include <QThreadPool>
#include <algorithm>

std::shared_ptr<QBPDFDocument> QBPDFDocument::create()
{
    return std::make_shared<QBPDFDocument>();
}

QBPDFDocument::QBPDFDocument()
    : m_preparedForSelectionCache(QStringLiteral("QBPDFDocument preparedForSelectionCache"), 100 * 1024 * 1024)
    , m_diagnostics(std::make_shared<qbpdf::DocumentDiagnostics>())
{
    resetObjectStore();
    // The cache is this document's member, so it never outlives the document it calls.
    m_preparedForSelectionCache.setEvictionCallback(
        [this](QBPDFPreparedPageCache &cache, const QString &, const std::shared_ptr<QBPDFPage> &page) {
            cacheWillEvictObject(cache, page);
        });
}

QBPDFDocument::~QBPDFDocument() = default;

QBPDFSharedBytes QBPDFDocument::dataRepresentation() const
{
    std::lock_guard guard(m_lock);
    return m_data;
}

void QBPDFDocument::setDataRepresentation(const QBPDFSharedBytes &data)
{
    std::lock_guard guard(m_lock);
    m_data = data;
}

void QBPDFDocument::setEOL(QByteArrayView eol)
{
    if (eol != "\r\n" && eol != "\r" && eol != "\n")
        return;
    m_EOLLength = int(eol.size());
    std::copy(eol.begin(), eol.end(), m_EOL);
    m_EOL[m_EOLLength] = '\0';
}

QList<qbpdf::Diagnostic> QBPDFDocument::diagnostics() const
{
    return m_diagnostics->recorded();
}

qbpdf::LogSink *QBPDFDocument::diagnosticsSink() const
{
    return m_diagnostics.get();
}

QBPDFObjectPtr QBPDFDocument::objectAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                             quint32 objectNumber, quint32 generation)
{
    return QBPDFLexer::objectAtOffset(shared_from_this(), data, offset, options, objectNumber, generation);
}

QBPDFObjectPtr QBPDFDocument::numberAtOffset(quint64 offset, const QBPDFSharedBytes &data, QBPDFParseOptions options)
{
    return QBPDFLexer::numberAtOffset(shared_from_this(), data, offset, options);
}

template<typename Table>
void QBPDFDocument::resetTable(Table &table)
{
    table.clear();
    table[0];
}

void QBPDFDocument::resetObjectStore()
{
    std::lock_guard guard(m_lock);
    resetTable(m_objGenerations);
    resetTable(m_refGenerations);
    m_objectCount = 0;
}

void QBPDFDocument::setObject(const QBPDFObjectPtr &object, quint32 objectNumber, quint32 generation)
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
        std::lock_guard guard(m_lock);
        auto &objects = m_objGenerations[generation];
        if (objectNumber >= m_objectCount)
            m_objectCount = objectNumber == 0xFFFFFFFFu ? objectNumber : objectNumber + 1;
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

std::shared_ptr<QBPDFObjectReference> QBPDFDocument::referenceWithNumber(quint32 objectNumber, quint32 generation) const
{
    std::lock_guard guard(m_lock);
    const auto table = m_refGenerations.find(generation);
    if (table == m_refGenerations.end())
        return nullptr;
    return table->second.value(objectNumber);
}

QBPDFObjectPtr QBPDFDocument::objectWithNumber(quint32 objectNumber, quint32 generation, bool resolved)
{
    const std::shared_ptr<QBPDFObjectReference> entry = loadedReferenceWithNumber(objectNumber, generation);
    if (!entry || !resolved)
        return entry;
    return entry->resolvedObject(); // outside the document lock
}

QBPDFArrayList QBPDFDocument::objectsWithGeneration(quint32 generation, bool sorted, bool resolved)
{
    std::vector<std::pair<quint32, QBPDFObjectPtr>> entries;
    {
        std::lock_guard guard(m_lock);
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
        objects.append(resolved ? entry->resolvedObject() : entry);
    return objects;
}

QBPDFArrayList QBPDFDocument::allObjectsSorted(bool sorted, bool resolved)
{
    std::map<quint32, QBPDFObjectPtr> newest;
    for (quint32 generation : generations()) {
        std::vector<std::pair<quint32, std::shared_ptr<QBPDFObjectReference>>> entries;
        {
            std::lock_guard guard(m_lock);
            const auto &table = m_refGenerations[generation];
            for (auto it = table.cbegin(); it != table.cend(); ++it)
                entries.emplace_back(it.key(), it.value());
        }
        for (const auto &[number, entry] : entries)
            newest[number] = entry;
    }
    Q_UNUSED(sorted) // the map already orders by number
    QBPDFArrayList objects;
    objects.reserve(qsizetype(newest.size()));
    for (const auto &[number, entry] : newest)
        objects.append(resolved ? entry->resolvedObject() : entry);
    return objects;
}

QList<quint32> QBPDFDocument::generations() const
{
    std::lock_guard guard(m_lock);
    QList<quint32> list;
    for (const auto &[generation, table] : m_refGenerations)
        list.append(generation);
    return list;
}

void QBPDFDocument::raiseObjectCount(quint32 count)
{
    std::lock_guard guard(m_lock);
    m_objectCount = std::max(m_objectCount, count);
}

quint32 QBPDFDocument::reserveObjectNumber()
{
    std::lock_guard guard(m_lock);
    return m_objectCount == 0xFFFFFFFFu ? m_objectCount : m_objectCount++;
}

quint32 QBPDFDocument::objectCount() const
{
    std::lock_guard guard(m_lock);
    return m_objectCount;
}

void QBPDFDocument::setObjects(const QBPDFArrayList &objects)
{
    if (objects.isEmpty())
        return;
    if (objects.first()->objectNumber() == 1)
        resetObjectStore();
    for (const QBPDFObjectPtr &object : objects)
        setObject(object, object->objectNumber(), object->generation());
    std::lock_guard guard(m_lock);
    const quint32 last = objects.last()->objectNumber();
    m_objectCount = last == 0xFFFFFFFFu ? last : last + 1;
}

std::shared_ptr<QThreadPool> QBPDFDocument::operationQueueForKey(const QString &key)
{
    std::lock_guard guard(m_lock);
    std::shared_ptr<QThreadPool> &queue = m_operationQueues[key];
    if (!queue)
        queue = std::make_shared<QThreadPool>();
    return queue;
}
