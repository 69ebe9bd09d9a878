#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Writes files away from the main thread, one at a time and in the order asked, so that an
// earlier write of a file never lands after a later one. Process-wide; any thread.
class FileWriteQueue
{
public:
    // Writes `data` to `path` in one step: a temporary file beside the target, renamed over it
    // once every byte is on disk, so a failed or interrupted write leaves the old file whole.
    // The reason when it failed (writeFailure), an empty text when it succeeded. The file keeps
    // its permissions; a symbolic link is followed. Any thread.
    static QString writeSafely(const QString &path, const QByteArray &data);
    // Why a write failed, in the system's words: "The disk is full." for a full disk or quota,
    // else "The file could not be written: " and the system's message for `error` (an errno).
    static QString writeFailure(int error);
    // Runs `write` on the queue's thread once every write asked before it is done.
    static void enqueue(std::function<void()> write);
    // Returns once every write asked so far is done.
    static void waitForDone();
};
