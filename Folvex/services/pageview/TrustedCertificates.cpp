/*
 * Keeps the accepted certificates as files in one folder, with no index or copy in memory, so each
 * question is answered from disk. A certificate's file name is computed from its own bytes, so
 * storing, looking up and removing reach the same path without a search. Listing reads the folder
 * and puts each file's bytes through the same check as a single lookup.
 */
#include "services/pageview/TrustedCertificates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

QString TrustedCertificates::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("TrustedCertificates"));
}

TrustedCertificates::TrustedCertificates(QString folder) : m_folder(std::move(folder))
{
}

QString TrustedCertificates::fingerprint(const QByteArray &certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate, QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString TrustedCertificates::pathOf(const QByteArray &certificate) const
{
    // Lower-case hex without the colons shown to the user; another form here would leave files
    // already stored unfound.
    const QByteArray digest = QCryptographicHash::hash(certificate, QCryptographicHash::Sha256).toHex();
    return QDir(m_folder).filePath(QString::fromLatin1(digest) + QStringLiteral(".der"));
}

bool TrustedCertificates::isTrusted(const QByteArray &certificate) const
{
    QFile file(pathOf(certificate));
    // The name is the digest; the bytes are compared too, so a file put there by hand under
    // another certificate's name trusts nothing.
    return !certificate.isEmpty() && file.open(QIODevice::ReadOnly) && file.readAll() == certificate;
}

bool TrustedCertificates::trust(const QByteArray &certificate)
{
    if (certificate.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    // The bytes replace an earlier file only at commit, so a failed or short write leaves that
    // file as it was.
    QSaveFile file(pathOf(certificate));
    return file.open(QIODevice::WriteOnly) && file.write(certificate) == certificate.size() && file.commit();
}

bool TrustedCertificates::distrust(const QByteArray &certificate)
{
    return QFile::remove(pathOf(certificate));
}

QList<QByteArray> TrustedCertificates::certificates() const
{
    QList<QByteArray> found;
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("*.der")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (isTrusted(bytes))
                found.append(bytes);
        }
    }
    return found;
}
