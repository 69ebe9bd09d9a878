/*
 * Walks a folder tree depth-first in name order and hands each wanted path to a callback. Two sets
 * of canonical paths steer it: one keeps an item reached by several links from being reported
 * twice, the other keeps a folder from being entered twice. A false from any level travels
 * straight up and ends the walk.
 */
#include "model/imprints/RZFileWalk.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

namespace RZFileWalk {

namespace {

struct Walk
{
    // References to the caller's arguments, so a Walk must not outlive the enumerateFiles call
    // that makes it.
    const std::optional<QStringList> &extensions;
    const std::function<bool(const QString &)> &visit;
    QString *error;
    QSet<QString> seen;
    bool stopped = false;

    bool wanted(const QFileInfo &info) const
    {
        // The suffix is the part after the last dot, without the dot: "a.tar.gz" matches "gz".
        // Folders go through the same test as files.
        return !extensions || extensions->contains(info.suffix(), Qt::CaseInsensitive);
    }

    // Reports `info` once; false when the walk must end.
    bool report(const QFileInfo &info)
    {
        const QString canonical = info.canonicalFilePath();
        if (seen.contains(canonical))
            return true;
        seen.insert(canonical);
        if (wanted(info) && !visit(info.absoluteFilePath())) {
            // Ending the walk this way leaves *error untouched, unlike an unreadable folder.
            stopped = true;
            return false;
        }
        return true;
    }

    bool walkFolder(const QFileInfo &folder, QSet<QString> &walked)
    {
        const QString canonical = folder.canonicalFilePath();
        if (walked.contains(canonical))
            return true;
        // Marked before descending, so a link back to a parent folder cannot cause endless
        // recursion.
        walked.insert(canonical);
        const QDir dir(folder.absoluteFilePath());
        if (!dir.isReadable()) {
            if (error)
                *error = QStringLiteral("Cannot read the folder %1").arg(folder.absoluteFilePath());
            return false;
        }
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (!entry.exists())
                continue; // a dangling link
            // Descending comes first, so a folder's contents are reported before the folder
            // itself.
            if (entry.isDir() && !walkFolder(entry, walked))
                return false;
            if (!report(entry))
                return false;
        }
        return true;
    }
};

} // namespace

bool enumerateFiles(const QString &path, const std::optional<QStringList> &extensions,
                    const std::function<bool(const QString &)> &visit, QString *error)
{
    const QFileInfo start(path);
    if (!start.exists()) {
        if (error)
            *error = QStringLiteral("No such file or folder: %1").arg(path);
        return false;
    }
    Walk walk{extensions, visit, error, {}};
    QSet<QString> walked;
    // A single file still has to pass the extension test; if it does not, the visitor is not
    // called and the answer is true.
    if (!start.isDir())
        return walk.report(start);
    return walk.walkFolder(start, walked) && !walk.stopped;
}

int numberOfProcessors()
{
    // At least 1, whatever Qt reports.
    return std::max(1, QThread::idealThreadCount());
}

} // namespace RZFileWalk
