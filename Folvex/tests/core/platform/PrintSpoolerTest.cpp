/*
 * Drives PrintSpooler::spoolFile against a small HTTP and IPP server inside the test process and
 * checks what reaches it. FakePrintSystem listens on a loopback port and answers requests on its
 * own thread, one connection at a time, taking each request apart into path, attributes and
 * document. The first test points the print client at that port through the CUPS_SERVER
 * environment variable, and reads the records once spoolFile has returned. The second runs without
 * a server and checks the refusals.
 */
#include "platform/PrintSpooler.h"

#include <QByteArray>
#include <QMap>
#include <QTemporaryFile>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A print system on loopback that takes every job: it answers each IPP request with success
// (job 7) and keeps what the requests said and the document sent.
class FakePrintSystem
{
public:
    FakePrintSystem()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one at bind; getsockname reads back which
        // one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        // From here on connections queue in the backlog, so a client may connect before the thread
        // reaches accept.
        listen(m_listener, 4);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread starts last because serve uses m_listener, and its replies quote m_port.
        m_thread = std::thread([this] { serve(); });
    }
    ~FakePrintSystem()
    {
        // The print system's client keeps its connection open: it is cut here.
        shutdown(m_listener, SHUT_RDWR);
        // This ends a read the server thread is blocked in: answer returns false, serve goes back
        // to accept, and the listener shut down above makes that fail. Without it the join below
        // could wait for ever on a client that keeps its connection.
        shutdown(m_connection, SHUT_RDWR);
        close(m_listener);
        // The thread uses the members, so it has to end before they are destroyed; a std::thread
        // still joinable in its destructor would also terminate the program.
        m_thread.join();
    }

    quint16 port() const { return m_port; }
    // Attribute values by name (integers as numbers, others as text), of every request.
    QMap<QString, QString> attributes;
    QStringList paths;
    QByteArray document;

private:
    void serve()
    {
        for (;;) {
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            m_connection = connection;
            // One connection may carry several requests, each answered by one call; the loop ends
            // when the peer closes or a reply can't be written in full.
            while (answer(connection)) {
            }
            close(connection);
        }
    }

    // Reads until `marker` is in the buffer; false when the peer closed first.
    bool readUntil(int connection, QByteArray &buffer, const QByteArray &marker)
    {
        char chunk[4096];
        // A read may bring more than the marker. The surplus stays in the buffer for the next
        // step, so callers remove just what they have used.
        while (!buffer.contains(marker)) {
            const ssize_t got = read(connection, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            buffer.append(chunk, got);
        }
        return true;
    }
    // Waits until the buffer holds at least `count` bytes, counting those left over from earlier
    // reads; false when the peer closed first.
    bool readCount(int connection, QByteArray &buffer, qsizetype count)
    {
        char chunk[4096];
        while (buffer.size() < count) {
            const ssize_t got = read(connection, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            buffer.append(chunk, got);
        }
        return true;
    }

    bool answer(int connection)
    {
        if (!readUntil(connection, m_pending, "\r\n\r\n"))
            return false;
        const qsizetype end = m_pending.indexOf("\r\n\r\n");
        // Header names may come in any case, so the whole head is lowered before the searches
        // below. Recorded paths are therefore lower case too.
        const QByteArray head = m_pending.left(end).toLower();
        m_pending.remove(0, end + 4);
        // The request line reads like "post /printers/office http/1.1", so the second word is the
        // path.
        paths.append(QString::fromLatin1(head.split(' ').value(1)));
        // A client that sends this header may hold its body back until it gets the interim reply,
        // while this side would be waiting for the body.
        if (head.contains("expect: 100-continue"))
            write(connection, "HTTP/1.1 100 Continue\r\n\r\n", 25);
        QByteArray body;
        if (head.contains("transfer-encoding: chunked")) {
            for (;;) {
                if (!readUntil(connection, m_pending, "\r\n"))
                    return false;
                const qsizetype line = m_pending.indexOf("\r\n");
                // Each chunk is a hexadecimal size line, the data and a line end. For
                // "5\r\nhello\r\n" the size is 5, 7 bytes are awaited and removed, and 5 go to the
                // body. The chunk of size 0 ends the body, and its closing line end is removed the
                // same way.
                const qsizetype size = m_pending.left(line).toLongLong(nullptr, 16);
                m_pending.remove(0, line + 2);
                if (!readCount(connection, m_pending, size + 2))
                    return false;
                body += m_pending.left(size);
                m_pending.remove(0, size + 2);
                if (size == 0)
                    break;
            }
        } else {
            const qsizetype at = head.indexOf("content-length:");
            // The number starts 15 characters on, behind "content-length:". Without that header
            // the body counts as empty.
            const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (!readCount(connection, m_pending, length))
                return false;
            body = m_pending.left(length);
            m_pending.remove(0, length);
        }
        readRequest(body);
        // An IPP message opens with two bytes of version, two of operation, high byte first, and
        // four of request id. The id goes back unchanged so that the client can match the reply to
        // its request.
        const quint16 operation = quint16((quint8(body.at(2)) << 8) | quint8(body.at(3)));
        const QByteArray ipp = response(operation, body.mid(4, 4));
        const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: "
            + QByteArray::number(ipp.size()) + "\r\n\r\n" + ipp;
        return write(connection, reply.constData(), reply.size()) == reply.size();
    }

    void readRequest(const QByteArray &body)
    {
        // The attributes begin behind the 8-byte header.
        qsizetype at = 8;
        QString name;
        while (at < body.size()) {
            const quint8 tag = quint8(body.at(at++));
            // This tag ends the attributes; whatever follows is the document, which is empty for
            // requests that carry none.
            if (tag == 0x03) {
                document += body.mid(at);
                return;
            }
            // Tags below 0x10 only open a group of attributes and have neither name nor value.
            if (tag < 0x10)
                continue;
            const int nameLength = (quint8(body.at(at)) << 8) | quint8(body.at(at + 1));
            // An empty name marks a further value of the attribute before it, so the last name is
            // kept. The map then holds only the last of several values.
            if (nameLength > 0)
                name = QString::fromUtf8(body.mid(at + 2, nameLength));
            at += 2 + nameLength;
            const int valueLength = (quint8(body.at(at)) << 8) | quint8(body.at(at + 1));
            const QByteArray value = body.mid(at + 2, valueLength);
            at += 2 + valueLength;
            // 0x21 marks a four-byte integer, high byte first: 00 00 00 02 is stored as "2".
            attributes.insert(name, tag == 0x21 ? QString::number(qFromBigEndian<qint32>(value.constData()))
                                                : QString::fromUtf8(value));
        }
    }

    // Encodes one attribute as tag, name length, name, value length and value, with two-byte
    // lengths, high byte first. For "job-id" with value 7 that is 21, 00 06, the name, 00 04, 00
    // 00 00 07.
    static QByteArray attribute(quint8 tag, const QByteArray &name, const QByteArray &value)
    {
        QByteArray bytes(1, char(tag));
        bytes += char(name.size() >> 8);
        bytes += char(name.size() & 0xff);
        bytes += name;
        bytes += char(value.size() >> 8);
        bytes += char(value.size() & 0xff);
        return bytes + value;
    }

    // Printer queries learn of one printer, "office"; job requests make job 7.
    QByteArray response(quint16 operation, const QByteArray &requestId) const
    {
        constexpr quint16 getPrinterAttributes = 0x000B;
        constexpr quint16 getDefault = 0x4001;
        constexpr quint16 getPrinters = 0x4002;
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. They are IPP version 2.0 and the status for success.
        QByteArray ipp("\x02\x00\x00\x00", 4);
        ipp += requestId;
        ipp += '\x01';
        ipp += attribute(0x47, "attributes-charset", "utf-8");
        ipp += attribute(0x48, "attributes-natural-language", "en");
        if (operation == getPrinterAttributes || operation == getDefault || operation == getPrinters) {
            ipp += '\x04';
            ipp += attribute(0x42, "printer-name", "office");
            // The address leads back to this server, so a client that follows it sends the job
            // here under /printers/office.
            ipp += attribute(0x45, "printer-uri-supported",
                             "ipp://127.0.0.1:" + QByteArray::number(m_port) + "/printers/office");
            ipp += attribute(0x23, "printer-state", QByteArray("\x00\x00\x00\x03", 4));
            ipp += attribute(0x22, "printer-is-accepting-jobs", QByteArray("\x01", 1));
        } else {
            ipp += '\x02';
            ipp += attribute(0x21, "job-id", QByteArray("\x00\x00\x00\x07", 4));
            ipp += attribute(0x23, "job-state", QByteArray("\x00\x00\x00\x03", 4));
        }
        ipp += '\x03';
        return ipp;
    }

    int m_listener = -1;
    std::atomic<int> m_connection = -1;
    quint16 m_port = 0;
    // Bytes received but not yet used; one read may already bring the start of the next part or
    // request.
    QByteArray m_pending;
    std::thread m_thread;
};

// The caller owns the result, and deleting it removes the file from disk. The flush matters
// because the spooler opens the file by name and would miss bytes still buffered here.
QTemporaryFile *pdfFile(const QByteArray &bytes)
{
    auto *file = new QTemporaryFile;
    file->open();
    file->write(bytes);
    file->flush();
    return file;
}

} // namespace

TEST(PrintSpooler, HandsTheFileAndTheJobsSettingsToThePrintersQueue)
{
    FakePrintSystem system;
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(system.port()));
    const std::unique_ptr<QTemporaryFile> file(pdfFile("%PDF-1.7\n% sheets\n%%EOF\n"));
    QString error;
    const auto job = PrintSpooler::spoolFile(file->fileName(),
                                             {u"office"_s, u"Report; rm -rf ~"_s, 2, false, u"two-sided-long-edge"_s},
                                             &error);
    // Unset before the first ASSERT, which would leave the test on failure and let the variable
    // reach later tests.
    qunsetenv("CUPS_SERVER");
    ASSERT_EQ(job, 7) << qPrintable(error) << qPrintable(system.paths.join(u" ")) << qPrintable(QStringList(system.attributes.keys()).join(u" "));
    EXPECT_TRUE(system.paths.contains(u"/printers/office"_s));
    EXPECT_EQ(system.attributes.value(u"copies"_s), u"2"_s);
    EXPECT_EQ(system.attributes.value(u"sides"_s), u"two-sided-long-edge"_s);
    // This is the setting `false` in the job stands for: the copies are not collated.
    EXPECT_EQ(system.attributes.value(u"multiple-document-handling"_s), u"separate-documents-uncollated-copies"_s);
    // The title is data, never a command.
    EXPECT_EQ(system.attributes.value(u"job-name"_s), u"Report; rm -rf ~"_s);
    EXPECT_EQ(system.document, QByteArray("%PDF-1.7\n% sheets\n%%EOF\n"));
}

TEST(PrintSpooler, WithoutAPrintSystemTheJobIsRefusedWithAReason)
{
    // A port nothing listens on.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
    const std::unique_ptr<QTemporaryFile> file(pdfFile("%PDF-1.7\n%%EOF\n"));
    QString error;
    PrintSpoolJob job;
    job.printer = u"Office"_s;
    job.title = u"t"_s;
    EXPECT_EQ(PrintSpooler::spoolFile(file->fileName(), job, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the text checked below can only come from the second call, where the missing
    // printer name alone decides the message.
    error.clear();
    job.printer.clear();
    EXPECT_EQ(PrintSpooler::spoolFile(file->fileName(), job, &error), std::nullopt);
    EXPECT_EQ(error, u"No printer is set up."_s);
    qunsetenv("CUPS_SERVER");
}
