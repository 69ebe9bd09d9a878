#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <functional>

// A web server on a loopback port, on a thread of its own while a tool runs: each whole
// request is recorded and answered with the status and body `answer` gives.
class LoopbackHttp : public QThread
{
public:
    struct Request
    {
        QByteArray method;
        // The request's path and query, as sent.
        QByteArray target;
        QByteArray body;
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        // Further header lines, each ending in "\r\n".
        QByteArray headers;
    };
    using Answer = std::function<Response(const Request &request)>;

    explicit LoopbackHttp(Answer answer);
    ~LoopbackHttp() override;

    quint16 port() const { return m_port; }
    QList<Request> requests();

protected:
    void run() override;

private:
    void answerWhole(class QTcpSocket &socket, QByteArray &buffer);

    const Answer m_answer;
    QMutex m_lock;
    QWaitCondition m_started;
    quint16 m_port = 0;
    QList<Request> m_requests;
};
