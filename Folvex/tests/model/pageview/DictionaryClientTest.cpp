/*
 * Looks words up through DictionaryClient against a scripted server on the local machine. The
 * server greets on connection, records the command lines it gets and sends its fixed answer to
 * DEFINE. Client and server share the test's thread, so the exchange advances only while a signal
 * spy's wait() runs the event loop.
 */
#include "services/pageview/DictionaryClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A dictionary server on loopback that answers every connection with the script given, once
// the client's command line has come.
class FakeDictionary : public QObject
{
public:
    explicit FakeDictionary(QByteArray answer) : m_answer(std::move(answer))
    {
        // Without a port number the system picks a free one, which port() then hands to the
        // client.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            socket->write("220 fake dictd ready\r\n");
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // One readyRead can bring several lines or part of one; an incomplete line stays
                // in the socket until its end arrives.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine().trimmed();
                    commands.append(line);
                    if (line.startsWith("DEFINE"))
                        socket->write(m_answer);
                }
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> commands;

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

} // namespace

TEST(DictionaryClient, ReadsEveryDefinitionOfTheWord)
{
    // A line with a lone dot ends a definition, and a text line that starts with a dot is sent
    // with the dot doubled. So "..a leaf" must come out as ".a leaf", with the line ends turned
    // into plain newlines.
    FakeDictionary server("150 2 definitions retrieved\r\n"
                          "151 \"folio\" gcide \"The Collaborative International Dictionary\"\r\n"
                          "Folio \\Fo\"li*o\\, n.\r\n"
                          "..a leaf of a book\r\n"
                          ".\r\n"
                          "151 \"folio\" wn \"WordNet\"\r\n"
                          "a sheet of any written material\r\n"
                          ".\r\n"
                          "250 ok\r\n");
    DictionaryClient client(server.port());
    QSignalSpy defined(&client, &DictionaryClient::defined);
    client.define(u"fo\"lio"_s);
    ASSERT_TRUE(defined.wait(5000));
    const auto definitions = defined.first().at(1).value<QList<Definition>>();
    ASSERT_EQ(definitions.size(), 2);
    EXPECT_EQ(definitions.at(0).database, u"gcide"_s);
    EXPECT_EQ(definitions.at(0).text, u"Folio \\Fo\"li*o\\, n.\n.a leaf of a book"_s);
    EXPECT_EQ(definitions.at(1).database, u"wn"_s);
    // The word's quote is escaped inside the quoted argument, and DEFINE is the first command the
    // client sends.
    EXPECT_EQ(server.commands.value(0), QByteArray("DEFINE * \"fo\\\"lio\""));
}

TEST(DictionaryClient, NoMatchAndRefusalsAndSilenceEndTheLookUp)
{
    {
        // No match is an answer, not a failure: the defined signal comes with an empty list.
        FakeDictionary server("552 no match\r\n");
        DictionaryClient client(server.port());
        QSignalSpy defined(&client, &DictionaryClient::defined);
        client.define(u"xyzzy"_s);
        ASSERT_TRUE(defined.wait(5000));
        EXPECT_TRUE(defined.first().at(1).value<QList<Definition>>().isEmpty());
    }
    {
        FakeDictionary server("501 syntax error\r\n");
        DictionaryClient client(server.port());
        QSignalSpy failed(&client, &DictionaryClient::failed);
        client.define(u"word"_s);
        ASSERT_TRUE(failed.wait(5000));
    }
    {
        // Listening and closing again yields a port number where the connection will be refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        DictionaryClient client(port);
        QSignalSpy failed(&client, &DictionaryClient::failed);
        client.define(u"word"_s);
        ASSERT_TRUE(failed.wait(5000));
        EXPECT_EQ(failed.first().at(0).toString(), u"word"_s);
    }
}
