/*
 * Exercises registering, delivering to and removing observers, on a center local to each test so
 * that no test hears another's observers. Handlers write into captured locals, and the asserts
 * read those after the post. Nothing waits in between, so the tests rely on handlers having run by
 * the time post() returns.
 */
#include <QBPDFKit/support/NotificationCenter.h>

#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

TEST(NotificationCenter, DeliversByNameAndSenderFilter)
{
    qbpdf::NotificationCenter center;
    auto page = std::make_shared<int>(1);
    auto otherPage = std::make_shared<int>(2);
    QStringList received;
    auto record = [&received](const QString &label) {
        return [&received, label](const qbpdf::Notification &n) { received << label + u':' + n.name; };
    };
    // The three observers filter on name and sender, on name alone, and on nothing.
    center.addObserver(u"imprints"_s, page.get(), record(u"page"_s));
    center.addObserver(u"imprints"_s, nullptr, record(u"anySender"_s));
    center.addObserver(QString(), nullptr, record(u"anything"_s));

    center.post(u"imprints"_s, page);
    center.post(u"imprints"_s, otherPage);
    center.post(u"images"_s);

    // The first post passes all three filters, the second fails the pointer filter, and the third,
    // which has no sender and another name, reaches just the unfiltered observer: 3 + 2 + 1 = 6
    // entries, in registration order within each post.
    EXPECT_EQ(received, (QStringList{u"page:imprints"_s, u"anySender:imprints"_s, u"anything:imprints"_s,
                                     u"anySender:imprints"_s, u"anything:imprints"_s, u"anything:images"_s}));
}

TEST(NotificationCenter, CarriesSenderAndUserInfo)
{
    qbpdf::NotificationCenter center;
    auto document = std::make_shared<QString>(u"doc"_s);
    qbpdf::Notification seen;
    // The handler copies the notification out, so the asserts can still read it once the dispatch
    // is over.
    center.addObserver(u"document"_s, nullptr, [&seen](const qbpdf::Notification &n) { seen = n; });
    center.post(u"document"_s, document, {{u"old"_s, 1}, {u"new"_s, 2}});

    EXPECT_EQ(seen.sender, document);
    EXPECT_EQ(seen.userInfo.value(u"new"_s).toInt(), 2);
}

TEST(NotificationCenter, RemovedTokenStopsDeliveryAndUnknownTokensAreIgnored)
{
    qbpdf::NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver(u"children"_s, nullptr, [&calls](const qbpdf::Notification &) { ++calls; });
    center.post(u"children"_s);
    center.removeObserver(token);
    // Removing a token twice, or one that was not handed out, must do nothing.
    center.removeObserver(token);
    center.removeObserver(12345);
    center.post(u"children"_s);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersDuringDispatch)
{
    qbpdf::NotificationCenter center;
    std::vector<int> calls;
    // Captured by reference, because a token gets its value only after addObserver() has taken the
    // handler that uses it.
    qbpdf::NotificationCenter::Token first = 0, second = 0, third = 0;
    first = center.addObserver(u"pageString"_s, nullptr, [&](const qbpdf::Notification &) {
        calls.push_back(1);
        center.removeObserver(first);  // itself, while its handler runs
        center.removeObserver(second); // a later observer of the same dispatch
    });
    second = center.addObserver(u"pageString"_s, nullptr, [&](const qbpdf::Notification &) { calls.push_back(2); });
    third = center.addObserver(u"pageString"_s, nullptr, [&](const qbpdf::Notification &) {
        calls.push_back(3);
        center.addObserver(u"pageString"_s, nullptr, [&](const qbpdf::Notification &) { calls.push_back(4); });
    });

    center.post(u"pageString"_s);
    // Observer 2 is skipped although the dispatch had begun when it was removed, and observer 4
    // does not take part in the dispatch that added it.
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    calls.clear();
    center.removeObserver(third);
    center.post(u"pageString"_s);
    EXPECT_EQ(calls, (std::vector<int>{4}));
}

TEST(NotificationCenter, ConcurrentPostAndRemoveAreSafe)
{
    qbpdf::NotificationCenter center;
    std::atomic<int> calls = 0;
    std::vector<std::thread> threads;
    // 4 threads with 200 rounds each give the 800 below. It is a lower bound, since a post may
    // also reach observers that other threads have registered at that moment.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&center, &calls] {
            for (int i = 0; i < 200; ++i) {
                auto token = center.addObserver(u"outlineRoot"_s, nullptr, [&calls](const qbpdf::Notification &) { ++calls; });
                center.post(u"outlineRoot"_s);
                center.removeObserver(token);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_GE(calls.load(), 800); // every thread sees at least its own observer
    const int afterThreads = calls.load();
    // Each round removed its own token before the joins, so this post must find no observer and
    // leave the count as it was.
    center.post(u"outlineRoot"_s);
    EXPECT_EQ(calls.load(), afterThreads);
}
