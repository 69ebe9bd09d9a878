#pragma once

#include <QString>

using namespace Qt::StringLiterals;

// The application's name, versions and bundled data, as titles, reports and start-up use them.
inline const QString QBAppDelegateAppName = u"Folvex"_s;

class ApplicationInfo
{
public:
    // The version users see ("0.1").
    static QString appVersion();
    // The build version: each build's bundled data is checked once.
    static QString buildVersion();
    // The running system's kernel version as "major.minor.patch".
    static QString OSVersionString();
    // User-visible titles and messages pass through here; they are returned unchanged.
    static QString perhapsProString(const QString &text);
    // The folder of the bundled data: share/folvex beside the program's bin/ folder.
    static QString bundledDataPath();
    // The language code sent to the news server ("en").
    static QString isoLanguageCode();
};
