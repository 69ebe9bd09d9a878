#include "model/document/OpenedCopyFolder.h"

#include "platform/ApplicationInfo.h"
#include "platform/UniqueNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString lockName = u"run.lock"_s;
const QString recoveredName = u"Recovered"_s;

// Held until the program ends; a program that does not end normally leaves the lock stale.
std::unique_ptr<QLockFile> &sessionLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// A lock that only the end of its process frees: never stale by its age alone.
std::unique_ptr<QLockFile> runLock(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockName));
    lock->setStaleLockTime(0);
    return lock;
}

// A run's folder whose run has ended: its lock is free, or its process is gone.
bool runEnded(const QString &folder)
{
    return runLock(folder)->tryLock(0);
}

// The newest version of a document first: the changes autosaved, then the file as opened,
// then as last saved.
int versionRank(const QString &fileName)
{
    static const QStringList newestFirst{u" (Autosaved)"_s, u" (Last Opened)"_s, u" (Last Saved)"_s};
    for (qsizetype rank = 0; rank < newestFirst.size(); ++rank) {
        if (fileName.contains(newestFirst.at(rank)))
            return int(rank);
    }
    return int(newestFirst.size());
}

void removeFolderWhenEmpty(const QString &folder)
{
    QDir dir(folder);
    QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.removeAll(lockName);
    if (entries.isEmpty())
        dir.removeRecursively();
}

} // namespace

QString OpenedCopyFolder::root()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + QBAppDelegateAppName
        + u"/Last Opened"_s;
}

QString OpenedCopyFolder::sessionFolder()
{
    auto &lock = sessionLock();
    // The folder is made again where it went, or where the data folder moved.
    if (lock && QFileInfo::exists(lock->fileName()) && QFileInfo(lock->fileName()).absoluteDir().absolutePath().startsWith(root()))
        return QFileInfo(lock->fileName()).absolutePath();
    lock.reset();
    const QString folder = uniquePath(root() + u"/Run "_s + QString::number(QCoreApplication::applicationPid()));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    auto made = runLock(folder);
    if (!made->tryLock(0))
        return {};
    lock = std::move(made);
    return folder;
}

QStringList OpenedCopyFolder::leftOverCopies()
{
    QStringList copies;
    const QString own = sessionLock() ? QFileInfo(sessionLock()->fileName()).absolutePath() : QString();
    for (const QFileInfo &run : QDir(root()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed)) {
        if (run.fileName() == recoveredName || run.absoluteFilePath() == own || !runEnded(run.absoluteFilePath()))
            continue;
        QFileInfoList runCopies = QDir(run.absoluteFilePath()).entryInfoList({u"*.pdf"_s}, QDir::Files, QDir::Name);
        std::stable_sort(runCopies.begin(), runCopies.end(), [](const QFileInfo &one, const QFileInfo &other) {
            return versionRank(one.fileName()) < versionRank(other.fileName());
        });
        for (const QFileInfo &copy : runCopies)
            copies.append(copy.absoluteFilePath());
    }
    return copies;
}

QStringList OpenedCopyFolder::recover(const QStringList &copies)
{
    const QString recovered = root() + u'/' + recoveredName;
    QDir().mkpath(recovered);
    QStringList moved;
    for (const QString &copy : copies) {
        const QString target = uniquePath(recovered + u'/' + QFileInfo(copy).fileName());
        // A copy that cannot move is opened where it is.
        moved.append(!target.isEmpty() && QFile::rename(copy, target) ? target : copy);
        removeFolderWhenEmpty(QFileInfo(copy).absolutePath());
    }
    return moved;
}

void OpenedCopyFolder::discard(const QStringList &copies)
{
    for (const QString &copy : copies) {
        QFile::remove(copy);
        removeFolderWhenEmpty(QFileInfo(copy).absolutePath());
    }
}
