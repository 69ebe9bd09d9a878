#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace qbpdf {

// A thread-safe cache that keeps the total cost of its entries within a limit by evicting the
// least recently used ones. Unlike QCache it shares its values instead of owning them and
// tells an eviction callback about every entry it drops for cost.
//
// The callback runs on the thread whose insert or limit change caused the eviction, after the
// cache's lock is released, so it may call back into the cache. Entries taken out with remove()
// or clear() and values replaced by a new insert of the same key are not reported: they are
// the caller's own doing, not an eviction.
template <typename Key, typename Value>
class CostLimitedCache
{
public:
    using EvictionCallback = std::function<void(CostLimitedCache &cache, const Key &key, const Value &value)>;

    // A limit of 0 means no limit.
    explicit CostLimitedCache(QString name, quint64 totalCostLimit = 0)
        : m_name(std::move(name)), m_totalCostLimit(totalCostLimit)
    {
    }
    CostLimitedCache(const CostLimitedCache &) = delete;
    CostLimitedCache &operator=(const CostLimitedCache &) = delete;

    const QString &name() const { return m_name; }

    void setEvictionCallback(EvictionCallback callback)
    {
        std::scoped_lock lock(m_mutex);
        m_evictionCallback = std::move(callback);
    }

    // Stores the value as the most recently used entry, then evicts down to the limit, which
    // may evict this very entry when its cost alone exceeds the limit.
    void insert(const Key &key, Value value, quint64 cost)
    {
        Evicted evicted;
        std::optional<Value> replaced; // released after the lock, like evicted values
        {
            std::scoped_lock lock(m_mutex);
            if (auto found = m_index.find(key); found != m_index.end()) {
                replaced = std::move(found.value()->value);
                m_totalCost -= found.value()->cost;
                m_entries.erase(found.value());
                m_index.erase(found);
            }
            m_entries.push_front(Entry{key, std::move(value), cost});
            m_index.insert(key, m_entries.begin());
            m_totalCost += cost;
            evicted = evictOverLimit();
        }
        report(evicted);
    }

    // The value of the key, which becomes the most recently used entry; nullopt when absent.
    std::optional<Value> object(const Key &key)
    {
        std::scoped_lock lock(m_mutex);
        auto found = m_index.find(key);
        if (found == m_index.end())
            return std::nullopt;
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return found.value()->value;
    }

    bool contains(const Key &key) const
    {
        std::scoped_lock lock(m_mutex);
        return m_index.contains(key);
    }

    void remove(const Key &key)
    {
        std::optional<Value> removed;
        std::scoped_lock lock(m_mutex);
        auto found = m_index.find(key);
        if (found == m_index.end())
            return;
        removed = std::move(found.value()->value);
        m_totalCost -= found.value()->cost;
        m_entries.erase(found.value());
        m_index.erase(found);
    }

    void clear()
    {
        std::list<Entry> removed;
        std::scoped_lock lock(m_mutex);
        removed.swap(m_entries);
        m_index.clear();
        m_totalCost = 0;
    }

    quint64 totalCostLimit() const
    {
        std::scoped_lock lock(m_mutex);
        return m_totalCostLimit;
    }

    // Evicts down to the new limit at once.
    void setTotalCostLimit(quint64 limit)
    {
        Evicted evicted;
        {
            std::scoped_lock lock(m_mutex);
            m_totalCostLimit = limit;
            evicted = evictOverLimit();
        }
        report(evicted);
    }

    quint64 totalCost() const
    {
        std::scoped_lock lock(m_mutex);
        return m_totalCost;
    }

    qsizetype count() const
    {
        std::scoped_lock lock(m_mutex);
        return m_index.size();
    }

private:
    struct Entry
    {
        Key key;
        Value value;
        quint64 cost;
    };
    // The callback is copied with the entries so that it runs without the lock.
    struct Evicted
    {
        std::vector<Entry> entries;
        EvictionCallback callback;
    };

    // Caller holds m_mutex.
    Evicted evictOverLimit()
    {
        Evicted evicted;
        while (m_totalCostLimit != 0 && m_totalCost > m_totalCostLimit) {
            Entry &oldest = m_entries.back();
            m_totalCost -= oldest.cost;
            m_index.remove(oldest.key);
            evicted.entries.push_back(std::move(oldest));
            m_entries.pop_back();
        }
        if (!evicted.entries.empty())
            evicted.callback = m_evictionCallback;
        return evicted;
    }

    void report(const Evicted &evicted)
    {
        if (!evicted.callback)
            return;
        for (const Entry &entry : evicted.entries)
            evicted.callback(*this, entry.key, entry.value);
    }

    const QString m_name;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<Key, typename std::list<Entry>::iterator> m_index;
    quint64 m_totalCost = 0;
    quint64 m_totalCostLimit;
    EvictionCallback m_evictionCallback;
};

} // namespace qbpdf
