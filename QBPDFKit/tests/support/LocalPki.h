#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A small certificate authority made with the openssl command in a temporary folder: a root,
// leaves issued by it (as PKCS#12 files with password "pw"), an OCSP responder certificate, a
// time-stamping certificate, and a self-signed impostor. Its OCSP responders and list server run on 127.0.0.1
// for the fixture's lifetime.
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
    QString ocspUrl(bool impostor) const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port + (impostor ? 1 : 0)); }
    // The address of the authority's revocation list, over http or https.
    QString listUrl(bool secure) const { return listUrl(m_port + (secure ? 3 : 2), secure); }
    QString misnamedListUrl() const { return listUrl(m_port + 4, true); }
    // Runs openssl in the folder; standard output, or empty with `ok` false.
    QByteArray openssl(const QStringList &arguments, bool *ok = nullptr) const;

private:
    bool make();
    bool issue(const QString &name, const QString &extensions);
    bool startResponder(quint16 port, const QString &signer);
    // The authority's revocation list, served over http on 127.0.0.1.
    bool publishRevocationList(quint16 port);
    bool publishRevocationListSecurely(quint16 port, const QString &certificate);
    bool servesList(const QString &url, bool checkName) const;
    static QString listUrl(quint16 port, bool secure)
    {
        return (secure ? QStringLiteral("https://127.0.0.1:%1/ca.crl") : QStringLiteral("http://127.0.0.1:%1/ca.crl")).arg(port);
    }

    QTemporaryDir m_folder;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QProcess>> m_responders;
    bool m_ready = false;
};
