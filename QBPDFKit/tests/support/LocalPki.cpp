#include "support/LocalPki.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

namespace {

// Probes of a starting server, a quarter second apart: a loaded machine starts them slowly.
constexpr int kReadinessAttempts = 40;

QByteArray configuration(quint16 port)
{
    const QByteArray good = QByteArray::number(port);
    const QByteArray impostor = QByteArray::number(port + 1);
    const QByteArray lists = QByteArray::number(port + 2);
    const QByteArray secureLists = QByteArray::number(port + 3);
    return "[ ca ]\ndefault_ca = authority\n"
           "[ authority ]\ndir = .\ndatabase = index.txt\nnew_certs_dir = .\ncertificate = ca.pem\nprivate_key = ca.key\n"
           "serial = serial\ndefault_md = sha256\ndefault_days = 30\ndefault_crl_days = 30\npolicy = any\nunique_subject = no\n"
           "[ any ]\ncommonName = supplied\n"
           "[ good ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, nonRepudiation\n"
           "authorityInfoAccess = OCSP;URI:http://127.0.0.1:" + good + "/\n"
           "[ forged ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, nonRepudiation\n"
           "authorityInfoAccess = OCSP;URI:http://127.0.0.1:" + impostor + "/\n"
           "[ dead ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, nonRepudiation\n"
           "authorityInfoAccess = OCSP;URI:http://10.255.255.1/\ncrlDistributionPoints = URI:http://10.255.255.1/ca.crl\n"
           "[ listed ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, nonRepudiation\n"
           "crlDistributionPoints = URI:http://127.0.0.1:" + lists + "/ca.crl\n"
           "[ secure ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, nonRepudiation\n"
           "crlDistributionPoints = URI:https://127.0.0.1:" + secureLists + "/ca.crl\n"
           "[ server ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, keyEncipherment\n"
           "extendedKeyUsage = serverAuth\nsubjectAltName = IP:127.0.0.1\n"
           "[ responder ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature\nextendedKeyUsage = critical, OCSPSigning\n"
           "[ stamper ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature, nonRepudiation\n"
           "extendedKeyUsage = critical, timeStamping\n"
           "[ tsa ]\ndefault_tsa = stamping\n"
           "[ stamping ]\nserial = tsaserial\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\ndigests = sha256\n"
           "ess_cert_id_alg = sha256\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}

LocalPki::LocalPki()
{
    m_ready = !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() && make();
}

LocalPki::~LocalPki()
{
    for (const auto &responder : m_responders) {
        responder->kill();
        responder->waitForFinished();
    }
}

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

bool LocalPki::issue(const QString &name, const QString &extensions)
{
    bool requested = false;
    bool signedByCa = false;
    bool exported = false;
    openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".csr"),
             QStringLiteral("-subj"), QStringLiteral("/CN=") + name},
            &requested);
    openssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
             QStringLiteral("-extensions"), extensions, QStringLiteral("-in"), name + QStringLiteral(".csr"), QStringLiteral("-out"), name + QStringLiteral(".pem")},
            &signedByCa);
    openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), name + QStringLiteral(".key"), QStringLiteral("-in"),
             name + QStringLiteral(".pem"), QStringLiteral("-certfile"), QStringLiteral("ca.pem"), QStringLiteral("-out"), name + QStringLiteral(".p12"),
             QStringLiteral("-passout"), QStringLiteral("pass:pw")},
            &exported);
    return requested && signedByCa && exported;
}

bool LocalPki::startResponder(quint16 port, const QString &signer)
{
    auto responder = std::make_unique<QProcess>();
    responder->setWorkingDirectory(m_folder.path());
    responder->start(QStringLiteral("openssl"),
                     {QStringLiteral("ocsp"), QStringLiteral("-index"), QStringLiteral("index.txt"), QStringLiteral("-port"),
                      QString::number(port), QStringLiteral("-rsigner"), signer + QStringLiteral(".pem"), QStringLiteral("-rkey"),
                      signer + QStringLiteral(".key"), QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-ignore_err")});
    m_responders.push_back(std::move(responder));
    // Ready once it answers a query with an answer of ours (not another run's on the same port).
    for (int attempt = 0; attempt < kReadinessAttempts; ++attempt) {
        bool answered = false;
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

bool LocalPki::publishRevocationList(quint16 port)
{
    bool generated = false;
    bool converted = false;
    openssl({QStringLiteral("ca"), QStringLiteral("-config"), QStringLiteral("ca.cnf"), QStringLiteral("-gencrl"),
             QStringLiteral("-out"), QStringLiteral("ca.crl.pem")},
            &generated);
    openssl({QStringLiteral("crl"), QStringLiteral("-in"), QStringLiteral("ca.crl.pem"), QStringLiteral("-outform"),
             QStringLiteral("DER"), QStringLiteral("-out"), QStringLiteral("ca.crl")},
            &converted);
    if (!generated || !converted || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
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
    server->setWorkingDirectory(m_folder.path());
    server->start(QStringLiteral("openssl"),
                  {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:%1").arg(port),
                   QStringLiteral("-cert"), certificate + QStringLiteral(".pem"), QStringLiteral("-key"),
                   certificate + QStringLiteral(".key"), QStringLiteral("-WWW"), QStringLiteral("-quiet")});
    m_responders.push_back(std::move(server));
    return servesList(listUrl(port, true), certificate == u"server");
}

bool LocalPki::servesList(const QString &url, bool checkName) const
{
    // Ready once it serves this list (not another run's on the same port); an https server must
    // satisfy a client that trusts only this authority.
    const QString probe = QStringLiteral("import ssl, sys, urllib.request; "
                                         "trust = ssl.create_default_context(cafile=sys.argv[2]); "
                                         "trust.check_hostname = sys.argv[4] == '1'; "
                                         "sys.exit(urllib.request.urlopen(sys.argv[3], timeout=1, context=trust).read() "
                                         "!= open(sys.argv[1], 'rb').read())");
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

bool LocalPki::make()
{
    m_port = quint16(QRandomGenerator::global()->bounded(20000, 60000));
    if (!writeFile(path(QStringLiteral("ca.cnf")), configuration(m_port)) || !writeFile(path(QStringLiteral("index.txt")), {})
        || !writeFile(path(QStringLiteral("serial")), "1000\n") || !writeFile(path(QStringLiteral("tsaserial")), "01\n"))
        return false;
    bool root = false;
    bool impostor = false;
    bool revoked = false;
    openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
             QStringLiteral("ca.pem"), QStringLiteral("-subj"), QStringLiteral("/CN=Test Root"), QStringLiteral("-days"),
             QStringLiteral("30"), QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
             QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            &root);
    openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("impostor.key"), QStringLiteral("-out"),
             QStringLiteral("impostor.pem"), QStringLiteral("-subj"), QStringLiteral("/CN=Impostor"), QStringLiteral("-days"),
             QStringLiteral("30"), QStringLiteral("-addext"), QStringLiteral("extendedKeyUsage=critical,timeStamping")},
            &impostor);
    if (!root || !impostor)
        return false;
    const std::pair<const char *, const char *> leaves[] = {
        {"good", "good"}, {"revoked", "good"},       {"forged", "forged"},   {"dead", "dead"},
        {"listed", "listed"}, {"struck", "listed"}, {"responder", "responder"}, {"stamper", "stamper"},
        {"secure", "secure"}, {"server", "server"}};
    for (const auto &[name, extensions] : leaves)
        if (!issue(QString::fromLatin1(name), QString::fromLatin1(extensions)))
            return false;
    for (const char *name : {"revoked", "struck"}) {
        openssl({QStringLiteral("ca"), QStringLiteral("-config"), QStringLiteral("ca.cnf"), QStringLiteral("-revoke"),
                 QString::fromLatin1(name) + QStringLiteral(".pem")},
                &revoked);
        if (!revoked)
            return false;
    }
    return publishRevocationList(m_port + 2) && publishRevocationListSecurely(m_port + 3, QStringLiteral("server"))
        && publishRevocationListSecurely(m_port + 4, QStringLiteral("good"))
        && startResponder(m_port, QStringLiteral("responder")) && startResponder(m_port + 1, QStringLiteral("impostor"));
}
