/*
 * Turns each request into a Qt Network call and its finished signal into one call of the handler.
 * Replies under way are listed in m_replies, so that abort() can find them; a finished reply
 * leaves the list before its handler runs, which lets the handler send again or abort.
 */
#include "services/conversion/NetworkCNVTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>

NetworkCNVTransport::NetworkCNVTransport(QObject *parent) : QObject(parent)
{
}

void NetworkCNVTransport::send(const Request &request, Handler handler)
{
    QNetworkRequest network(request.url);
    network.setTransferTimeout(timeoutMs);
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);
    if (request.method == "POST" && !network.hasRawHeader("Content-Type"))
        network.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_network.sendCustomRequest(network, request.method, request.body);
    m_replies.append(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, handler = std::move(handler)] {
        m_replies.removeAll(reply);
        reply->deleteLater();
        Reply answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        // An HTTP error status is a reply; only a request that got none failed.
        if (reply->error() != QNetworkReply::NoError && answer.status == 0)
            answer.failure = reply->errorString();
        handler(answer);
    });
}

void NetworkCNVTransport::abort()
{
    for (const QPointer<QNetworkReply> &reply : std::exchange(m_replies, {})) {
        if (reply) {
            // Disconnected first, because QNetworkReply::abort() itself emits finished and would
            // otherwise run the handler that is meant to be dropped.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

#include "moc_NetworkCNVTransport.cpp"
