#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace qbpdf {

// A file's bytes in a buffer of the file's size that is read from the file only where it is
// used: the buffer is allocated but left untouched, so a range nobody reads costs no memory.
// Unlike a mapping, the buffer stays valid whatever happens to the file; a file changed or
// shortened since it was opened is reported when a range not read yet is asked for.
// Ranges load from several threads at once.
class FileBytes
{
public:
    // The file's bytes, nothing read yet; nullptr with `error` set when the file cannot be
    // opened. Copies of the pointer keep the file open.
    static std::shared_ptr<const QByteArray> open(const QString &path, QString *error);
    // The file behind bytes from open(); nullptr for bytes held in memory.
    static FileBytes *backing(const std::shared_ptr<const QByteArray> &bytes);
    // Loads the given range of bytes from open() (nothing for bytes held in memory).
    static void load(const std::shared_ptr<const QByteArray> &bytes, qsizetype offset, qsizetype length);
    // Loads every range; cheap once done.
    static void loadAll(const std::shared_ptr<const QByteArray> &bytes);
    // loadAll() a part at a time, for a thread that reads ahead of the file's users: a user that
    // loads a range meanwhile waits for one part at most. Throws as loadRange() does.
    static void loadAllInParts(const std::shared_ptr<const QByteArray> &bytes);
    // Whether `bytes` (from open() or held in memory) are `other`'s: the same buffer, or the same
    // bytes compared a part at a time, the parts of a file not loaded yet read past its buffer,
    // so that nothing is loaded. False for a file changed since it was opened.
    static bool holdSame(const std::shared_ptr<const QByteArray> &bytes, QByteArrayView other);

    FileBytes(int descriptor, qint64 modified, qsizetype size);
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    qsizetype size() const { return m_buffer.size(); }
    // Where the piece the file is loaded by that holds `offset` ends: a range up to there loads
    // that piece alone.
    qsizetype pieceEnd(qsizetype offset) const;
    // Reads [offset, offset + length) into the buffer where it is not there yet. Throws
    // FolvexParseFailure when the file changed since it was opened.
    void loadRange(qsizetype offset, qsizetype length);
    bool isLoaded(qsizetype offset, qsizetype length) const;
    // Hands the memory of the pieces lying wholly inside [offset, offset + length) back to the
    // system; they are read again when next asked for. Only for ranges nobody reads meanwhile
    // (text read once, such as a cross-reference table); nothing once the whole file is loaded.
    void unloadRange(qsizetype offset, qsizetype length);
    // Makes unloadRange do nothing from now on, for a reader that keeps pointers into loaded
    // ranges (the renderer); an unload running meanwhile has finished when this returns.
    void keepLoadedRanges();
    // Where the loaded bytes from `offset` on end: `offset` itself when its piece is not loaded.
    qsizetype loadedEnd(qsizetype offset) const;
    // Reads a range into `scratch` without loading it into the buffer. With `checkLater`, the
    // caller confirms with checkUnchanged() that the file did not change (once for many reads).
    QByteArrayView readUnloaded(qsizetype offset, qsizetype length, QByteArray &scratch, bool checkLater = false) const;
    // Throws FolvexParseFailure when the file changed since it was opened.
    void checkUnchanged() const;

private:
    friend struct FileBytesKeeper;
    void readInto(char *target, qsizetype offset, qsizetype length) const;
    // readInto without the look at the file afterwards.
    void readUnchecked(char *target, qsizetype offset, qsizetype length) const;
    // readInto, on a few threads for a long run.
    void readRun(char *target, qsizetype offset, qsizetype length) const;

    const int m_descriptor;
    const qint64 m_modified;
    QByteArray m_buffer;
    std::unique_ptr<std::atomic<bool>[]> m_loadedPieces;
    std::mutex m_loadMutex;
    std::atomic<bool> m_complete = false;
    bool m_keepLoaded = false; // under m_loadMutex
};

} // namespace qbpdf
