#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// One definition of a looked-up word: the dictionary that gave it and its text.
struct Definition
{
    QString database;
    QString text;
};
Q_DECLARE_METATYPE(Definition)

// Looks a word up on a dictionary server (the DICT protocol of RFC 2229) that runs on this
// machine: only loopback addresses are asked, so no word leaves the computer. One look-up at a
// time; its answer comes back as a signal on the thread that asked. Main thread.
class DictionaryClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 2628;
    static constexpr int kTimeoutMilliseconds = 3000;

    explicit DictionaryClient(quint16 port = kDefaultPort, QObject *parent = nullptr);
    ~DictionaryClient() override;

    // Asks for every definition of the word in every database; a look-up under way is dropped.
    void define(const QString &word);

signals:
    // The definitions found (none when the server has no match).
    void defined(const QString &word, const QList<Definition> &definitions);
    // The server could not be reached or answered out of turn; the message says so.
    void failed(const QString &word, const QString &message);

private:
    void readLines();
    void handle(const QString &line);
    void finish(const QString &failure = {});

    quint16 m_port;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timeout;
    QString m_word;
    QList<Definition> m_definitions;
    // Within a definition's text, until the line holding a lone ".".
    bool m_inText = false;
};
