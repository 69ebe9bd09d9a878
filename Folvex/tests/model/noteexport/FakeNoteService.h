#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTcpServer;

// A note service on 127.0.0.1 for the tests, on a thread of its own (so that a test may wait
// for folvexdoc meanwhile): it reads each HTTP POST whole and answers with the Thrift reply
// (or, for a request that is not Thrift, the form-encoded body) its responder gives, or never answers when the responder gives none. With `slowly` it takes
// the request's body in small pieces, so an upload's progress can be watched and cancelled.
class FakeNoteService
{
public:
    struct Request
    {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        bool complete = false;
        QString call; // the Thrift message's name, once complete
    };
    using Responder = std::function<std::optional<QByteArray>(const Request &request)>;

    explicit FakeNoteService(Responder responder, bool slowly = false);
    ~FakeNoteService();

    QUrl url(const QString &path) const;
    std::vector<Request> requests() const;

    // Replies the fake builds.
    static QByteArray reply(const QString &call, const QByteArray &resultStruct);
    static QByteArray userFailure(const QString &call, qint32 code, const QString &parameter);
    static QByteArray notebookList(const std::vector<std::pair<QString, QString>> &guidsAndNames);
    static QByteArray notebook(const QString &guid, const QString &name);

private:
    class Server;
    QThread m_thread;
    Server *m_server = nullptr;
    quint16 m_port = 0;
};
