/*
 * Checks how a news item is picked from property list data, how the address of that data is built,
 * and what a problem report contains and where it may be sent. The news fixture keeps its
 * preferences in a temporary folder and passes in a fixed time. Showings counted by one call
 * therefore carry over to the next within a test, while expiry does not depend on the real clock.
 */
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "services/news/QBNewsFeed.h"
#include "services/problemreport/QBProblemReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray newsList(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>" + items + "</array></plist>";
}

QByteArray newsItem(const char *uuid, int displayCount, const char *expires = nullptr)
{
    QByteArray item = "<dict><key>uuid</key><string>" + QByteArray(uuid) + "</string><key>displayCount</key><integer>"
        + QByteArray::number(displayCount) + "</integer><key>url</key><string>https://news.invalid/" + uuid + "</string>";
    // An item without a date gets no expires key at all, and the feed still shows such items while
    // they have showings left.
    if (expires)
        item += "<key>expires</key><date>" + QByteArray(expires) + "</date>";
    return item + "</dict>";
}

class QBNewsFeedTest : public ::testing::Test
{
protected:
    // Runs one check and gives the uuid of the item picked. A check that picks an item also uses
    // up one of its showings, so the number and order of calls matter.
    std::optional<QString> chosen(const QByteArray &metadata)
    {
        const std::optional<QVariantMap> item = QBNewsFeed::processNewsMetadata(metadata, defaults, now);
        return item ? std::optional<QString>(item->value(u"uuid"_s).toString()) : std::nullopt;
    }

    // Has to stand before the preferences, since members are initialised in the order they are
    // declared and the file path comes from this folder.
    QTemporaryDir config;
    UserDefaults defaults{config.filePath(u"prefs.conf"_s)};
    QDateTime now{QDate(2030, 6, 1), QTime(12, 0), Qt::UTC};
};

TEST_F(QBNewsFeedTest, TheFirstItemWithShowingsLeftIsChosenOncePerCheck)
{
    // A may be shown twice and B once, so four checks give A, A, B and then nothing.
    const QByteArray metadata = newsList(newsItem("A", 2) + newsItem("B", 1));
    EXPECT_EQ(chosen(metadata), u"A"_s);
    EXPECT_EQ(chosen(metadata), u"A"_s);
    EXPECT_EQ(chosen(metadata), u"B"_s);
    EXPECT_EQ(chosen(metadata), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey(u"News Displayed"_s).value(u"A"_s).toMap().value(u"displayedCount"_s).toInt(), 2);
}

TEST_F(QBNewsFeedTest, ExpiredUnnamedAndMalformedItemsAreNeverShown)
{
    // Both dates are judged against the fixture's time in 2030. The first item is passed over
    // despite its five showings.
    EXPECT_EQ(chosen(newsList(newsItem("old", 5, "2020-01-01T00:00:00Z") + newsItem("new", 1, "2031-01-01T00:00:00Z"))), u"new"_s);
    EXPECT_EQ(chosen(newsList("<dict><key>displayCount</key><integer>3</integer></dict>")), std::nullopt);
    EXPECT_EQ(chosen(newsList(newsItem("never", 0))), std::nullopt);
    EXPECT_EQ(chosen("not a property list"), std::nullopt);
    // This is a readable property list, but its top level is a dictionary instead of an array of
    // items.
    EXPECT_EQ(chosen("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"), std::nullopt);
}

TEST(PropertyListTest, DeepNestingIsRefused)
{
    // The arrays are properly closed, so only their depth of 100 can be the reason for the
    // refusal.
    QByteArray deep = "<plist version=\"1.0\">";
    for (int level = 0; level < 100; ++level)
        deep += "<array>";
    for (int level = 0; level < 100; ++level)
        deep += "</array>";
    EXPECT_EQ(PropertyList::read(deep + "</plist>"), std::nullopt);
}

TEST(QBNewsFeedURLTest, QueryNamesProductVersionsAndTestItems)
{
    const QUrl url = QBNewsFeed::newsMetadataURL(QUrl(u"https://news.invalid"_s), u"en"_s, u"6.1.0"_s, u"0.1"_s,
                                                 Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(url.path(), u"/cgi-bin/redirect.pl"_s);
    EXPECT_EQ(url.query(), u"product=Folvex&cmd=news&lang=en&osVersion=6.1.0&appVersion=0.1&test=1&mas=1"_s);
    // With Control alone the mas item is missing, so it depends on Alt.
    EXPECT_FALSE(QUrlQuery(QBNewsFeed::newsMetadataURL(QUrl(u"https://news.invalid"_s), u"en"_s, u"6"_s, u"0.1"_s, Qt::ControlModifier)).hasQueryItem(u"mas"_s));
}

TEST(QBProblemReportTest, TheBodyHoldsOnlyWhatTheUserGave)
{
    const QJsonObject empty = QJsonDocument::fromJson(QBProblemReport::body({})).object();
    EXPECT_EQ(empty.keys(), QStringList({u"app"_s, u"appVersion"_s}));
    EXPECT_EQ(empty.value(u"app"_s).toString(), u"Folvex"_s);

    // The second value is an empty string, and its key is left out instead of being sent empty.
    // QJsonObject returns its keys sorted, which fixes the order of this list.
    const QJsonObject full = QJsonDocument::fromJson(QBProblemReport::body({u"Ada"_s, u""_s, u"It froze"_s})).object();
    EXPECT_EQ(full.keys(), QStringList({u"app"_s, u"appVersion"_s, u"name"_s, u"userDetails"_s}));
    EXPECT_EQ(full.value(u"userDetails"_s).toString(), u"It froze"_s);
}

TEST(QBProblemReportTest, ReportsGoOnlyToHttpsAddresses)
{
    EXPECT_TRUE(QBProblemReport::isAllowedAddress(QUrl(u"https://reports.invalid/cgi-bin/problem_report.pl"_s)));
    EXPECT_FALSE(QBProblemReport::isAllowedAddress(QUrl(u"http://reports.invalid/"_s)));
    EXPECT_FALSE(QBProblemReport::isAllowedAddress(QUrl()));
}

} // namespace
