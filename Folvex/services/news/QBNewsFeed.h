#pragma once

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class QBPreferencesManager;
class UserDefaults;

// The maker's news: a list of items fetched from the news server that the user set, of which
// at most one is shown per start, each no more often than the item allows. Opt-in: nothing is
// requested while the feed is off or the server is not an https address. Responses are
// size-capped; the item's page is handed on as text for inert display. Main thread.
class QBNewsFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maximumMetadataBytes = 256 * 1024;
    static constexpr qint64 maximumPageBytes = 512 * 1024;

    explicit QBNewsFeed(QBPreferencesManager &preferences, QObject *parent = nullptr);

    // The news request: the server's redirect endpoint with product, language, system and
    // application versions; Alt held asks for test items ("&test=1"), Alt and Control held also
    // for "&mas=1".
    static QUrl newsMetadataURL(const QUrl &server, const QString &language, const QString &osVersion,
                                const QString &appVersion, Qt::KeyboardModifiers modifiers);
    // The first item of the metadata (a property list) that has not expired and has showings
    // left; its showing is counted in "News Displayed" at once. nullopt when none.
    static std::optional<QVariantMap> processNewsMetadata(const QByteArray &metadata, UserDefaults &defaults,
                                                          const QDateTime &now);

    // Requests the metadata when the feed is on, and fetches the chosen item's page.
    void checkForNews(Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    // A news item whose page arrived with status 200.
    void newsItemReady(const QVariantMap &item, const QString &html);

private:
    using Completion = std::function<void(int status, const QByteArray &body)>;
    void showNewsItem(const QVariantMap &item);
    void fetch(const QUrl &url, qint64 maximumBytes, bool ignoreCache, const QString &failureFormat, Completion done);

    QBPreferencesManager &m_preferences;
    QNetworkAccessManager m_network;
};
