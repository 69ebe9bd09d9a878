#include <QBPDFKit/support/FileReading.h>

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace qbpdf {

namespace {
// Below this a buffer spans too few huge pages to be worth asking for them.
constexpr qsizetype kHugePageThreshold = 8 << 20;

// Asks for huge pages over the whole 2 MB pages inside the buffer and maps all of it at once,
// before it is first touched: one call instead of one page fault per 4 KB page.
void adviseLargeBuffer(char *buffer, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    const auto adviseAligned = [buffer, size](quintptr alignment, int advice) {
        const quintptr start = (quintptr(buffer) + alignment - 1) & ~(alignment - 1);
        const quintptr end = (quintptr(buffer) + quintptr(size)) & ~(alignment - 1);
        if (end > start)
            madvise(reinterpret_cast<void *>(start), end - start, advice); // advice only: failures change nothing
    };
    adviseAligned(2 << 20, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    adviseAligned(4096, MADV_POPULATE_WRITE);
#endif
#else
    Q_UNUSED(buffer)
    Q_UNUSED(size)
#endif
}
}

void reserveBytes(QByteArray &bytes, qsizetype capacity)
{
    if (capacity <= bytes.capacity())
        return;
    const qsizetype used = bytes.size();
    bytes.reserve(capacity);
    // Only the untouched part after the bytes in use is advised.
    if (capacity >= kHugePageThreshold)
        adviseLargeBuffer(bytes.data() + used, bytes.capacity() - used);
}

std::optional<QByteArray> readWholeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const qint64 size = file.size();
    // Files that report no size (pipes, some special files) are read as a stream.
    if (size <= 0 || file.isSequential())
        return file.readAll();
    QByteArray bytes;
    reserveBytes(bytes, size);
    bytes.resize(size);
    qint64 filled = 0;
    while (filled < size) {
        const qint64 read = file.read(bytes.data() + filled, size - filled);
        if (read < 0) {
            if (error)
                *error = file.errorString();
            return std::nullopt;
        }
        if (read == 0)
            break; // the file got shorter since its size was taken
        filled += read;
    }
    bytes.truncate(filled);
    // A file that grew since its size was taken is read to its end.
    bytes += file.readAll();
    return bytes;
}

} // namespace qbpdf
