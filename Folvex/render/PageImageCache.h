#pragma once

#include "render/PageImageKey.h"

#include <QHash>
#include <QImage>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

class UserDefaults;

// Page images, thumbnails and object bitmaps kept within one budget of bytes, least recently used
// first out, images of what is visible last: an image off screen is evicted before any visible
// one, and is not admitted at all when only evicting visible images would make room for it. An
// image larger than the whole budget is not kept. Whoever evicts is told through the eviction callback, which runs
// after the cache's lock is released (it may use the cache). Any thread.
class PageImageCache
{
public:
    using EvictionCallback = std::function<void(const PageImageKey &, const QImage &)>;
    // Whether the image shows what is on screen now.
    enum class Admission { visible, offscreen };

    // The preference that holds the budget in megabytes.
    static inline const QString budgetKey = QStringLiteral("pageImageCacheMegabytes");
    static constexpr qint64 defaultBudget = qint64(256) << 20;
    // Thumbnails keep at most this share of the budget, least recently used first out: a grid
    // scrolled through thousands of pages would otherwise fill the whole budget with them, while a
    // screen of the grid needs a few of the 32 MB the default leaves them.
    static constexpr qint64 thumbnailShareDivisor = 8;
    // The budget the user chose, else the default; never below one megabyte.
    static qint64 budgetSetting(const UserDefaults &defaults);

    explicit PageImageCache(qint64 budgetBytes = defaultBudget);

    void setEvictionCallback(EvictionCallback callback);
    qint64 budget() const;
    // A smaller budget evicts at once.
    void setBudget(qint64 budgetBytes);
    qint64 totalBytes() const;
    qsizetype count() const;

    // Keeps the image under the key (replacing one kept before), evicting the least recently
    // used images (off-screen ones first) while the total passes the budget. False when the
    // image alone passes it, or when an off-screen image would need visible ones evicted.
    bool insert(const PageImageKey &key, const QImage &image, Admission admission = Admission::visible);
    // The image kept under the key, now the most recently used; nothing when none is.
    std::optional<QImage> find(const PageImageKey &key);
    void remove(const PageImageKey &key);
    // Removes every image of the page (its content changed or the page went away).
    void removePage(const QString &page);

private:
    struct Entry
    {
        PageImageKey key;
        QImage image;
        bool visible = true;
    };
    using Entries = std::list<Entry>;

    // Unlinks the entry; the caller holds the lock.
    void erase(Entries::iterator entry);
    // Moves the least recently used entries out, off-screen ones first, until the total fits;
    // the caller holds the lock.
    Entries overflow();
    // Moves the least recently used entries that are (or are not) visible out while the total
    // passes the budget; the caller holds the lock.
    void overflow(bool visible, Entries &out);
    // Moves the least recently used thumbnails out while they pass their share; the caller holds
    // the lock.
    void overflowThumbnails(Entries &out);
    // Takes the entry out of the totals and the index into `out`; the caller holds the lock.
    void moveOut(Entries::iterator entry, Entries &out);
    void evicted(const Entries &entries) const;

    mutable std::mutex m_mutex;
    Entries m_entries; // most recently used first
    QHash<PageImageKey, Entries::iterator> m_index;
    qint64 m_budget;
    qint64 m_total = 0;
    qint64 m_visibleTotal = 0;
    qint64 m_thumbnailTotal = 0;
    EvictionCallback m_evicted;
};
