/*
 * Checks the files listed in MANIFEST against the disk and remembers the build version that
 * passed. The stored version is looked at first, so a build that passed does not open the manifest
 * again.
 */
#include "platform/ManifestCheck.h"

#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString lastManifestCheckVersionKey = u"lastManifestCheckVersion"_s;

} // namespace

ManifestCheck::ManifestCheck(UserDefaults &defaults, const QString &dataPath, const QString &buildVersion)
    : m_defaults(defaults), m_dataPath(dataPath), m_buildVersion(buildVersion)
{
}

bool ManifestCheck::run()
{
    if (m_defaults.hasStoredValue(lastManifestCheckVersionKey)
        && m_defaults.stringForKey(lastManifestCheckVersionKey) == m_buildVersion)
        return true;

    QFile manifest(m_dataPath + u"/MANIFEST"_s);
    if (!manifest.open(QIODevice::ReadOnly)) {
        QBLogging::write(u"Error reading manifest: %1"_s.arg(manifest.errorString()));
        return false;
    }
    bool complete = true;
    // An empty piece (as between CR and LF) names the data folder itself, which exists.
    const QStringList pieces = QString::fromUtf8(manifest.readAll()).split(QRegularExpression(u"[\r\n]"_s));
    // The loop goes on after a missing file, so one run logs them all.
    for (const QString &piece : pieces) {
        const QString path = piece.isEmpty() ? m_dataPath : m_dataPath + u'/' + piece;
        if (!QFileInfo::exists(path)) {
            QBLogging::write(u"Manifest: Missing expected file: %1"_s.arg(path));
            complete = false;
        }
    }
    // The version is stored only after a full pass; after a failure the next run checks everything
    // again.
    if (complete)
        m_defaults.setObject(lastManifestCheckVersionKey, m_buildVersion);
    return complete;
}
