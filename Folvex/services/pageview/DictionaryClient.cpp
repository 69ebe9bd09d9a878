/*
 * Runs one look-up as a small line-driven exchange over a socket. define() connects, readLines()
 * passes whole lines to handle(), which sends the request on the greeting and collects definitions
 * until a closing status. Success, refusal, socket error and timeout all end in finish(), which
 * emits one signal.
 */
#include "services/pageview/DictionaryClient.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// A word as the protocol quotes it: inside double quotes, with quotes and backslashes escaped.
QByteArray quoted(const QString &word)
{
    QString escaped = word;
    // Backslashes are doubled first; otherwise those added for the quotes would be doubled too.
    // Removing line breaks keeps the word within one command line.
    escaped.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).remove(u'\r').remove(u'\n');
    return '"' + escaped.toUtf8() + '"';
}

} // namespace

DictionaryClient::DictionaryClient(quint16 port, QObject *parent) : QObject(parent), m_port(port)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMilliseconds);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(tr("The dictionary did not answer in time.")); });
}

DictionaryClient::~DictionaryClient() = default;

void DictionaryClient::define(const QString &word)
{
    // The old socket is disconnected before the abort so that nothing it still emits can end the
    // new look-up.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_word = word;
    m_definitions.clear();
    m_inText = false;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &DictionaryClient::readLines);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this] { finish(tr("The dictionary on this computer cannot be reached.")); });
    // Started once per look-up, so the limit covers the whole exchange and not each line.
    m_timeout.start();
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
}

void DictionaryClient::readLines()
{
    // handle() may reach finish(), which nulls m_socket, so it is tested before each line.
    while (m_socket && m_socket->canReadLine())
        handle(QString::fromUtf8(m_socket->readLine()).chopped(1).remove(u'\r'));
}

void DictionaryClient::handle(const QString &line)
{
    if (m_inText) {
        if (line == u".") {
            m_inText = false;
        } else {
            // A leading dot is doubled on the wire.
            Definition &current = m_definitions.last();
            current.text += (current.text.isEmpty() ? QString() : u"\n"_s) + (line.startsWith(u".."_s) ? line.mid(1) : line);
        }
        return;
    }
    const int code = line.left(3).toInt();
    if (code == 220) {
        m_socket->write("DEFINE * " + quoted(m_word) + "\r\n");
    } else if (code == 151) {
        // 151 "word" database "database description"
        static const QRegularExpression header(uR"re(^151 "(?:[^"\\]|\\.)*" (\S+))re"_s);
        // An entry is added even when the header does not match, because the text lines that
        // follow write to the last one.
        m_definitions.append({header.match(line).captured(1), {}});
        m_inText = true;
    } else if (code == 250 || code == 552) {
        finish();
    } else if (code != 150) {
        finish(tr("The dictionary refused the look-up: %1").arg(line));
    }
}

void DictionaryClient::finish(const QString &failure)
{
    m_timeout.stop();
    if (!m_socket)
        return;
    // With m_socket already null, a second finish() returns early.
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->write("QUIT\r\n");
    socket->disconnectFromHost();
    socket->deleteLater();
    if (failure.isEmpty())
        emit defined(m_word, m_definitions);
    else
        emit failed(m_word, failure);
}

#include "moc_DictionaryClient.cpp"
