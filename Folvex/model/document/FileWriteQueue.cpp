#include "model/document/FileWriteQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThreadPool>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QThreadPool &queueThread()
{
    // One thread: the pool runs its tasks in the order they were started.
    struct SingleThreadPool : QThreadPool
    {
        SingleThreadPool() { setMaxThreadCount(1); }
    };
    static SingleThreadPool pool;
    return pool;
}

} // namespace

QString FileWriteQueue::writeFailure(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return u"The disk is full."_s;
    return u"The file could not be written: %1."_s.arg(qt_error_string(error));
}

QString FileWriteQueue::writeSafely(const QString &path, const QByteArray &data)
{
    // A link is followed: the file it names gets the bytes, the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path;
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray temporary;
    int file = -1;
    // Made with the mode a new file gets (the umask applies), unlike a temporary file's.
    for (int attempt = 0; file < 0 && attempt < 100; ++attempt) {
        temporary = targetName + ".folvex-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 && errno != EEXIST)
            return writeFailure(errno);
    }
    if (file < 0)
        return writeFailure(EEXIST);
    int error = 0;
    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0 && ::fchmod(file, existing.st_mode & 07777) != 0)
        error = errno;
    for (qsizetype written = 0; !error && written < data.size();) {
        const ssize_t count = ::write(file, data.constData() + written, size_t(data.size() - written));
        if (count > 0)
            written += count;
        else if (count == 0)
            error = EIO;
        else if (errno != EINTR)
            error = errno;
    }
    // Bytes that only reach the disk later (delayed allocation) fail here, not at the write.
    if (!error && ::fsync(file) != 0)
        error = errno;
    if (::close(file) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), targetName.constData()) != 0)
        error = errno;
    if (!error)
        return {};
    ::unlink(temporary.constData());
    return writeFailure(error);
}

void FileWriteQueue::enqueue(std::function<void()> write)
{
    queueThread().start(std::move(write));
}

void FileWriteQueue::waitForDone()
{
    queueThread().waitForDone();
}
