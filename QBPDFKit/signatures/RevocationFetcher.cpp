/*
 * Downloads over HTTP with OpenSSL's client, in two forms that share one path: mayFetch refuses
 * the address or splits it, OpenSSL connects and calls overTls back, and readAll copies out the
 * answer under the size limit. One TLS context, made in the constructor, serves the https
 * requests; when it could not be set up, those fail while plain http still works. The deadline is
 * fixed at construction, so consecutive requests draw on the same remaining time. Failure texts
 * come partly from OpenSSL's error queue, which is why the setup steps leave that queue empty.
 */
#include "signatures/RevocationFetcher.h"

#include "signatures/OpenSSLHandles.h"

#include <openssl/http.h>

namespace qbpdf {

namespace {

// The whole answer, or none (with `error` set) when it is longer than `maxBytes`.
std::optional<QByteArray> readAll(BIO *bio, qint64 maxBytes, QString *error)
{
    QByteArray bytes;
    char buffer[8192];
    int read = 0;
    while ((read = BIO_read(bio, buffer, sizeof buffer)) > 0) {
        // Tested before the append, so `bytes` never grows past the limit. With a limit of 10000,
        // a first read of 8192 and a second of 1808 pass; one byte more gives none.
        if (bytes.size() + read > maxBytes) {
            *error = QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes);
            return std::nullopt;
        }
        bytes.append(buffer, read);
    }
    return bytes;
}

// The cause (the queue's first entry, such as a refused certificate) and the step that failed
// (its last, such as "error sending").
QString transferErrorText()
{
    char cause[256] = {};
    // Peeked rather than taken, so the entry is still queued when openSSLErrorText runs. With a
    // single entry both texts can be equal, and then it is given once.
    if (const unsigned long code = ERR_peek_error())
        ERR_error_string_n(code, cause, sizeof cause);
    const QString failedStep = openSSLErrorText();
    const QString causeText = QString::fromUtf8(cause);
    return causeText.isEmpty() || causeText == failedStep ? failedStep : causeText + QStringLiteral("; ") + failedStep;
}

// An https peer is reached directly: a proxy would need a tunnel first.
const char *proxyFor(bool secure)
{
    // Null lets OpenSSL pick a proxy from the environment; an empty string rules one out.
    return secure ? "" : nullptr;
}

}

RevocationFetcher::RevocationFetcher(qint64 maxBytes, int requestSeconds, QDeadlineTimer deadline)
    : m_maxBytes(maxBytes), m_requestSeconds(requestSeconds), m_deadline(deadline), m_tls(SSL_CTX_new(TLS_client_method()))
{
    if (!m_tls)
        return;
    SSL_CTX_set_verify(m_tls.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_min_proto_version(m_tls.get(), TLS1_2_VERSION);
    // Without the system's authorities no peer could be verified, so the context is dropped and
    // overTls then refuses https.
    if (SSL_CTX_set_default_verify_paths(m_tls.get()) != 1)
        m_tls.reset();
    ERR_clear_error();
}

// Lays TLS over a fresh connection to an https address; the peer's certificate must verify
// and name the host (or address) that was asked for.
BIO *RevocationFetcher::overTls(BIO *connection, void *peer, int connecting, int secure)
{
    // OpenSSL calls this again when it closes the connection, and then there is nothing to lay.
    if (!connecting || !secure)
        return connection;
    const auto *target = static_cast<const TlsPeer *>(peer);
    if (!target->context)
        return nullptr;
    BIO *tls = BIO_new_ssl(target->context, 1);
    SSL *session = nullptr;
    if (!tls || BIO_get_ssl(tls, &session) != 1 || SSL_set1_host(session, target->host.constData()) != 1) {
        BIO_free(tls);
        return nullptr;
    }
    // Server names go with the greeting; addresses may not.
    ASN1_OCTET_STRING *address = a2i_IPADDRESS(target->host.constData());
    if (!address)
        SSL_set_tlsext_host_name(session, target->host.constData());
    ASN1_OCTET_STRING_free(address);
    // Anything still queued here could otherwise show up as the cause in transferErrorText.
    ERR_clear_error();
    return BIO_push(tls, connection);
}

int RevocationFetcher::secondsLeft() const
{
    const qint64 left = m_deadline.remainingTime();
    // A negative remainder means a deadline that never expires. Otherwise milliseconds round up:
    // 1500 left gives 2 seconds. The result is never 0, which OpenSSL would take as no time limit.
    const int seconds = left < 0 ? m_requestSeconds : int((left + 999) / 1000);
    return std::max(1, std::min(m_requestSeconds, seconds));
}

bool RevocationFetcher::mayFetch(const QString &url, Address *address, QString *error) const
{
    if (!isFetchable(url)) {
        *error = QStringLiteral("only http and https addresses are fetched");
        return false;
    }
    if (m_deadline.hasExpired()) {
        *error = QStringLiteral("no time left");
        return false;
    }
    char *host = nullptr;
    char *port = nullptr;
    char *path = nullptr;
    int secure = 0;
    if (OSSL_HTTP_parse_url(url.toUtf8().constData(), &secure, nullptr, &host, &port, nullptr, &path, nullptr, nullptr) != 1) {
        *error = openSSLErrorText();
        return false;
    }
    *address = {{m_tls.get(), QByteArray(host)}, QByteArray(port), QByteArray(path), secure != 0};
    OPENSSL_free(host);
    OPENSSL_free(port);
    OPENSSL_free(path);
    return true;
}

std::optional<QByteArray> RevocationFetcher::get(const QString &url, QString *error) const
{
    Address address;
    if (!mayFetch(url, &address, error))
        return std::nullopt;
    const BioPtr answer(OSSL_HTTP_get(url.toUtf8().constData(), proxyFor(address.secure), nullptr, nullptr, nullptr, overTls,
                                      &address.peer, 0, nullptr, nullptr, 1, size_t(m_maxBytes), secondsLeft()));
    if (!answer) {
        *error = transferErrorText();
        return std::nullopt;
    }
    return readAll(answer.get(), m_maxBytes, error);
}

std::optional<QByteArray> RevocationFetcher::postOcsp(const QString &url, const QByteArray &request, QString *error) const
{
    Address address;
    if (!mayFetch(url, &address, error))
        return std::nullopt;
    const BioPtr body = memoryReader(request);
    // `address` must outlive the call, as overTls reads its peer through the pointer given here.
    const BioPtr answer(OSSL_HTTP_transfer(nullptr, address.peer.host.constData(), address.port.constData(),
                                           address.path.constData(), address.secure, proxyFor(address.secure), nullptr,
                                           nullptr, nullptr, overTls, &address.peer, 0, nullptr, "application/ocsp-request",
                                           body.get(), "application/ocsp-response", 1, size_t(m_maxBytes), secondsLeft(), 0));
    if (!answer) {
        *error = transferErrorText();
        return std::nullopt;
    }
    return readAll(answer.get(), m_maxBytes, error);
}

}
