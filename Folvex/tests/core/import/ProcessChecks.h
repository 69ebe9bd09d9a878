#pragma once

#include <QFile>
#include <QString>

#include <sys/types.h>

// Whether the process is alive and not a zombie waiting for its parent's successor to collect it.
inline bool processIsRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.size() > afterName + 2 && line[afterName + 2] != 'Z';
}
