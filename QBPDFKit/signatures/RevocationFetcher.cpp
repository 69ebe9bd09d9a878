#include "signatures/RevocationFetcher.h"

#include "signatures/OpenSSLHandles.h"

#include <openssl/http.h>

namespace qbpdf {

namespace {

QByteArray readAll(BIO *bio, qint64 maxBytes)
{
    QByteArray bytes;
    char buffer[8192];
    int read = 0;
    while ((read = BIO_read(bio, buffer, sizeof buffer)) > 0 && bytes.size() <= maxBytes)
        bytes.append(buffer, read);
    return bytes;
}

}

int RevocationFetcher::secondsLeft() const
{
    const qint64 left = m_deadline.remainingTime();
    const int seconds = left < 0 ? m_requestSeconds : int((left + 999) / 1000);
    return std::max(1, std::min(m_requestSeconds, seconds));
}

std::optional<QByteArray> RevocationFetcher::get(const QString &url, QString *error) const
{
    if (!isFetchable(url) || m_deadline.hasExpired()) {
        *error = isFetchable(url) ? QStringLiteral("no time left") : QStringLiteral("only http addresses are fetched");
        return std::nullopt;
    }
    const BioPtr answer(OSSL_HTTP_get(url.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                      nullptr, nullptr, 1, size_t(m_maxBytes), secondsLeft()));
    if (!answer) {
        *error = openSSLErrorText();
        return std::nullopt;
    }
    return readAll(answer.get(), m_maxBytes);
}

std::optional<QByteArray> RevocationFetcher::postOcsp(const QString &url, const QByteArray &request, QString *error) const
{
    if (!isFetchable(url) || m_deadline.hasExpired()) {
        *error = isFetchable(url) ? QStringLiteral("no time left") : QStringLiteral("only http addresses are fetched");
        return std::nullopt;
    }
    char *host = nullptr;
    char *port = nullptr;
    char *path = nullptr;
    int ssl = 0;
    if (OSSL_HTTP_parse_url(url.toUtf8().constData(), &ssl, nullptr, &host, &port, nullptr, &path, nullptr, nullptr) != 1) {
        *error = openSSLErrorText();
        return std::nullopt;
    }
    const BioPtr body = memoryReader(request);
    const BioPtr answer(OSSL_HTTP_transfer(nullptr, host, port, path, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           0, nullptr, "application/ocsp-request", body.get(), "application/ocsp-response", 1,
                                           size_t(m_maxBytes), secondsLeft(), 0));
    OPENSSL_free(host);
    OPENSSL_free(port);
    OPENSSL_free(path);
    if (!answer) {
        *error = openSSLErrorText();
        return std::nullopt;
    }
    return readAll(answer.get(), m_maxBytes);
}

}
