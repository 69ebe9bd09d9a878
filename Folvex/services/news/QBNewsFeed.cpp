/*
 * Fetches a list of news items over https, picks one and hands its page on by signal.
 * checkForNews() requests the metadata, processNewsMetadata() chooses an item and counts its
 * showing, and showNewsItem() requests that item's page. Both requests go through fetch(), which
 * applies the timeout and size cap and calls its completion only for replies without a network
 * error. The counts live in the user defaults, keyed by the item's uuid, so they last from one run
 * to the next.
 */
#include "services/news/QBNewsFeed.h"

#include "platform/ApplicationInfo.h"
#include "platform/PropertyList.h"
#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

#include <QNetworkReply>
#include <QUrlQuery>

namespace {

const QString newsDisplayedKey = u"News Displayed"_s;
constexpr int requestTimeoutMilliseconds = 30'000;

bool isEligible(const QVariantMap &item, const QDateTime &now)
{
    // The uuid is the key under which showings are counted, so an item without one could not be
    // limited.
    if (!item.contains(u"uuid"_s))
        return false;
    // An item without "expires" never runs out, while one whose date cannot be read counts as
    // expired. The moment of expiry itself is already too late, as the comparison is strict.
    const QDateTime expires = item.value(u"expires"_s).toDateTime();
    return !item.contains(u"expires"_s) || (expires.isValid() && now < expires);
}

} // namespace

QBNewsFeed::QBNewsFeed(QBPreferencesManager &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
}

QUrl QBNewsFeed::newsMetadataURL(const QUrl &server, const QString &language, const QString &osVersion,
                                 const QString &appVersion, Qt::KeyboardModifiers modifiers)
{
    QUrl url = server;
    // The endpoint is appended to the server's own path: "/folder" becomes
    // "/folder/cgi-bin/redirect.pl".
    url.setPath(server.path() + u"/cgi-bin/redirect.pl"_s);
    QUrlQuery query;
    query.addQueryItem(u"product"_s, QBAppDelegateAppName);
    query.addQueryItem(u"cmd"_s, u"news"_s);
    query.addQueryItem(u"lang"_s, language);
    query.addQueryItem(u"osVersion"_s, osVersion);
    query.addQueryItem(u"appVersion"_s, appVersion);
    // Control counts only together with Alt; held alone it adds nothing.
    if (modifiers & Qt::AltModifier) {
        query.addQueryItem(u"test"_s, u"1"_s);
        if (modifiers & Qt::ControlModifier)
            query.addQueryItem(u"mas"_s, u"1"_s);
    }
    url.setQuery(query);
    return url;
}

std::optional<QVariantMap> QBNewsFeed::processNewsMetadata(const QByteArray &metadata, UserDefaults &defaults,
                                                           const QDateTime &now)
{
    const std::optional<QVariant> list = PropertyList::read(metadata);
    if (!list || list->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    for (const QVariant &element : list->toList()) {
        const QVariantMap item = element.toMap();
        if (!isEligible(item, now))
            continue;
        const QString uuid = item.value(u"uuid"_s).toString();
        QVariantMap displayed = defaults.dictionaryForKey(newsDisplayedKey);
        QVariantMap entry = displayed.value(uuid).toMap();
        // A uuid not seen before gives an empty entry and so a count of 0. With a displayCount of
        // 2, the item passes at counts 0 and 1 and is skipped at 2. A missing displayCount reads
        // as 0, so such an item is never shown.
        const qint64 displayedCount = entry.value(u"displayedCount"_s).toLongLong();
        if (displayedCount >= item.value(u"displayCount"_s).toLongLong())
            continue;
        entry.insert(u"displayedCount"_s, displayedCount + 1);
        displayed.insert(uuid, entry);
        // The count is stored before the page is requested, so a page that then fails to arrive
        // has still used up one showing.
        defaults.setObject(newsDisplayedKey, displayed);
        defaults.synchronize();
        return item;
    }
    return std::nullopt;
}

void QBNewsFeed::checkForNews(Qt::KeyboardModifiers modifiers)
{
    const QUrl server = m_preferences.makerServer();
    if (!m_preferences.newsFeedEnabled() || server.scheme() != u"https")
        return;
    const QUrl url = newsMetadataURL(server, ApplicationInfo::isoLanguageCode(), ApplicationInfo::OSVersionString(),
                                     ApplicationInfo::appVersion(), modifiers);
    UserDefaults &defaults = m_preferences.userDefaults();
    // The cache is bypassed for the metadata, so a changed list is seen at once; the page request
    // below leaves caching at its default.
    fetch(url, maximumMetadataBytes, true, u"Unable to obtain news metadata: %1"_s,
          [this, &defaults](int status, const QByteArray &body) {
              if (status != 200)
                  return;
              if (const std::optional<QVariantMap> item = processNewsMetadata(body, defaults, QDateTime::currentDateTimeUtc()))
                  showNewsItem(*item);
          });
}

void QBNewsFeed::showNewsItem(const QVariantMap &item)
{
    // The address comes from the downloaded metadata, so its scheme is checked again here, apart
    // from the server's.
    const QUrl url(item.value(u"url"_s).toString());
    if (url.scheme() != u"https") {
        QBLogging::write(u"Unable to show news item: %1 is not an https address"_s.arg(url.toString()));
        return;
    }
    fetch(url, maximumPageBytes, false, u"Unable to show news item: %1"_s,
          [this, item](int status, const QByteArray &body) {
              if (status == 200)
                  Q_EMIT newsItemReady(item, QString::fromUtf8(body));
          });
}

void QBNewsFeed::fetch(const QUrl &url, qint64 maximumBytes, bool ignoreCache, const QString &failureFormat, Completion done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMilliseconds);
    if (ignoreCache)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network.get(request);
    // The total is -1 while the length is unknown, so the bytes received are checked as well. A
    // declared length over the cap ends the transfer early.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maximumBytes](qint64 received, qint64 total) {
        if (received > maximumBytes || total > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, failureFormat, done = std::move(done)] {
        reply->deleteLater();
        // An abort from the size cap or the timeout also ends in finished, with an error set, so a
        // cut-off body is logged and never reaches `done`.
        if (reply->error() != QNetworkReply::NoError) {
            QBLogging::write(failureFormat.arg(reply->errorString()));
            return;
        }
        done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    });
}

#include "moc_QBNewsFeed.cpp"
