#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <openssl/ssl.h>

#include <memory>
#include <optional>

namespace qbpdf {

// Fetches revocation data over http or https only (no other scheme is followed), each answer
// at most `maxBytes` long and every request ended by the shared deadline. An https peer must
// present a certificate that chains to the system's trusted authorities and names the host
// asked. Blocks the calling thread: validation runs off the GUI thread.
class RevocationFetcher
{
public:
    RevocationFetcher(qint64 maxBytes, int requestSeconds, QDeadlineTimer deadline);

    static bool isFetchable(const QString &url)
    {
        return url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            || url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    }
    // GET: a revocation list. None when the scheme is refused, the deadline passed or the
    // request failed (`error` says which).
    std::optional<QByteArray> get(const QString &url, QString *error) const;
    // POST of a DER OCSP request.
    std::optional<QByteArray> postOcsp(const QString &url, const QByteArray &request, QString *error) const;

private:
    // What the connection callback needs to lay TLS over a connection to `host`.
    struct TlsPeer
    {
        SSL_CTX *context = nullptr;
        QByteArray host;
    };
    struct Address
    {
        TlsPeer peer;
        QByteArray port;
        QByteArray path;
        bool secure = false;
    };
    struct ContextDeleter
    {
        void operator()(SSL_CTX *context) const { SSL_CTX_free(context); }
    };
    static BIO *overTls(BIO *connection, void *peer, int connecting, int secure);
    // False, with `error` set, when `url` may not be fetched now; otherwise `address` gets its parts.
    bool mayFetch(const QString &url, Address *address, QString *error) const;
    int secondsLeft() const;
    qint64 m_maxBytes;
    int m_requestSeconds;
    QDeadlineTimer m_deadline;
    std::unique_ptr<SSL_CTX, ContextDeleter> m_tls;
};

}
