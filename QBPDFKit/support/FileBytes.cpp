#include "support/FileBytes.h"

#include "support/HelperRun.h"
#include "support/ParallelChunks.h"

#include <QBPDFKit/support/QBPDFException.h>

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qbpdf {

namespace {
// Ranges are read in pieces of this size: small enough that reading one object stays cheap,
// large enough that reading many costs few calls.
constexpr qsizetype kPieceSize = 64 * 1024;
// Runs of at least this many bytes not read yet (a large file read whole, the neighbouring
// object streams of a file) are read in parts on a few threads at once: the system's copy into
// the buffer, and the first touch of its pages, is what takes long. A few parts per thread,
// of a size between these bounds.
constexpr qsizetype kParallelRun = 1024 * 1024;
constexpr qsizetype kSmallestPart = 256 * 1024;
constexpr qsizetype kLargestPart = 4 * 1024 * 1024;
constexpr qsizetype kPartsPerThread = 4;
// A read ahead holds the loading lock for this much at a time.
constexpr qsizetype kReadAheadPart = 1024 * 1024;

qint64 modificationTime(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

QString fileChanged()
{
    return QStringLiteral("The file changed since it was opened");
}
}

// Keeps the file open for as long as any copy of its bytes' pointer exists.
struct FileBytesKeeper
{
    // Let go when the last copy of the pointer goes, not when the last weak one does.
    mutable std::shared_ptr<FileBytes> file;
    void operator()(const QByteArray *) const { file.reset(); }
};

std::shared_ptr<const QByteArray> FileBytes::open(const QString &path, QString *error)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(descriptor < 0 ? errno : EINVAL));
        if (descriptor >= 0)
            ::close(descriptor);
        return nullptr;
    }
    auto file = std::make_shared<FileBytes>(descriptor, modificationTime(status), qsizetype(status.st_size));
    const QByteArray *buffer = &file->m_buffer;
    return std::shared_ptr<const QByteArray>(buffer, FileBytesKeeper{std::move(file)});
}

FileBytes *FileBytes::backing(const std::shared_ptr<const QByteArray> &bytes)
{
    const auto *keeper = std::get_deleter<FileBytesKeeper>(bytes);
    return keeper ? keeper->file.get() : nullptr;
}

void FileBytes::load(const std::shared_ptr<const QByteArray> &bytes, qsizetype offset, qsizetype length)
{
    if (FileBytes *file = backing(bytes))
        file->loadRange(offset, length);
}

void FileBytes::loadAll(const std::shared_ptr<const QByteArray> &bytes)
{
    FileBytes *file = backing(bytes);
    // Asked once per object by writers: a loaded file answers without looking at its pieces.
    if (!file || file->m_complete.load(std::memory_order_acquire))
        return;
    file->loadRange(0, file->size());
    file->m_complete.store(true, std::memory_order_release);
}

void FileBytes::loadAllInParts(const std::shared_ptr<const QByteArray> &bytes)
{
    FileBytes *file = backing(bytes);
    if (!file || file->m_complete.load(std::memory_order_acquire))
        return;
    for (qsizetype offset = 0; offset < file->size(); offset += kReadAheadPart)
        file->loadRange(offset, kReadAheadPart);
    loadAll(bytes);
}

bool FileBytes::holdSame(const std::shared_ptr<const QByteArray> &bytes, QByteArrayView other)
{
    if (!bytes || bytes->size() != other.size())
        return false;
    if (bytes->constData() == other.constData())
        return true;
    const FileBytes *file = backing(bytes);
    if (!file)
        return QByteArrayView(*bytes) == other;
    QByteArray scratch;
    try {
        for (qsizetype offset = 0; offset < other.size(); offset += kReadAheadPart) {
            const qsizetype length = std::min(kReadAheadPart, other.size() - offset);
            if (file->readUnloaded(offset, length, scratch, true) != other.sliced(offset, length))
                return false;
        }
        file->checkUnchanged();
    } catch (const FolvexParseFailure &) {
        return false;
    }
    return true;
}

FileBytes::FileBytes(int descriptor, qint64 modified, qsizetype size)
    : m_descriptor(descriptor),
      m_modified(modified),
      // Uninitialised: pages of the buffer become resident only when a range is read into them.
      m_buffer(size, Qt::Uninitialized),
      m_loadedPieces(std::make_unique<std::atomic<bool>[]>(size_t(size / kPieceSize + 1)))
{
}

FileBytes::~FileBytes()
{
    ::close(m_descriptor);
}

bool FileBytes::isLoaded(qsizetype offset, qsizetype length) const
{
    const qsizetype end = std::min(size(), offset + std::max<qsizetype>(length, 1));
    for (qsizetype piece = std::max<qsizetype>(offset, 0) / kPieceSize; piece * kPieceSize < end; ++piece) {
        if (!m_loadedPieces[piece].load(std::memory_order_acquire))
            return false;
    }
    return true;
}

void FileBytes::unloadRange(qsizetype offset, qsizetype length)
{
    if (m_complete.load(std::memory_order_acquire))
        return;
    offset = std::clamp<qsizetype>(offset, 0, size());
    const qsizetype end = std::min(size(), offset + std::max<qsizetype>(length, 0));
    const qsizetype pageSize = qsizetype(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<quintptr>(m_buffer.constData());
    std::lock_guard guard(m_loadMutex);
    if (m_keepLoaded)
        return;
    for (qsizetype piece = (offset + kPieceSize - 1) / kPieceSize; (piece + 1) * kPieceSize <= end; ++piece) {
        if (!m_loadedPieces[piece].exchange(false, std::memory_order_acq_rel))
            continue;
        // The whole pages inside the piece: a reload writes the piece whole.
        const quintptr first = (start + quintptr(piece * kPieceSize) + quintptr(pageSize) - 1) & ~quintptr(pageSize - 1);
        const quintptr last = (start + quintptr((piece + 1) * kPieceSize)) & ~quintptr(pageSize - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
    }
}

void FileBytes::keepLoadedRanges()
{
    std::lock_guard guard(m_loadMutex);
    m_keepLoaded = true;
}

qsizetype FileBytes::pieceEnd(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, size());
    return std::min(size(), (offset / kPieceSize + 1) * kPieceSize);
}

qsizetype FileBytes::loadedEnd(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, size());
    qsizetype piece = offset / kPieceSize;
    while (piece * kPieceSize < size() && m_loadedPieces[piece].load(std::memory_order_acquire))
        ++piece;
    return std::clamp(piece * kPieceSize, offset, size());
}

void FileBytes::loadRange(qsizetype offset, qsizetype length)
{
    offset = std::clamp<qsizetype>(offset, 0, size());
    const qsizetype end = std::min(size(), offset + std::max<qsizetype>(length, 0));
    if (offset >= end || isLoaded(offset, end - offset))
        return;
    std::lock_guard guard(m_loadMutex);
    qsizetype piece = offset / kPieceSize;
    const qsizetype lastPiece = (end - 1) / kPieceSize;
    while (piece <= lastPiece) {
        if (m_loadedPieces[piece].load(std::memory_order_relaxed)) {
            ++piece;
            continue;
        }
        // Neighbouring pieces not read yet are read in one call.
        qsizetype runEnd = piece + 1;
        while (runEnd <= lastPiece && !m_loadedPieces[runEnd].load(std::memory_order_relaxed))
            ++runEnd;
        const qsizetype start = piece * kPieceSize;
        const qsizetype stop = std::min(size(), runEnd * kPieceSize);
        // The buffer is shared as const; pieces not loaded yet are read by nobody.
        readRun(const_cast<char *>(m_buffer.constData()) + start, start, stop - start);
        for (; piece < runEnd; ++piece)
            m_loadedPieces[piece].store(true, std::memory_order_release);
    }
}

QByteArrayView FileBytes::readUnloaded(qsizetype offset, qsizetype length, QByteArray &scratch, bool checkLater) const
{
    offset = std::clamp<qsizetype>(offset, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - offset);
    if (isLoaded(offset, length))
        return QByteArrayView(m_buffer).sliced(offset, length);
    if (scratch.size() < length)
        scratch.resize(length);
    if (checkLater)
        readUnchecked(scratch.data(), offset, length);
    else
        readInto(scratch.data(), offset, length);
    return QByteArrayView(scratch).first(length);
}

void FileBytes::checkUnchanged() const
{
    struct stat status {};
    if (fstat(m_descriptor, &status) != 0 || qsizetype(status.st_size) != size() || modificationTime(status) != m_modified)
        throw FolvexParseFailure(fileChanged());
}

void FileBytes::readRun(char *target, qsizetype offset, qsizetype length) const
{
    if (length < kParallelRun) {
        readInto(target, offset, length);
        return;
    }
    const qsizetype partSize = std::clamp(length / (kPartsPerThread * HelperRun::kMaxThreads), kSmallestPart, kLargestPart);
    std::atomic<bool> failed = false;
    ParallelChunks::run((length + partSize - 1) / partSize, 1, [&](qsizetype part, qsizetype) {
        const qsizetype at = part * partSize;
        try {
            readInto(target + at, offset + at, std::min(partSize, length - at));
        } catch (const FolvexParseFailure &) {
            failed = true;
        }
    });
    // Read again here, the failure thrown on the caller's thread.
    if (failed)
        readInto(target, offset, length);
}

void FileBytes::readInto(char *target, qsizetype offset, qsizetype length) const
{
    readUnchecked(target, offset, length);
    // A change before or while reading shows in the file's size or time afterwards: one look
    // after the read is enough.
    checkUnchanged();
}

void FileBytes::readUnchecked(char *target, qsizetype offset, qsizetype length) const
{
    while (length > 0) {
        const ssize_t read = ::pread(m_descriptor, target, size_t(length), off_t(offset));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            throw FolvexParseFailure(fileChanged());
        target += read;
        offset += read;
        length -= read;
    }
}

} // namespace qbpdf
