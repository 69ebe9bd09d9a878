/*
 * Checks that a cache bounded by total cost drops the least recently used entries first and keeps
 * its sum right. Evictions are observed through the callback; removing, clearing and replacing
 * have to leave it silent. The values are shared pointers, which lets a test see whether the cache
 * has let go of them. One test changes the cache from within the callback, and the last one has
 * four threads insert at once.
 */
#include "support/CostLimitedCache.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using PageCache = qbpdf::CostLimitedCache<QString, std::shared_ptr<int>>;

// Holds the evicted keys in the order they went. The callback captures this, so a recorder must
// not be moved or destroyed while the cache can still evict.
struct Recorder
{
    QStringList keys;
    void attach(PageCache &cache)
    {
        cache.setEvictionCallback([this](PageCache &, const QString &key, const std::shared_ptr<int> &) { keys << key; });
    }
};

} // namespace

TEST(CostLimitedCache, EvictsLeastRecentlyUsedUntilWithinLimit)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<QString, quint64>> inserts;
        QStringList touched; // looked up after the inserts but before the last one
        QStringList evicted;
        quint64 totalCost;
    };
    // The limit is 100, and a sum of exactly 100 stays. In the second case c brings 120 and pushes
    // out a, leaving 80; d then brings 170, and b and c have to go to reach 90. When a is replaced
    // it counts 70 in place of 40, so the sum is 110 and b goes.
    const std::vector<Case> cases = {
        {"fits", {{u"a"_s, 40}, {u"b"_s, 60}}, {}, {}, 100},
        {"oldest first", {{u"a"_s, 40}, {u"b"_s, 40}, {u"c"_s, 40}, {u"d"_s, 90}}, {}, {u"a"_s, u"b"_s, u"c"_s}, 90},
        {"lookup refreshes", {{u"a"_s, 40}, {u"b"_s, 40}, {u"c"_s, 30}}, {u"a"_s}, {u"b"_s}, 70},
        {"oversized entry evicts itself last", {{u"a"_s, 10}, {u"big"_s, 150}}, {}, {u"a"_s, u"big"_s}, 0},
        {"replacing a key changes its cost", {{u"a"_s, 40}, {u"b"_s, 40}, {u"a"_s, 70}}, {}, {u"b"_s}, 70},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PageCache cache(u"test"_s, 100);
        Recorder recorder;
        recorder.attach(cache);
        for (size_t i = 0; i < c.inserts.size(); ++i) {
            // The lookups come just before the last insert, so the order they leave decides which
            // entry that insert pushes out.
            if (i + 1 == c.inserts.size()) {
                for (const QString &key : c.touched)
                    EXPECT_TRUE(cache.object(key).has_value());
            }
            cache.insert(c.inserts[i].first, std::make_shared<int>(int(i)), c.inserts[i].second);
        }
        EXPECT_EQ(recorder.keys, c.evicted);
        EXPECT_EQ(cache.totalCost(), c.totalCost);
        for (const QString &key : c.evicted)
            EXPECT_FALSE(cache.contains(key));
    }
}

TEST(CostLimitedCache, LoweringTheLimitEvictsAndZeroMeansUnlimited)
{
    PageCache cache(u"QBPDFDocument preparedForSelectionCache"_s);
    EXPECT_EQ(cache.name(), u"QBPDFDocument preparedForSelectionCache"_s);
    Recorder recorder;
    recorder.attach(cache);
    // No limit was given, so nothing goes, and the sum of 5,000,000,000 is more than 32 bits can
    // hold.
    for (int i = 0; i < 5; ++i)
        cache.insert(QString::number(i), std::make_shared<int>(i), 1'000'000'000);
    EXPECT_TRUE(recorder.keys.isEmpty());
    EXPECT_EQ(cache.totalCost(), 5'000'000'000u);

    // The new limit takes effect at once, without another insert: three entries go, and the two
    // left add up to exactly the limit.
    cache.setTotalCostLimit(2'000'000'000);
    EXPECT_EQ(recorder.keys, (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(cache.count(), 2);
}

TEST(CostLimitedCache, RemoveClearAndReplaceAreNotEvictions)
{
    PageCache cache(u"test"_s, 100);
    Recorder recorder;
    recorder.attach(cache);
    auto page = std::make_shared<int>(7);
    cache.insert(u"a"_s, page, 10);
    // The same key again replaces the cost 10 with 20 instead of adding to it, so once a is
    // removed only the 10 of b is left.
    cache.insert(u"a"_s, page, 20);
    cache.insert(u"b"_s, page, 10);
    cache.remove(u"a"_s);
    cache.remove(u"missing"_s);
    EXPECT_EQ(cache.totalCost(), 10u);
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalCost(), 0u);
    EXPECT_FALSE(cache.object(u"b"_s).has_value());
    EXPECT_TRUE(recorder.keys.isEmpty());
    EXPECT_EQ(page.use_count(), 1); // the cache released its shares
}

TEST(CostLimitedCache, CallbackMayUseTheCache)
{
    PageCache cache(u"test"_s, 100);
    quint64 limitSeen = 0;
    // The callback calls back into the cache, so the cache must not hold a non-recursive lock
    // while running it.
    cache.setEvictionCallback([&limitSeen](PageCache &evicting, const QString &, const std::shared_ptr<int> &) {
        limitSeen = evicting.totalCostLimit();
        evicting.setTotalCostLimit(quint64(double(limitSeen) * 1.2));
    });
    cache.insert(u"big"_s, std::make_shared<int>(1), 150);
    // This also shows that the callback ran once: a second run would have read 120 and raised the
    // limit to 144.
    EXPECT_EQ(limitSeen, 100u);
    EXPECT_EQ(cache.totalCostLimit(), 120u);
}

TEST(CostLimitedCache, ConcurrentUseKeepsTheBooksStraight)
{
    PageCache cache(u"test"_s, 1000);
    // Atomic because the callback may run in whichever thread's insert causes an eviction.
    std::atomic<quint64> evictedCost = 0;
    // The cost, 1 to 50, follows from the key alone, so the callback can work out what an evicted
    // entry had cost.
    auto costOf = [](int number) { return quint64(number % 50 + 1); };
    cache.setEvictionCallback([&](PageCache &, const QString &key, const std::shared_ptr<int> &) {
        evictedCost += costOf(key.toInt());
    });
    std::atomic<quint64> insertedCost = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Steps of 10000 keep the 2000 keys of each thread apart; a replaced entry would
                // be neither evicted nor held and would spoil the final sum.
                const int number = t * 10000 + i;
                cache.insert(QString::number(number), std::make_shared<int>(i), costOf(number));
                insertedCost += costOf(number);
                // The key may be gone already, so the result does not matter; a hit reorders
                // entries while other threads insert.
                cache.object(QString::number(t * 10000 + i / 2));
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    // The sums can be compared only after the joins, when no insert is halfway between the cache
    // and the counters.
    EXPECT_LE(cache.totalCost(), 1000u);
    EXPECT_EQ(insertedCost.load(), evictedCost.load() + cache.totalCost());
}
