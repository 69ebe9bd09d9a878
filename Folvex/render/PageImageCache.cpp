/*
 * Stores images in a list ordered by last use, with a hash from key to list position so that a
 * lookup needs no walk. Running byte totals for everything, for visible images and for thumbnails
 * change only on insertion and in moveOut, and they drive eviction. Operations that evict gather
 * the entries in a local list under the mutex and report them once it is released. Explicit
 * removal and replacement drop entries without a report.
 */
#include "render/PageImageCache.h"

#include "platform/UserDefaults.h"

#include <algorithm>

namespace {
constexpr qint64 megabyte = qint64(1) << 20;
}

qint64 PageImageCache::budgetSetting(const UserDefaults &defaults)
{
    if (!defaults.objectForKey(budgetKey).isValid())
        return defaultBudget;
    // A stored 0 or negative number counts as 1, giving 1,048,576 bytes.
    return std::max<qint64>(1, defaults.integerForKey(budgetKey)) * megabyte;
}

PageImageCache::PageImageCache(qint64 budgetBytes) : m_budget(budgetBytes) {}

void PageImageCache::setEvictionCallback(EvictionCallback callback)
{
    std::lock_guard guard(m_mutex);
    m_evicted = std::move(callback);
}

qint64 PageImageCache::budget() const
{
    std::lock_guard guard(m_mutex);
    return m_budget;
}

void PageImageCache::setBudget(qint64 budgetBytes)
{
    Entries out;
    {
        std::lock_guard guard(m_mutex);
        m_budget = budgetBytes;
        out = overflow();
    }
    evicted(out);
}

qint64 PageImageCache::totalBytes() const
{
    std::lock_guard guard(m_mutex);
    return m_total;
}

qsizetype PageImageCache::count() const
{
    std::lock_guard guard(m_mutex);
    return m_index.size();
}

bool PageImageCache::insert(const PageImageKey &key, const QImage &image, Admission admission)
{
    const bool visible = admission == Admission::visible;
    Entries out;
    bool kept = false;
    {
        std::lock_guard guard(m_mutex);
        // The old image goes first so that its bytes do not count against the new one. It stays
        // gone even when the new image is then refused.
        if (const auto found = m_index.constFind(key); found != m_index.constEnd())
            erase(found.value());
        // Off-screen images may fill only what visible ones leave: with a budget of 100 MB and 70
        // MB visible, one of 30 MB is admitted and one of 31 MB refused. The check also ensures
        // that the overflow below does not evict the image just put at the front.
        const qint64 room = visible ? m_budget : m_budget - m_visibleTotal;
        if (image.sizeInBytes() <= room) {
            m_entries.push_front({key, image, visible});
            m_index.insert(key, m_entries.begin());
            m_total += image.sizeInBytes();
            if (visible)
                m_visibleTotal += image.sizeInBytes();
            if (key.kind == PageImageKind::thumbnail)
                m_thumbnailTotal += image.sizeInBytes();
            out = overflow();
            kept = true;
        }
    }
    evicted(out);
    return kept;
}

std::optional<QImage> PageImageCache::find(const PageImageKey &key)
{
    std::lock_guard guard(m_mutex);
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return std::nullopt;
    // Splicing relinks the node without copying it, so the iterators in the index stay valid.
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return m_entries.front().image;
}

void PageImageCache::remove(const PageImageKey &key)
{
    std::lock_guard guard(m_mutex);
    if (const auto found = m_index.constFind(key); found != m_index.constEnd())
        erase(found.value());
}

void PageImageCache::removePage(const QString &page)
{
    std::lock_guard guard(m_mutex);
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        // Taken first because erase destroys the node.
        const auto next = std::next(entry);
        if (entry->key.page == page)
            erase(entry);
        entry = next;
    }
}

void PageImageCache::erase(Entries::iterator entry)
{
    Entries out;
    moveOut(entry, out);
}

void PageImageCache::moveOut(Entries::iterator entry, Entries &out)
{
    const qint64 bytes = entry->image.sizeInBytes();
    m_total -= bytes;
    if (entry->visible)
        m_visibleTotal -= bytes;
    if (entry->key.kind == PageImageKind::thumbnail)
        m_thumbnailTotal -= bytes;
    m_index.remove(entry->key);
    out.splice(out.end(), m_entries, entry);
}

PageImageCache::Entries PageImageCache::overflow()
{
    Entries out;
    // Thumbnails are trimmed even when the total fits, and what that frees may spare other images
    // from the two passes below.
    overflowThumbnails(out);
    overflow(false, out);
    overflow(true, out);
    return out;
}

void PageImageCache::overflowThumbnails(Entries &out)
{
    // The most recently used image stays: a thumbnail larger than the share is still kept.
    const auto newest = m_entries.begin();
    // `entry` marks the place just behind the candidate, so it stays valid when the candidate
    // moves out.
    for (auto entry = m_entries.end(); m_thumbnailTotal > m_budget / thumbnailShareDivisor && entry != newest;) {
        const auto candidate = std::prev(entry);
        if (candidate == newest)
            break;
        if (candidate->key.kind == PageImageKind::thumbnail)
            moveOut(candidate, out);
        else
            entry = candidate;
    }
}

void PageImageCache::overflow(bool visible, Entries &out)
{
    for (auto entry = m_entries.end(); m_total > m_budget && entry != m_entries.begin();) {
        const auto candidate = std::prev(entry);
        if (candidate->visible != visible) {
            entry = candidate;
            continue;
        }
        moveOut(candidate, out);
    }
}

void PageImageCache::evicted(const Entries &entries) const
{
    EvictionCallback callback;
    {
        std::lock_guard guard(m_mutex);
        // Copied so that the callback runs without the lock, since a std::mutex cannot be taken
        // twice by one thread.
        callback = m_evicted;
    }
    if (!callback)
        return;
    for (const Entry &entry : entries)
        callback(entry.key, entry.image);
}
