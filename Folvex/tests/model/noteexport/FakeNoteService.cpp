/*
 * Runs a small HTTP server on a thread of its own and records what it is sent. A new connection
 * gets a slot in m_requests; its bytes gather in a buffer that take parses from the start at every
 * arrival, until the body is whole and the responder is asked for an answer. The responder runs on
 * the server's thread, while tests read the records from theirs, so m_requests is guarded by
 * m_mutex. The static functions build the Thrift replies that responders hand back.
 */
#include "FakeNoteService.h"

#include "services/noteexport/NoteServiceProtocol.h"
#include "services/noteexport/ThriftBinary.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;
using ThriftBinary::Type;
using ThriftBinary::Value;
namespace Field = NoteServiceProtocol::Field;

// Lives on the fake's thread, whose event loop drives its sockets and timers. requests() is the
// one method called straight from the test's thread, and therefore copies the records under the
// lock.
class FakeNoteService::Server : public QObject
{
public:
    Server(Responder responder, bool slowly) : m_responder(std::move(responder)), m_slowly(slowly) {}

    quint16 listen()
    {
        // Made here and not in the constructor, which runs on the test's thread: a socket object
        // must belong to the thread that drives it. Port 0 lets the system pick a free one.
        m_tcp = new QTcpServer(this);
        m_tcp->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_tcp, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so all of them
            // are taken.
            while (QTcpSocket *socket = m_tcp->nextPendingConnection())
                serve(socket);
        });
        return m_tcp->serverPort();
    }

    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void serve(QTcpSocket *socket)
    {
        // The slot is taken on connecting, so a request that never gets finished is recorded too.
        // An index is kept and not a reference, because the vector may move its elements as it
        // grows.
        const std::size_t index = [this] {
            std::lock_guard lock(m_mutex);
            m_requests.emplace_back();
            return m_requests.size() - 1;
        }();
        auto buffer = std::make_shared<QByteArray>();
        const auto read = [this, socket, buffer, index] {
            *buffer += socket->read(m_slowly ? 32 * 1024 : socket->bytesAvailable());
            take(socket, *buffer, index);
        };
        if (m_slowly) {
            // With the read buffer capped, Qt stops reading once 32 KiB wait, and TCP then holds
            // the sender back. Taking 32 KiB every 5 ms lets through at most about 6.5 MB a
            // second. The timer is the socket's child and ends with it.
            socket->setReadBufferSize(32 * 1024);
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, read);
            timer->start(5);
        } else {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, read);
        }
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void take(QTcpSocket *socket, const QByteArray &buffer, std::size_t index)
    {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // The request line "POST /edam/user HTTP/1.1" split at spaces has the path at 1.
        request.path = lines.first().split(' ').value(1);
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // Without a content-length the value is 0, and the request counts as complete once its
        // headers end.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        request.body = buffer.mid(headerEnd + 4);
        request.complete = request.body.size() >= length;
        const auto message = request.complete ? ThriftBinary::decodeMessage(request.body) : std::nullopt;
        if (message)
            request.call = message->name;
        {
            std::lock_guard lock(m_mutex);
            // If the slot was already complete, the answer has been given, and further bytes must
            // not bring a second one.
            const bool answered = m_requests[index].complete;
            m_requests[index] = request;
            if (answered || !request.complete)
                return;
        }
        // Asked outside the lock, so a responder may call requests() without blocking on the
        // mutex. With no answer the socket stays open and the client is left waiting.
        const auto answer = m_responder(request);
        if (!answer)
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " +
                      QByteArray(request.call.isEmpty() ? "application/x-www-form-urlencoded" : "application/x-thrift") + "\r\nContent-Length: " +
                      QByteArray::number(answer->size()) + "\r\nConnection: close\r\n\r\n" + *answer);
        socket->disconnectFromHost();
    }

    Responder m_responder;
    bool m_slowly;
    QTcpServer *m_tcp = nullptr;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

FakeNoteService::FakeNoteService(Responder responder, bool slowly)
{
    m_server = new Server(std::move(responder), slowly);
    m_server->moveToThread(&m_thread);
    m_thread.start();
    // The blocking call sets m_port before the constructor returns, so url() is right from the
    // start. The thread must already be running, or the call would wait for ever.
    QMetaObject::invokeMethod(m_server, [this] { m_port = m_server->listen(); }, Qt::BlockingQueuedConnection);
}

FakeNoteService::~FakeNoteService()
{
    // The server is deleted on its own thread, where its sockets and timers live. This has to come
    // before quit, since without a running event loop the blocking call would never return.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl FakeNoteService::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path));
}

std::vector<FakeNoteService::Request> FakeNoteService::requests() const
{
    return m_server->requests();
}

QByteArray FakeNoteService::reply(const QString &call, const QByteArray &resultStruct)
{
    qsizetype offset = 0;
    // Bytes that do not decode as a struct leave the reply without a success field.
    auto result = ThriftBinary::decode(Type::Struct, resultStruct, offset);
    std::vector<std::pair<qint16, Value>> fields;
    if (result)
        fields.emplace_back(Field::kReplySuccess, *result);
    return ThriftBinary::encodeMessage({ThriftBinary::MessageType::Reply, call, 1, Value::structure(fields)});
}

QByteArray FakeNoteService::userFailure(const QString &call, qint32 code, const QString &parameter)
{
    const Value failure = Value::structure(
        {{Field::kUserExceptionCode, Value::i32(code)}, {Field::kUserExceptionParameter, Value::string(parameter)}});
    return ThriftBinary::encodeMessage(
        {ThriftBinary::MessageType::Reply, call, 1, Value::structure({{Field::kReplyUserException, failure}})});
}

// A bare struct and not a message: it has to go through reply() before it can be sent.
QByteArray FakeNoteService::notebook(const QString &guid, const QString &name)
{
    return ThriftBinary::encode(
        Value::structure({{Field::kNotebookGuid, Value::string(guid)}, {Field::kNotebookName, Value::string(name)}}));
}

QByteArray FakeNoteService::notebookList(const std::vector<std::pair<QString, QString>> &guidsAndNames)
{
    std::vector<Value> notebooks;
    for (const auto &[guid, name] : guidsAndNames) {
        Value value = Value::structure(
            {{Field::kNotebookGuid, Value::string(guid)}, {Field::kNotebookName, Value::string(name)}});
        notebooks.push_back(value);
    }
    return ThriftBinary::encodeMessage({ThriftBinary::MessageType::Reply, u"listNotebooks"_s, 1,
                                        Value::structure({{Field::kReplySuccess, Value::list(Type::Struct, notebooks)}})});
}
