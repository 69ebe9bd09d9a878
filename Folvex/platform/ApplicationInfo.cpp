/*
 * Answers questions about the program and the system from build-time constants, Qt and the
 * program's own folder, keeping no state.
 */
#include "platform/ApplicationInfo.h"

#include <QCoreApplication>
#include <QLocale>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>

QString ApplicationInfo::appVersion()
{
    return QStringLiteral(FOLVEX_VERSION);
}

QString ApplicationInfo::buildVersion()
{
    return QStringLiteral(FOLVEX_VERSION);
}

QString ApplicationInfo::OSVersionString()
{
    // Only leading numbers count: 6.8.0-45-generic gives 6.8.0, and 10.0 gives 10.0.0. Text that
    // does not start with a digit gives 0.0.0.
    const QRegularExpressionMatch match =
        QRegularExpression(u"^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s).match(QSysInfo::kernelVersion());
    const auto part = [&match](int index) { return match.captured(index).isEmpty() ? u"0"_s : match.captured(index); };
    return part(1) + u'.' + part(2) + u'.' + part(3);
}

QString ApplicationInfo::perhapsProString(const QString &text)
{
    return text;
}

QString ApplicationInfo::bundledDataPath()
{
    return QCoreApplication::applicationDirPath() + u"/../share/folvex"_s;
}

QString ApplicationInfo::isoLanguageCode()
{
    // The territory is cut off: pt_BR gives pt.
    return QLocale().name().section(u'_', 0, 0).toLower();
}
