#include "model/document/FileWriteQueue.h"

#include <QSaveFile>
#include <QThreadPool>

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

QString FileWriteQueue::writeSafely(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush() && file.size() == data.size()
        && file.commit())
        return {};
    // A short write can leave Qt's error text empty.
    return file.errorString().isEmpty() ? u"The file could not be written completely."_s : file.errorString();
}

void FileWriteQueue::enqueue(std::function<void()> write)
{
    queueThread().start(std::move(write));
}

void FileWriteQueue::waitForDone()
{
    queueThread().waitForDone();
}
