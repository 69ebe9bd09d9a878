/*
 * Runs one HTTP submission at a time over a QNetworkAccessManager. send() drops a request still
 * running, starts the new one and connects three signals: redirections are checked, the size is
 * watched, and the end builds a FormSubmission::Reply for the handler. The shared stopped and size
 * values carry what the first two found into the last, and m_reply marks which reply still counts.
 */
#include "services/submit/NetworkSubmitTransport.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

} // namespace

NetworkSubmitTransport::NetworkSubmitTransport(QObject *parent) : QObject(parent)
{
}

NetworkSubmitTransport::~NetworkSubmitTransport()
{
    abort();
}

void NetworkSubmitTransport::send(const FormSubmission::Request &request, Handler handler)
{
    abort();
    QNetworkRequest network(request.url);
    network.setTransferTimeout(timeoutMs);
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (!request.contentType.isEmpty())
        network.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    QNetworkReply *reply = request.method == "GET" ? m_network.get(network)
                                                   : m_network.sendCustomRequest(network, request.method, request.body);
    m_reply = reply;
    // Why the reply was cut short by us; empty when it was not.
    auto stopped = std::make_shared<QString>();
    auto size = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::redirected, reply, [reply, stopped, origin = request.url](const QUrl &target) {
        if (sameOrigin(origin, target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        *stopped = QCoreApplication::translate("NetworkSubmitTransport", "the server sent it on to another address");
        // The reason is set first, because abort() makes the reply emit finished, whose handler
        // reads it.
        reply->abort();
    });
    // The total is -1 while the length is unknown, so the bytes received then count; a declared
    // length over the limit stops the reply at the first report.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, size](qint64 received, qint64 total) {
        *size = std::max(received, total);
        if (*size > FormSubmission::kLargestReply)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, stopped, size, handler = std::move(handler)] {
        reply->deleteLater();
        if (m_reply != reply)
            return;
        // Cleared before the handler runs, so a send() from inside it does not abort this finished
        // reply.
        m_reply = nullptr;
        FormSubmission::Reply answer;
        // An overlarge reply is not kept; its size is enough to refuse it.
        const bool tooLarge = *size > FormSubmission::kLargestReply;
        const QByteArray body = tooLarge ? QByteArray() : reply->readAll();
        answer.size = tooLarge ? *size : body.size();
        if (stopped->isEmpty()) {
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.statusLine = QStringLiteral("%1 %2")
                                    .arg(answer.status)
                                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                                    .trimmed();
            answer.contentType = reply->rawHeader("Content-Type");
        }
        // A reply refused for its size counts as answered even when no status was read, so no
        // error text is set.
        if (tooLarge && answer.status == 0)
            answer.status = 200;
        if (answer.status == 0)
            answer.error = stopped->isEmpty() ? reply->errorString() : *stopped;
        handler(answer, body);
    });
}

void NetworkSubmitTransport::abort()
{
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        // Disconnected first, since abort() emits finished and would otherwise call the handler.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

#include "moc_NetworkSubmitTransport.cpp"
