#pragma once

#include <QString>

class UserDefaults;

// The check that every bundled data file named in the data folder's MANIFEST exists, once per
// build: a build whose data was found complete is not checked again.
class ManifestCheck
{
public:
    ManifestCheck(UserDefaults &defaults, const QString &dataPath, const QString &buildVersion);

    // True when the data is complete (or was found complete for this build before). Logs each
    // missing file; an unreadable MANIFEST fails. Main thread.
    bool run();

private:
    UserDefaults &m_defaults;
    QString m_dataPath;
    QString m_buildVersion;
};
