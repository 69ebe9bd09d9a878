/*
 * Checks how PageImageCache spends its byte budget: which image goes first, what is refused, and
 * how off-screen images and thumbnails are treated. The tests state budgets as multiples of one
 * standard image, so each expected eviction can be counted by hand. The eviction callback records
 * the pages in the order they are dropped. One test uses the cache from four threads, and another
 * covers the budget preference.
 */
#include "render/PageImageCache.h"

#include "platform/UserDefaults.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A 100 × 100 RGB32 image is 40,000 bytes.
constexpr qint64 imageBytes = 40000;

// Each pixel takes 4 bytes, so size follows width: 50 × 100 is 20,000 bytes and 200 × 100 is
// 80,000.
QImage imageOf(int width = 100, int height = 100)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Width is the part that tells two keys of a page apart here. It need not match the image stored
// under the key.
PageImageKey keyOf(const QString &page, int width = 100)
{
    return {page, 1, QSize(width, 100), {}};
}

} // namespace

TEST(PageImageCache, EvictsTheLeastRecentlyUsedAndTellsWhom)
{
    PageImageCache cache(3 * imageBytes);
    QStringList evicted;
    cache.setEvictionCallback([&](const PageImageKey &key, const QImage &) { evicted << key.page; });
    for (const QString &page : {u"a"_qs, u"b"_qs, u"c"_qs})
        cache.insert(keyOf(page), imageOf());
    // Finding "a" makes it the most recently used, so the order from oldest is b, c, a, and "d"
    // pushes out "b".
    ASSERT_TRUE(cache.find(keyOf(u"a"_qs)));
    cache.insert(keyOf(u"d"_qs), imageOf());
    EXPECT_EQ(evicted, QStringList{u"b"_qs});
    EXPECT_FALSE(cache.find(keyOf(u"b"_qs)));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(cache.totalBytes(), 3 * imageBytes);

    // Lowering the budget evicts at once. Room for one image remains, so "c" and then "a" go and
    // "d" stays.
    cache.setBudget(imageBytes);
    EXPECT_EQ(evicted, (QStringList{u"b"_qs, u"c"_qs, u"a"_qs}));
    EXPECT_EQ(cache.totalBytes(), imageBytes);
}

TEST(PageImageCache, KeepsNothingLargerThanItsBudgetAndReplacesByKey)
{
    PageImageCache cache(imageBytes);
    // 80,000 bytes exceed the budget of 40,000, so the image is refused outright.
    EXPECT_FALSE(cache.insert(keyOf(u"big"_qs), imageOf(200, 100)));
    EXPECT_EQ(cache.totalBytes(), 0);
    EXPECT_TRUE(cache.insert(keyOf(u"a"_qs), imageOf(50, 100)));
    // The old 20,000 bytes have to be given back first: the new image fills the budget exactly,
    // and counting both would make 60,000.
    EXPECT_TRUE(cache.insert(keyOf(u"a"_qs), imageOf(100, 100)));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.totalBytes(), imageBytes);
}

TEST(PageImageCache, RemovesEveryImageOfAPage)
{
    PageImageCache cache(10 * imageBytes);
    cache.insert(keyOf(u"a"_qs, 100), imageOf());
    // The second image has the same page but another width, so removing by page must find both
    // keys.
    cache.insert(keyOf(u"a"_qs, 50), imageOf(50));
    cache.insert(keyOf(u"b"_qs), imageOf());
    cache.removePage(u"a"_qs);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.totalBytes(), imageBytes);
    EXPECT_TRUE(cache.find(keyOf(u"b"_qs)));
}

TEST(PageImageCache, NeverPassesItsBudgetUnderConcurrentUse)
{
    const qint64 budget = 20 * imageBytes;
    PageImageCache cache(budget);
    std::atomic<qint64> largest{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            // Seeded with the thread number, so each thread draws the same sequence on every run;
            // only the interleaving changes.
            QRandomGenerator random(thread);
            for (int step = 0; step < 2000; ++step) {
                const QString page = QString::number(random.bounded(60));
                if (random.bounded(3) == 0)
                    cache.find(keyOf(page));
                else
                    cache.insert(keyOf(page, 20 + random.bounded(200)), imageOf(20 + random.bounded(200)));
                qint64 total = cache.totalBytes();
                // Raises the shared maximum without a lock. When another thread got in first, the
                // exchange puts its value into `seen`, and the loop goes on only while this total
                // is still larger.
                for (qint64 seen = largest; total > seen && !largest.compare_exchange_weak(seen, total);)
                    ;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_LE(largest.load(), budget);
    // Without this lower bound a cache that kept almost nothing would pass as well.
    EXPECT_GT(largest.load(), budget / 2);
}

TEST(PageImageCache, TheBudgetIsAPreferenceInMegabytes)
{
    QTemporaryDir folder;
    // The preferences live in a temporary folder and start empty, so the first check sees the
    // default.
    UserDefaults defaults(folder.filePath(u"prefs.ini"_qs));
    EXPECT_EQ(PageImageCache::budgetSetting(defaults), qint64(256) << 20);
    defaults.setObject(PageImageCache::budgetKey, 64);
    EXPECT_EQ(PageImageCache::budgetSetting(defaults), qint64(64) << 20);
    defaults.setObject(PageImageCache::budgetKey, 0);
    // A setting of 0 is raised to one megabyte.
    EXPECT_EQ(PageImageCache::budgetSetting(defaults), qint64(1) << 20);
}

TEST(PageImageCache, OffScreenImagesGoFirstAndNeverPushOutVisibleOnes)
{
    PageImageCache cache(3 * imageBytes);
    const auto offscreen = PageImageCache::Admission::offscreen;
    cache.insert(keyOf(u"visible1"_qs), imageOf());
    EXPECT_TRUE(cache.insert(keyOf(u"ahead"_qs), imageOf(), offscreen));
    cache.insert(keyOf(u"visible2"_qs), imageOf());
    // Full: a new visible image evicts the off-screen one, though it is not the oldest.
    cache.insert(keyOf(u"visible3"_qs), imageOf());
    EXPECT_FALSE(cache.find(keyOf(u"ahead"_qs)));
    EXPECT_TRUE(cache.find(keyOf(u"visible1"_qs)));
    // An off-screen image finds no room among visible ones.
    EXPECT_FALSE(cache.insert(keyOf(u"behind"_qs), imageOf(), offscreen));
    EXPECT_EQ(cache.count(), 3);
    // Kinds of image are told apart by their keys.
    PageImageKey object = keyOf(u"visible1"_qs);
    // Same page and size as an image that is present, so only the kind and object number can make
    // the search fail.
    object.kind = PageImageKind::object;
    object.object = 1;
    EXPECT_FALSE(cache.find(object));
}

TEST(PageImageCache, ThumbnailsKeepToTheirShareOfTheBudget)
{
    // The thumbnails' share is the budget divided by the divisor, which leaves room for exactly
    // two standard thumbnails.
    PageImageCache cache(PageImageCache::thumbnailShareDivisor * 2 * imageBytes);
    const auto thumbnailOf = [](const QString &page, int width = 100) {
        PageImageKey key = keyOf(page, width);
        key.kind = PageImageKind::thumbnail;
        return key;
    };
    QStringList evicted;
    cache.setEvictionCallback([&](const PageImageKey &key, const QImage &) { evicted << key.page; });
    cache.insert(keyOf(u"page"_qs), imageOf());
    for (const QString &page : {u"a"_qs, u"b"_qs})
        cache.insert(thumbnailOf(page), imageOf());
    ASSERT_TRUE(cache.find(thumbnailOf(u"a"_qs)));
    // A third thumbnail passes the share: the least recently used thumbnail goes, not the older page image.
    cache.insert(thumbnailOf(u"c"_qs), imageOf());
    EXPECT_EQ(evicted, QStringList{u"b"_qs});
    EXPECT_TRUE(cache.find(keyOf(u"page"_qs)));
    EXPECT_EQ(cache.totalBytes(), 3 * imageBytes);
    // One thumbnail larger than the whole share is still kept, alone among thumbnails.
    EXPECT_TRUE(cache.insert(thumbnailOf(u"large"_qs, 300), imageOf(300, 100)));
    EXPECT_TRUE(cache.find(thumbnailOf(u"large"_qs, 300)));
    // The large one takes 120,000 bytes against a share of 80,000, so both others go, "a" first
    // because it was used before "c" came in. The page image plus three images' worth of thumbnail
    // makes the four below.
    EXPECT_EQ(evicted, (QStringList{u"b"_qs, u"a"_qs, u"c"_qs}));
    EXPECT_EQ(cache.totalBytes(), 4 * imageBytes);
}
