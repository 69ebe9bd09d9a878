#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <utility>

// OAuth 1.0 request signing with HMAC-SHA1 (RFC 5849), and the token response the note service
// hands back: kept whole, stored in the secret store as one string and read back from it. The
// nonce and the clock are injected so that a signature can be reproduced. Any thread.
class OAuth1
{
public:
    static inline const QString kNoteStoreUrlKey = QStringLiteral("edam_noteStoreUrl");
    using Parameter = std::pair<QString, QString>;
    using Parameters = QList<Parameter>;

    OAuth1(QString consumerKey, QString consumerSecret);

    // The keys of a token request's parameters, in the order they are sent.
    static QStringList tokenRequestKeys();
    // RFC 5849 3.4.1: the method, the base URL and the sorted, encoded parameters (those of
    // the URL's query included).
    static QByteArray baseString(const QByteArray &method, const QUrl &url, const Parameters &parameters);
    // RFC 5849 3.4.2: base64 of HMAC-SHA1 over the base string, keyed by the two secrets.
    static QByteArray signature(const QByteArray &baseString, const QString &consumerSecret, const QString &tokenSecret);
    // RFC 3986 unreserved characters kept, everything else as %XX in upper case.
    static QByteArray percentEncode(const QString &text);

    void setNonceSource(std::function<QString()> nonce) { m_nonce = std::move(nonce); }
    void setClock(std::function<qint64()> secondsSinceEpoch) { m_clock = std::move(secondsSinceEpoch); }
    // The token and its secret from the response kept (empty before a token response).
    QString token() const { return responseValue(QStringLiteral("oauth_token")); }
    QString tokenSecret() const { return responseValue(QStringLiteral("oauth_token_secret")); }
    // The note store's address the service named with the token, else empty.
    QString noteStoreUrl() const { return responseValue(kNoteStoreUrlKey); }
    bool canAuthorize() const { return !token().isEmpty(); }

    // The request's oauth parameters, signed, in tokenRequestKeys' order (oauth_token after
    // them when a token is held); `extra` (callback, verifier, scope) takes part in the
    // signature and is listed as it comes.
    Parameters signedParameters(const QByteArray &method, const QUrl &url, const Parameters &extra = {}) const;
    // The "Authorization: OAuth …" header value of those parameters.
    static QByteArray authorizationHeader(const Parameters &parameters);

    // A token response ("a=b&c=d", form-encoded): kept whole, replacing the last one.
    void setKeysForResponseDictionary(const QMap<QString, QString> &response) { m_response = response; }
    static QMap<QString, QString> parseResponse(const QByteArray &body);
    QString responseValue(const QString &key) const { return m_response.value(key); }
    // The string kept in the secret store: the token and its secret, then the note store's
    // address as "&edam_noteStoreUrl=…" when the response named one.
    QByteArray persistenceResponseString() const;
    // Reads a stored string back; false (nothing kept) when it holds no token.
    bool restore(const QByteArray &stored);

private:
    QString m_consumerKey;
    QString m_consumerSecret;
    std::function<QString()> m_nonce;
    std::function<qint64()> m_clock;
    QMap<QString, QString> m_response;
};
