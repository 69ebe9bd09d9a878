#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// What the user tells about a problem; each part is optional.
struct QBProblemReportDetails
{
    QString name;
    QString email;
    QString userDetails;
};

// A problem report: the user's details with the application's name and version, sent as a
// JSON object by HTTP POST to the address the user set, and only when the user sends it. The
// body shown before sending is the body sent. Main thread.
class QBProblemReport : public QObject
{
    Q_OBJECT
public:
    explicit QBProblemReport(QObject *parent = nullptr);

    // Pretty-printed JSON: "app", "appVersion", then "name", "email" and "userDetails" when
    // not empty.
    static QByteArray body(const QBProblemReportDetails &details);
    // Whether reports may go to the address: https only.
    static bool isAllowedAddress(const QUrl &address);

    // Posts the body; the outcome is only logged ("sent crash metadata", "response code: N",
    // "error: …") and announced by sent. Does nothing for an address that is not allowed.
    void send(const QUrl &address, const QByteArray &body);

Q_SIGNALS:
    void sent(int statusCode);

private:
    QNetworkAccessManager m_network;
};
