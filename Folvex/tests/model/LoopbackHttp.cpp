/*
 * Serves HTTP to a test from a thread of its own. The constructor starts the thread and blocks
 * until run() has published the port, then that thread's event loop gathers each connection's
 * bytes and answerWhole turns them into recorded requests and replies. The recorded list is shared
 * with the test's thread under m_lock. The destructor ends the loop and joins the thread before
 * the members go.
 */
#include "LoopbackHttp.h"

#include <QTcpServer>
#include <QTcpSocket>

LoopbackHttp::LoopbackHttp(Answer answer) : m_answer(std::move(answer))
{
    start();
    const QMutexLocker locker(&m_lock);
    // The port doubles as the ready flag, so a wake-up sent before this wait, or a spurious one,
    // does no harm.
    while (m_port == 0)
        m_started.wait(&m_lock);
}

LoopbackHttp::~LoopbackHttp()
{
    quit();
    wait();
}

QList<LoopbackHttp::Request> LoopbackHttp::requests()
{
    const QMutexLocker locker(&m_lock);
    return m_requests;
}

void LoopbackHttp::run()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // One buffer per connection, kept alive by the lambda, since a request may arrive in
            // several pieces.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, buffer] {
                *buffer += socket->readAll();
                answerWhole(*socket, *buffer);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    {
        const QMutexLocker locker(&m_lock);
        m_port = server.serverPort();
        m_started.wakeAll();
    }
    exec();
}

// Answers each whole request in the buffer.
void LoopbackHttp::answerWhole(QTcpSocket &socket, QByteArray &buffer)
{
    while (true) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        qsizetype length = 0;
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The body is still on its way: a head ending at 50 with a length of 10 needs 64 bytes.
        if (buffer.size() < end + 4 + length)
            return;
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        const Request request{start.value(0), start.value(1), buffer.mid(end + 4, length)};
        // Bytes past this request stay for the next round, as they may begin another one.
        buffer.remove(0, end + 4 + length);
        {
            const QMutexLocker locker(&m_lock);
            m_requests.append(request);
        }
        // Called with the lock released, so the callback may itself call requests() without a
        // deadlock.
        const Response response = m_answer(request);
        socket.write("HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n" + response.headers
                     + "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n" + response.body);
    }
}
