#include "support/LocalPki.h"

#include "support/TestPki.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/file.h>

namespace {

// Probes of a starting server, a quarter second apart: a loaded machine starts them slowly.
constexpr int kReadinessAttempts = 40;

// Replaces what the file held; false when it cannot be opened or takes fewer bytes than given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}

// `flock` blocks here until another fixture closes its lock file, so construction can take as long
// as that fixture lives.
LocalPki::LocalPki() : m_portsLock(QDir::temp().filePath(QStringLiteral("folvex-test-pki-%1.lock").arg(kFirstPort)))
{
    // Without the lock file (another user's, say) the servers may still start, or the readiness
    // probes find the ports taken and the fixture is not ready.
    if (m_portsLock.open(QIODevice::ReadWrite))
        flock(m_portsLock.handle(), LOCK_EX);
    // The order matters: the servers read their certificates, keys and list from the folder that
    // `copyAuthority` fills.
    m_ready = !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() && copyAuthority() && startServers();
}

// `kill` only asks for the end of a process; waiting for it frees the ports before the members are
// destroyed and the lock lets the next fixture in.
LocalPki::~LocalPki()
{
    for (const auto &responder : m_responders) {
        responder->kill();
        responder->waitForFinished();
    }
}

// Blocks for up to 60 seconds. A failed start, a timeout, a crash and a non-zero exit code all
// count as failure, and `ok` is set in both outcomes.
QByteArray LocalPki::openssl(const QStringList &arguments, bool *ok) const
{
    QProcess process;
    process.setWorkingDirectory(m_folder.path());
    process.start(QStringLiteral("openssl"), arguments);
    const bool finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (ok)
        *ok = finished;
    return finished ? process.readAllStandardOutput() : QByteArray();
}

// Starts an OCSP responder that signs with the key of `signer`, then polls it; false after 40
// unanswered probes, which is at least 10 seconds of pauses.
bool LocalPki::startResponder(quint16 port, const QString &signer)
{
    auto responder = std::make_unique<QProcess>();
    responder->setWorkingDirectory(m_folder.path());
    responder->start(QStringLiteral("openssl"),
                     {QStringLiteral("ocsp"), QStringLiteral("-index"), QStringLiteral("index.txt"), QStringLiteral("-port"),
                      QString::number(port), QStringLiteral("-rsigner"), signer + QStringLiteral(".pem"), QStringLiteral("-rkey"),
                      signer + QStringLiteral(".key"), QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-ignore_err")});
    // Handed over before the probes, so the destructor stops the process even when it never
    // becomes ready.
    m_responders.push_back(std::move(responder));
    // Ready once it answers a query with an answer of ours (not another program's on the same port).
    for (int attempt = 0; attempt < kReadinessAttempts; ++attempt) {
        bool answered = false;
        // `-VAfile` names the signer's own certificate as trusted, so the impostor's answers can
        // pass this probe too, though the authority did not issue its certificate.
        openssl({QStringLiteral("ocsp"), QStringLiteral("-issuer"), QStringLiteral("ca.pem"), QStringLiteral("-cert"),
                 QStringLiteral("good.pem"), QStringLiteral("-url"), QStringLiteral("http://127.0.0.1:%1/").arg(port),
                 QStringLiteral("-CAfile"), QStringLiteral("ca.pem"), QStringLiteral("-VAfile"), signer + QStringLiteral(".pem"),
                 QStringLiteral("-timeout"), QStringLiteral("1")},
                &answered);
        if (answered)
            return true;
        QThread::msleep(250);
    }
    return false;
}

// Serves the whole folder, so the list is found at /ca.crl and files added later are served as
// well.
bool LocalPki::publishRevocationList(quint16 port)
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        return false;
    auto server = std::make_unique<QProcess>();
    server->start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                                              QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                              QStringLiteral("--directory"), m_folder.path()});
    m_responders.push_back(std::move(server));
    return servesList(listUrl(port, false), true);
}

bool LocalPki::publishRevocationListSecurely(quint16 port, const QString &certificate)
{
    auto server = std::make_unique<QProcess>();
    // `-WWW` resolves requested paths against the working directory, and the certificate and key
    // names are relative to it too.
    server->setWorkingDirectory(m_folder.path());
    server->start(QStringLiteral("openssl"),
                  {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:%1").arg(port),
                   QStringLiteral("-cert"), certificate + QStringLiteral(".pem"), QStringLiteral("-key"),
                   certificate + QStringLiteral(".key"), QStringLiteral("-WWW"), QStringLiteral("-quiet")});
    m_responders.push_back(std::move(server));
    // Only "server" is a certificate for 127.0.0.1. With "good" the name check must be off, or the
    // probe would never succeed.
    return servesList(listUrl(port, true), certificate == u"server");
}

bool LocalPki::servesList(const QString &url, bool checkName) const
{
    // Ready once it serves this list (not another program's on the same port); an https server must
    // satisfy a client that trusts only this authority.
    const QString probe = QStringLiteral("import ssl, sys, urllib.request; "
                                         "trust = ssl.create_default_context(cafile=sys.argv[2]); "
                                         "trust.check_hostname = sys.argv[4] == '1'; "
                                         "sys.exit(urllib.request.urlopen(sys.argv[3], timeout=1, context=trust).read() "
                                         "!= open(sys.argv[1], 'rb').read())");
    // The script exits with the result of a comparison: equal bytes give False, which is exit code
    // 0, and different bytes give 1. A refused connection or failed TLS handshake raises an
    // exception, which also ends in a non-zero code.
    for (int attempt = 0; attempt < kReadinessAttempts; ++attempt) {
        QProcess client;
        client.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), probe, path(QStringLiteral("ca.crl")), path(QStringLiteral("ca.pem")), url,
                      checkName ? QStringLiteral("1") : QStringLiteral("0")});
        if (client.waitForFinished(5000) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0)
            return true;
        QThread::msleep(250);
    }
    return false;
}

// Stops at the first file that cannot be copied; `QFile::copy` does not overwrite, so it relies on
// the folder being new.
bool LocalPki::copyAuthority()
{
    const QDir authority(TestPki::path(QString()));
    for (const QString &name : authority.entryList(QDir::Files))
        if (!QFile::copy(authority.filePath(name), path(name)))
            return false;
    // Written by each time-stamp reply.
    return writeFile(path(QStringLiteral("tsaserial")), "01\n");
}

bool LocalPki::startServers()
{
    // Ports 29412 to 29414 serve the list, 29410 and 29411 answer OCSP queries. A failure skips
    // the remaining servers, and those already started run until destruction.
    return publishRevocationList(kFirstPort + 2) && publishRevocationListSecurely(kFirstPort + 3, QStringLiteral("server"))
        && publishRevocationListSecurely(kFirstPort + 4, QStringLiteral("good"))
        && startResponder(kFirstPort, QStringLiteral("responder")) && startResponder(kFirstPort + 1, QStringLiteral("impostor"));
}
