#pragma once

#include "services/submit/SubmitTransport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QNetworkReply;

// Form submissions over Qt Network: at most 30 seconds without progress, redirections followed
// only to the same scheme, host and port (the data never goes to another server), a reply
// stopped once it passes the largest size read. Main thread.
class NetworkSubmitTransport : public QObject, public SubmitTransport
{
    Q_OBJECT
public:
    static constexpr int timeoutMs = 30'000;

    explicit NetworkSubmitTransport(QObject *parent = nullptr);
    ~NetworkSubmitTransport() override;

    void send(const FormSubmission::Request &request, Handler handler) override;
    void abort() override;

private:
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
};
