#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The byte transport under the note service's Thrift calls: the call's bytes are written into
// it, `flush` sends them as one HTTP POST, and `finished` reports once the whole reply has
// arrived, the exchange failed, it was cancelled, or the service sent nothing for
// `stallLimit` (the transfer's progress restarts that clock). The reply is handed on whatever
// the HTTP status; one larger than kMaxReplySize ends the exchange. One object carries one
// request. Asynchronous on the thread that owns it: nothing waits.
class THTTPClient : public QObject
{
    Q_OBJECT
public:
    static inline const QByteArray kDefaultUserAgent = QByteArrayLiteral("Cocoa/THTTPClient");
    static inline const QByteArray kThriftContentType = QByteArrayLiteral("application/x-thrift");
    static constexpr qint64 kMaxReplySize = 16 * 1024 * 1024;
    static constexpr int kStallLimitMilliseconds = 60000;

    THTTPClient(QNetworkAccessManager &network, const QUrl &url, const QByteArray &userAgent = {},
                QObject *parent = nullptr);
    ~THTTPClient() override;

    void write(const QByteArray &bytes) { m_requestData += bytes; }
    void flush();
    // Ends the exchange at once; `finished` follows with no reply.
    void cancel();
    void setStallLimit(int milliseconds) { m_stallTimer.setInterval(milliseconds); }

    // The reply's bytes once finished (empty after a failure).
    const QByteArray &response() const { return m_responseData; }
    // Why the exchange ended without a reply the caller should read, for the user: the
    // stall's message, else empty.
    const QString &failureMessage() const { return m_failureMessage; }

Q_SIGNALS:
    // The share of the request sent so far, from 0 to 1.
    void progress(float fraction);
    // `replied`: a reply arrived whole (the protocol decides whether it is one).
    void finished(bool replied);

private:
    void readReply();
    void end(bool replied);
    void stop(const QString &message);

    QNetworkAccessManager &m_network;
    QUrl m_url;
    QByteArray m_userAgent;
    QByteArray m_requestData;
    QByteArray m_responseData;
    QString m_failureMessage;
    QPointer<QNetworkReply> m_reply;
    QTimer m_stallTimer;
    bool m_stopped = false;
};
