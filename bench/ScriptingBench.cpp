// The scripting interface on a private session bus, in one run:
//  1. A PageCount round trip (a property read from another connection). Target: at most 2 ms;
//     the bus daemon's own round trip (GetId) is printed beside it as the floor.
//  2. InsertBlankPage in the middle of a 2000-page document. Target: at most 50 ms.
//  3. PlainText of a document against pdftotext on the same file. Target: at most 1.2 times.
//  4. DuplicatePagesTo of the 2000-page document into a one-page one, then SaveAs, against
//     qpdf --empty --pages joining the two files. Target: at most 2 times.
//
// Usage: scripting-bench TEXT.pdf PAGES.pdf   (bench/compare-scripting makes the text file and
// finds the 2000-page one)

#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptingService.h"

#include "ToolTiming.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/prctl.h>

namespace {

// A bus of the bench's own, stopped with it.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Stopped with the bench, also when it is killed.
        m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address;

private:
    QProcess m_daemon;
};

// Milliseconds of one blocking call; run on the client's thread while the main thread serves.
double timedCall(QDBusConnection &client, const QDBusMessage &message, QDBusMessage *reply = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    const QDBusMessage answer = client.call(message, QDBus::Block, 600000);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (answer.type() == QDBusMessage::ErrorMessage)
        std::fprintf(stderr, "call failed: %s\n", qPrintable(answer.errorMessage()));
    if (reply)
        *reply = answer;
    return elapsed;
}

QDBusMessage documentCall(const QString &path, const QString &interface, const QString &method,
                          const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(ScriptingService::kServiceName, path, interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage propertyGet(const QString &path, const QString &name)
{
    return documentCall(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                        {QStringLiteral("org.folvex.Document"), name});
}

QString open(QDBusConnection &client, const QString &file)
{
    QDBusMessage reply;
    timedCall(client,
              documentCall(ScriptingService::kObjectPath, QStringLiteral("org.folvex.Application"),
                           QStringLiteral("Open"), {file, QString()}),
              &reply);
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

// Closes every document on the main thread, where the documents live.
void closeAll(OpenedDocuments &documents)
{
    QMetaObject::invokeMethod(
        qApp,
        [&documents] {
            for (const auto &document : documents.documents())
                documents.close(document);
        },
        Qt::BlockingQueuedConnection);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: scripting-bench TEXT.pdf PAGES.pdf\n");
        return 2;
    }
    PrivateBus bus;
    if (bus.address.isEmpty()) {
        std::fprintf(stderr, "dbus-daemon could not be started\n");
        return 1;
    }
    OpenedDocuments documents;
    ScriptingService service(documents, QDBusConnection::connectToBus(bus.address, QStringLiteral("bench-service")));
    if (!service.registerOnBus())
        return 1;
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("bench-client"));
    // The calls come from a thread of their own, as from another program, while this one serves.
    std::thread caller([&] {
        const QString pages = open(client, arguments.at(2));
        std::vector<double> roundTrips;
        std::vector<double> daemonTrips;
        const QDBusMessage getId = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
        for (int run = 0; run < 200; ++run) {
            roundTrips.push_back(timedCall(client, propertyGet(pages, QStringLiteral("PageCount"))));
            daemonTrips.push_back(timedCall(client, getId));
        }
        std::printf(
            "PageCount round trip: %.3f ms (median of 200; target at most 2 ms); the bus daemon's GetId: %.3f ms\n",
            median(roundTrips), median(daemonTrips));

        QDBusMessage count;
        timedCall(client, propertyGet(pages, QStringLiteral("PageCount")), &count);
        const uint middle = count.arguments().value(0).value<QDBusVariant>().variant().toUInt() / 2;
        double bestInsert = 1e12;
        for (int run = 0; run < 5; ++run)
            bestInsert = std::min(bestInsert,
                                  timedCall(client,
                                            documentCall(pages, QStringLiteral("org.folvex.Document"),
                                                         QStringLiteral("InsertBlankPage"), {middle})));
        std::printf("InsertBlankPage in a %u-page document: %.1f ms (best of 5; target at most 50 ms)\n", middle * 2,
                    bestInsert);

        double bestText = 1e12;
        for (int run = 0; run < 3; ++run) {
            // A fresh open each time: the text is read from the file, as pdftotext reads it.
            closeAll(documents);
            const QString text = open(client, arguments.at(1));
            bestText = std::min(bestText, timedCall(client, propertyGet(text, QStringLiteral("PlainText"))));
            closeAll(documents);
        }
        const double pdftotext
            = bestToolRun(QStringLiteral("pdftotext"), {arguments.at(1), QStringLiteral("/dev/null")}, 3);
        std::printf("PlainText: %.1f ms, pdftotext %.1f ms, ratio %.2f (best of 3; target at most 1.2)\n", bestText,
                    pdftotext, bestText / pdftotext);

        QTemporaryDir folder;
        const QString onePage = folder.filePath(QStringLiteral("one.pdf"));
        const QString joined = folder.filePath(QStringLiteral("joined.pdf"));
        QProcess::execute(QStringLiteral("qpdf"),
                          {QStringLiteral("--empty"), QStringLiteral("--pages"), arguments.at(2), QStringLiteral("1"),
                           QStringLiteral("--"), onePage});
        double bestDuplicate = 1e12;
        for (int run = 0; run < 3; ++run) {
            closeAll(documents);
            const QString source = open(client, arguments.at(2));
            const QString target = open(client, onePage);
            const QString document = QStringLiteral("org.folvex.Document");
            const double duplicate
                = timedCall(client, documentCall(source, document, QStringLiteral("DuplicatePagesTo"),
                                                 {QVariant::fromValue(QDBusObjectPath(target))}));
            const double save = timedCall(client, documentCall(target, document, QStringLiteral("SaveAs"),
                                                               {folder.filePath(QStringLiteral("ours.pdf"))}));
            bestDuplicate = std::min(bestDuplicate, duplicate + save);
        }
        closeAll(documents);
        const double qpdf = bestToolRun(QStringLiteral("qpdf"),
                                        {QStringLiteral("--empty"), QStringLiteral("--pages"), onePage, arguments.at(2),
                                         QStringLiteral("--"), joined},
                                        3);
        std::printf("DuplicatePagesTo and SaveAs: %.1f ms, qpdf %.1f ms, ratio %.2f (best of 3; target at most 2)\n",
                    bestDuplicate, qpdf, bestDuplicate / qpdf);
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit);
    });
    application.exec();
    caller.join();
    return 0;
}
