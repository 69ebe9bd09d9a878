/*
 * Sends the collected bytes as one HTTP POST and gathers the answer without blocking. The caller
 * writes first, calls `flush` once and waits for `finished`. A completed reply goes straight to
 * `end`, while a stall, a cancel or an oversized reply goes through `stop`, which sets `m_stopped`
 * so that the aborted reply's own signals are ignored.
 */
#include "services/noteexport/THTTPClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

THTTPClient::THTTPClient(QNetworkAccessManager &network, const QUrl &url, const QByteArray &userAgent, QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_userAgent(userAgent.isEmpty() ? kDefaultUserAgent : userAgent)
{
    m_requestData.reserve(1024);
    m_stallTimer.setSingleShot(true);
    // A coarse timer may end the wait up to 5 % early.
    m_stallTimer.setTimerType(Qt::PreciseTimer);
    m_stallTimer.setInterval(kStallLimitMilliseconds);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { stop(tr("The server did not answer.")); });
}

THTTPClient::~THTTPClient()
{
    if (m_reply) {
        // Disconnected first, because `abort` emits `finished` at once and would call back into an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void THTTPClient::flush()
{
    m_responseData.clear();
    m_failureMessage.clear();
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentLengthHeader, m_requestData.size());
    request.setHeader(QNetworkRequest::ContentTypeHeader, kThriftContentType);
    request.setRawHeader("Accept", kThriftContentType);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The stall clock is ours; the reply's own time-out would end a slow but moving upload.
    request.setTransferTimeout(0);
    m_reply = m_network.post(request, m_requestData);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        m_stallTimer.start();
        // The total can be 0 or, when unknown, -1; the check avoids a division by zero or a
        // negative share.
        if (total > 0)
            Q_EMIT progress(float(sent) / float(total));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &THTTPClient::readReply);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        // Fetches the last bytes. This may exceed the size limit and stop the exchange, which
        // clears `m_reply`, so `m_stopped` has to be checked before the reply is used again.
        readReply();
        if (m_stopped)
            return;
        // An HTTP error's body is still the service's answer; a broken connection is not.
        const bool replied = m_reply->error() == QNetworkReply::NoError ||
                             m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        end(replied);
    });
    m_stallTimer.start();
}

void THTTPClient::cancel()
{
    stop({});
}

void THTTPClient::readReply()
{
    if (m_stopped || !m_reply)
        return;
    m_stallTimer.start();
    m_responseData += m_reply->readAll();
    if (m_responseData.size() > kMaxReplySize)
        stop({});
}

void THTTPClient::stop(const QString &message)
{
    if (m_stopped || !m_reply)
        return;
    // Set before `abort`, which emits the reply's `finished` synchronously; otherwise `end` would
    // run twice and report twice.
    m_stopped = true;
    m_failureMessage = message;
    m_reply->abort();
    end(false);
}

void THTTPClient::end(bool replied)
{
    m_stallTimer.stop();
    if (!replied)
        m_responseData.clear();
    // This may run inside one of the reply's own signals, hence `deleteLater` instead of a direct
    // delete. The signal below comes last, when the timer is stopped and the reply released.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    Q_EMIT finished(replied);
}
