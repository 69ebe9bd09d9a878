/*
 * Turns the user's details into a JSON body and posts such a body, as two separate steps joined by
 * the caller, who passes the bytes from one to the other. Posting does not block: the handler for
 * the finished reply logs the result and emits the signal with the HTTP status.
 */
#include "services/problemreport/QBProblemReport.h"

#include "platform/ApplicationInfo.h"
#include "platform/QBLogging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

QBProblemReport::QBProblemReport(QObject *parent)
    : QObject(parent)
{
}

QByteArray QBProblemReport::body(const QBProblemReportDetails &details)
{
    QJsonObject members{
        {u"app"_s, ApplicationInfo::perhapsProString(QBAppDelegateAppName)},
        {u"appVersion"_s, ApplicationInfo::appVersion()},
    };
    const auto addWhenGiven = [&members](const QString &key, const QString &text) {
        if (!text.isEmpty())
            members.insert(key, text);
    };
    addWhenGiven(u"name"_s, details.name);
    addWhenGiven(u"email"_s, details.email);
    addWhenGiven(u"userDetails"_s, details.userDetails);
    return QJsonDocument(members).toJson(QJsonDocument::Indented);
}

bool QBProblemReport::isAllowedAddress(const QUrl &address)
{
    return address.isValid() && address.scheme() == u"https" && !address.host().isEmpty();
}

void QBProblemReport::send(const QUrl &address, const QByteArray &body)
{
    if (!isAllowedAddress(address))
        return;
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkReply *reply = m_network.post(request, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // The reply is still emitting its signal, so it may only be deleted later; the lines below
        // go on reading it.
        reply->deleteLater();
        QBLogging::write(u"sent crash metadata"_s);
        // Without an HTTP response, as when the host is not found, this is invalid: no code is
        // logged and the signal carries 0.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            QBLogging::write(u"response code: %1"_s.arg(status.toInt()));
        if (reply->error() != QNetworkReply::NoError)
            QBLogging::write(u"error: %1"_s.arg(reply->errorString()));
        Q_EMIT sent(status.toInt());
    });
}

#include "moc_QBProblemReport.cpp"
