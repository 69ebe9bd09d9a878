#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The checked-in test authority (tests/pki, see make-pki.sh there for its certificates: a root,
// leaves issued by it as PKCS#12 files, an OCSP responder certificate, a time-stamping
// certificate, and a self-signed impostor), copied to a temporary folder where tests may add
// files. Its OCSP responders and list servers run on 127.0.0.1 for the fixture's lifetime, on
// the fixed ports its certificates name: so one fixture at a time serves on this machine, and
// the others wait for it.
class LocalPki
{
public:
    // The leaves: "good", "revoked" (revoked), "forged" (its OCSP address is answered by the
    // impostor), "dead" (its OCSP and revocation list addresses never answer), and "listed"
    // and "struck" (revoked), which name only a revocation list, served over http, and "secure",
    // whose revocation list is served over https (by "server", a certificate for 127.0.0.1; also,
    // at `misnamedListUrl`, by "good", a certificate of the authority for another name).
    LocalPki();
    ~LocalPki();

    bool ready() const { return m_ready; }
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // The genuine OCSP responder's address, or the impostor's.
    QString ocspUrl(bool impostor) const { return QStringLiteral("http://127.0.0.1:%1/").arg(kFirstPort + (impostor ? 1 : 0)); }
    // The address of the authority's revocation list, over http or https.
    QString listUrl(bool secure) const { return listUrl(kFirstPort + (secure ? 3 : 2), secure); }
    QString misnamedListUrl() const { return listUrl(kFirstPort + 4, true); }
    // Runs openssl in the folder; standard output, or empty with `ok` false.
    QByteArray openssl(const QStringList &arguments, bool *ok = nullptr) const;

private:
    // The first of the ports the certificates name (tests/pki/ca.cnf): the responder, then the
    // impostor's responder, the list over http, over https, and over https by "good".
    static constexpr quint16 kFirstPort = 29410;

    bool copyAuthority();
    bool startServers();
    bool startResponder(quint16 port, const QString &signer);
    // The authority's revocation list, served over http on 127.0.0.1.
    bool publishRevocationList(quint16 port);
    bool publishRevocationListSecurely(quint16 port, const QString &certificate);
    bool servesList(const QString &url, bool checkName) const;
    static QString listUrl(quint16 port, bool secure)
    {
        return (secure ? QStringLiteral("https://127.0.0.1:%1/ca.crl") : QStringLiteral("http://127.0.0.1:%1/ca.crl")).arg(port);
    }

    // Held while the servers run; released last.
    QFile m_portsLock;
    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<QProcess>> m_responders;
    bool m_ready = false;
};
