#pragma once

#include "services/conversion/CNVTransport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QNetworkReply;

// The conversion client's requests over Qt Network, each given at most 30 seconds without
// progress. Main thread.
class NetworkCNVTransport : public QObject, public CNVTransport
{
    Q_OBJECT
public:
    static constexpr int timeoutMs = 30'000;

    explicit NetworkCNVTransport(QObject *parent = nullptr);

    void send(const Request &request, Handler handler) override;
    void abort() override;

private:
    QNetworkAccessManager m_network;
    QList<QPointer<QNetworkReply>> m_replies;
};
