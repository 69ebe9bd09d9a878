/*
 * Signs requests with OAuth 1.0 and keeps the token response that later requests are signed with.
 * `signedParameters` collects the parameters, passes them through `baseString` and `signature`,
 * and returns a list ready for `authorizationHeader`. The token, its secret and the note store's
 * address are all read from one response map, which `setKeysForResponseDictionary` or `restore`
 * replaces as a whole. Until it holds a token, requests are signed with the consumer secret alone.
 */
#include "services/noteexport/OAuth1.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString randomNonce()
{
    // Base 36 yields only digits and lower-case letters, so percent-encoding leaves the nonce
    // unchanged.
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

// The scheme and host in lower case, the port only when it is not the scheme's own.
QByteArray baseUrl(const QUrl &url)
{
    QUrl base = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    const int defaultPort = base.scheme() == "https"_L1 ? 443 : 80;
    if (base.port() == defaultPort)
        base.setPort(-1);
    if (base.path().isEmpty())
        base.setPath(u"/"_s);
    return base.toEncoded();
}

} // namespace

OAuth1::OAuth1(QString consumerKey, QString consumerSecret)
    : m_consumerKey(std::move(consumerKey)), m_consumerSecret(std::move(consumerSecret)), m_nonce(randomNonce),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

QStringList OAuth1::tokenRequestKeys()
{
    return {u"oauth_consumer_key"_s, u"oauth_signature_method"_s, u"oauth_signature"_s, u"oauth_timestamp"_s,
            u"oauth_nonce"_s, u"oauth_version"_s, u"oauth_callback"_s, u"scope"_s};
}

QByteArray OAuth1::percentEncode(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

QByteArray OAuth1::baseString(const QByteArray &method, const QUrl &url, const Parameters &parameters)
{
    QList<std::pair<QByteArray, QByteArray>> encoded;
    const auto add = [&encoded](const QString &name, const QString &value) {
        encoded.append({percentEncode(name), percentEncode(value)});
    };
    // The query is decoded first because `add` encodes it again: a "%20" left as it was would
    // become "%2520" one step too early.
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        add(name, value);
    for (const auto &[name, value] : parameters)
        add(name, value);
    // The order is that of the encoded bytes, by name and then by value. The server sorts the same
    // way, so sorting before encoding could give another string and a refused signature.
    std::sort(encoded.begin(), encoded.end());
    QByteArray normalised;
    for (const auto &[name, value] : std::as_const(encoded)) {
        if (!normalised.isEmpty())
            normalised += '&';
        normalised += name + '=' + value;
    }
    // The joined parameters are encoded a second time as one unit: "a=b c" is "a=b%20c" in
    // `normalised` and "a%3Db%2520c" in the result. Only the two '&' written here stay bare.
    return method.toUpper() + '&' + baseUrl(url).toPercentEncoding() + '&' + normalised.toPercentEncoding();
}

QByteArray OAuth1::signature(const QByteArray &baseString, const QString &consumerSecret, const QString &tokenSecret)
{
    // The '&' stays even when the token secret is empty, as in the first token request.
    const QByteArray key = percentEncode(consumerSecret) + '&' + percentEncode(tokenSecret);
    return QMessageAuthenticationCode::hash(baseString, key, QCryptographicHash::Sha1).toBase64();
}

OAuth1::Parameters OAuth1::signedParameters(const QByteArray &method, const QUrl &url, const Parameters &extra) const
{
    Parameters parameters{{u"oauth_consumer_key"_s, m_consumerKey},
                          {u"oauth_signature_method"_s, u"HMAC-SHA1"_s},
                          {u"oauth_timestamp"_s, QString::number(m_clock())},
                          {u"oauth_nonce"_s, m_nonce()},
                          {u"oauth_version"_s, u"1.0"_s}};
    if (canAuthorize())
        parameters.append({u"oauth_token"_s, token()});
    parameters += extra;
    const QByteArray base = baseString(method, url, parameters);
    // The signature is added only after the base string is built, since it cannot cover itself.
    // Index 2 puts it right after the signature method, where `tokenRequestKeys` lists it.
    parameters.insert(2, {u"oauth_signature"_s, QString::fromLatin1(signature(base, m_consumerSecret, tokenSecret()))});
    return parameters;
}

QByteArray OAuth1::authorizationHeader(const Parameters &parameters)
{
    QByteArray header = "OAuth ";
    for (const auto &[name, value] : parameters) {
        // 6 is the length of "OAuth ", so a comma goes before every parameter but the first.
        if (header.size() > 6)
            header += ", ";
        header += percentEncode(name) + "=\"" + percentEncode(value) + '"';
    }
    return header;
}

QMap<QString, QString> OAuth1::parseResponse(const QByteArray &body)
{
    QMap<QString, QString> response;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // Skips pairs without '=' or with an empty name. The split is at the first '=', so "a=b=c"
        // gives "b=c" for "a"; of two equal names the later one wins.
        if (equals <= 0)
            continue;
        // '+' becomes a space before the percent-decoding; the other way round, an encoded plus
        // ("%2B") would turn into a space as well.
        const auto decode = [](QByteArray part) { return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' '))); };
        response.insert(decode(pair.left(equals)), decode(pair.mid(equals + 1)));
    }
    return response;
}

QByteArray OAuth1::persistenceResponseString() const
{
    // The values are encoded so that an '&' or '=' inside a token survives `parseResponse` in
    // `restore`. Other entries of the response are not stored.
    QByteArray stored = "oauth_token=" + percentEncode(token()) + "&oauth_token_secret=" + percentEncode(tokenSecret());
    const QString noteStore = noteStoreUrl();
    if (!noteStore.isEmpty())
        stored += '&' + kNoteStoreUrlKey.toLatin1() + '=' + percentEncode(noteStore);
    return stored;
}

bool OAuth1::restore(const QByteArray &stored)
{
    // Parsed into a local first, so a string without a token leaves the response already held
    // untouched.
    const auto response = parseResponse(stored);
    if (response.value(u"oauth_token"_s).isEmpty())
        return false;
    m_response = response;
    return true;
}
