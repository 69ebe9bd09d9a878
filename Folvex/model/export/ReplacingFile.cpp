#include "model/export/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

ReplacingFile::ReplacingFile(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath())
    , m_file(QFileInfo(m_target).dir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(m_target).fileName())))
{
}

bool ReplacingFile::open()
{
    return m_file.open();
}

bool ReplacingFile::commit()
{
    if (!m_file.flush())
        return false;
    std::error_code error;
    std::filesystem::rename(m_file.fileName().toStdString(), m_target.toStdString(), error);
    if (error)
        return false;
    // The file now is the target; nothing is left to remove.
    m_file.setAutoRemove(false);
    // Temporary files are private; the result is an ordinary file like any other the user writes.
    QFile::setPermissions(m_target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}
