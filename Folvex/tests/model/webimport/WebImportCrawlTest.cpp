/*
 * Drives WebImportCrawl with a FakePageLoader, so no network is used and each test decides when a
 * page finishes. After start the crawl asks the loader for the first page; finishing a load hands
 * over a document whose links the crawl follows, which can start more loads, until loadedAll is
 * signalled. The tests compare the entries the crawl kept, in order, with the addresses the loader
 * was asked for. They cover depth, the number of loads at once, the page limit, failures, ignored
 * links and cancelling.
 */
#include "WebImportFixtures.h"

#include "core/LogCapture.h"
#include "model/webimport/WebImportCrawl.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Links outside this folder are not followed with the default options, so the pages of the fake
// sites all lie below it.
const QString root = u"http://site.test/docs/"_s;

QString at(const char *name)
{
    return root + QString::fromUtf8(name);
}

// Lists entries with and without a document, so a page that failed still appears here. The encoded
// form is the one the fake loader uses for its keys.
QStringList urlsOf(const WebImportCrawl &crawl)
{
    QStringList urls;
    for (const auto &entry : crawl.entries())
        urls.append(entry.url.toString(QUrl::FullyEncoded));
    return urls;
}

// The order of the members matters: the crawl holds on to the loader and the spy watches the
// crawl, so each is built after the one it needs and destroyed before it.
struct Crawl
{
    explicit Crawl(WebImportOptions options = {}) : crawl(loader, options), all(&crawl, &WebImportCrawl::loadedAll) {}
    FakePageLoader loader;
    WebImportCrawl crawl;
    QSignalSpy all;
};

TEST(WebImportCrawl, FollowsLinksByDepthInDiscoveryOrderWhateverOrderPagesFinish)
{
    for (const qint64 levels : {1, 2, 3}) {
        WebImportOptions options;
        options.levels = levels;
        Crawl run(options);
        // c.html is linked twice, once with a fragment, and must be loaded once. e.html is found
        // on the second level and so belongs to the third; f.html would need a fourth and never
        // appears.
        run.loader.site = {{at("a.html"), {1, {at("b.html"), at("c.html#part"), at("d.html")}}},
                           {at("b.html"), {1, {at("e.html"), at("c.html")}}},
                           {at("c.html"), {1, {}}},
                           {at("d.html"), {1, {}}},
                           {at("e.html"), {1, {at("f.html")}}}};
        run.crawl.start(QUrl(at("a.html")));
        // Finishing a.html is what makes its links known, so d.html can only be running after
        // this.
        run.loader.finishOne();
        // The last found finishes first: the list keeps the order the links were found in.
        run.loader.finishOne(at("d.html"));
        run.loader.finishAll();
        const QStringList expected = levels == 1   ? QStringList{at("a.html")}
                                     : levels == 2 ? QStringList{at("a.html"), at("b.html"), at("c.html"), at("d.html")}
                                                   : QStringList{at("a.html"), at("b.html"), at("c.html"), at("d.html"), at("e.html")};
        EXPECT_EQ(urlsOf(run.crawl), expected) << "levels " << levels;
        EXPECT_EQ(run.loader.started.size(), expected.size()) << "each address is loaded once";
        EXPECT_EQ(run.all.size(), 1);
    }
}

TEST(WebImportCrawl, RunsAtMostFourLoadsStartedInListOrder)
{
    WebImportOptions options;
    Crawl run(options);
    QStringList links;
    for (int index = 0; index < 10; ++index)
        links.append(at(qPrintable(u"p%1.html"_s.arg(index))));
    run.loader.site.insert(at("index.html"), {1, links});
    run.crawl.start(QUrl(at("index.html")));
    run.loader.finishOne();
    // The index page and four of its ten links: the other six wait until a load ends.
    EXPECT_EQ(run.loader.started.size(), 5);
    run.loader.finishAll();
    // Equality checks both sides: the limit is never passed, and it is actually reached.
    EXPECT_EQ(run.loader.mostAtOnce, WebImportCrawl::kMaximumLoads);
    EXPECT_EQ(run.loader.started, QStringList{at("index.html")} + links);
    EXPECT_EQ(run.all.size(), 1);
}

TEST(WebImportCrawl, PageLimitDropsThePageThatPassesItAndEverythingAfter)
{
    WebImportOptions options;
    // a.html uses 1 page and b.html 2, which fills the limit of 3 exactly and is allowed. c.html
    // would bring the total to 5, so it is dropped, and so is d.html after it.
    options.maximumPages = 3;
    Crawl run(options);
    QSignalSpy limit(&run.crawl, &WebImportCrawl::pageLimitReached);
    run.loader.site = {{at("a.html"), {1, {at("b.html"), at("c.html"), at("d.html")}}},
                       {at("b.html"), {2, {at("x.html")}}},
                       {at("c.html"), {2, {at("y.html")}}},
                       {at("d.html"), {1, {}}}};
    run.crawl.start(QUrl(at("a.html")));
    run.loader.finishAll();
    // Reported once, even though more than one page is dropped.
    EXPECT_EQ(limit.size(), 1);
    QStringList kept;
    for (const auto &entry : run.crawl.entries()) {
        if (entry.document)
            kept.append(entry.url.toString());
    }
    EXPECT_EQ(kept, (QStringList{at("a.html"), at("b.html")}));
    // The links of a dropped page are not followed: y.html was found only on c.html.
    EXPECT_FALSE(urlsOf(run.crawl).contains(at("y.html")));
    EXPECT_EQ(run.all.size(), 1);
}

TEST(WebImportCrawl, NoPageAllowedKeepsNothing)
{
    WebImportOptions options;
    options.maximumPages = 0;
    Crawl run(options);
    run.loader.site.insert(at("a.html"), {1, {at("b.html")}});
    run.crawl.start(QUrl(at("a.html")));
    run.loader.finishAll();
    // The first address stays in the list without a document, and its link to b.html is not even
    // added.
    ASSERT_EQ(run.crawl.entries().size(), 1);
    EXPECT_FALSE(run.crawl.entries().first().document);
    EXPECT_EQ(run.all.size(), 1);
}

TEST(WebImportCrawl, AFailedPageGivesNothingAndItsLinksAreNotFollowed)
{
    Crawl run;
    // b.html is set to fail, so its link to z.html must not appear. c.html is not in the site at
    // all, which the fake loader also treats as a failure.
    run.loader.site = {{at("a.html"), {1, {at("b.html"), at("c.html")}}}, {at("b.html"), {1, {at("z.html")}, true}}};
    run.crawl.start(QUrl(at("a.html")));
    run.loader.finishAll();
    EXPECT_EQ(urlsOf(run.crawl), (QStringList{at("a.html"), at("b.html"), at("c.html")}));
    EXPECT_FALSE(run.crawl.entries().at(1).document);
    EXPECT_EQ(run.all.size(), 1);
}

TEST(WebImportCrawl, IgnoredLinksAreLogged)
{
    Crawl run;
    run.loader.site.insert(at("a.html"), {1, {u"mailto:me@site.test"_s, u"http://site.test/up.html"_s, at("pic.png")}});
    // Set up before the crawl starts, since the lines are written while it goes through the links
    // of the page.
    LogCapture log;
    run.crawl.start(QUrl(at("a.html")));
    run.loader.finishAll();
    EXPECT_TRUE(log.lines().contains(u"IGNORING LINK: mailto:me@site.test"_s));
    EXPECT_TRUE(log.lines().contains(u"IGNORING LINK: http://site.test/up.html"_s));
    EXPECT_EQ(run.loader.started, QStringList{at("a.html")}) << "the excluded picture is skipped silently";
}

TEST(WebImportCrawl, CancelStopsTheLoadsAndReportsNothing)
{
    Crawl run;
    run.loader.site.insert(at("a.html"), {1, {at("b.html"), at("c.html")}});
    run.crawl.start(QUrl(at("a.html")));
    // Now b.html and c.html are running, so the cancel has loads to stop.
    run.loader.finishOne();
    run.crawl.cancel();
    EXPECT_TRUE(run.loader.stopped);
    // Nothing is left to finish, and loadedAll stays silent, so a cancelled crawl is not taken for
    // a completed one.
    EXPECT_FALSE(run.loader.finishOne());
    EXPECT_EQ(run.all.size(), 0);
}

TEST(WebImportCrawl, ProgressTextIsTheLastPathComponent)
{
    // The slash in the query must not count: cutting the whole address at its last slash would
    // give "2".
    EXPECT_EQ(WebImportCrawl::progressText(QUrl(u"http://site.test/docs/page.html?x=1/2"_s)), u"page.html"_s);
    // A path that ends in a slash has no last component, so the text is empty.
    EXPECT_EQ(WebImportCrawl::progressText(QUrl(u"http://site.test/docs/"_s)), QString());
}

} // namespace
