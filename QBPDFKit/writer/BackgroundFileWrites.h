#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qbpdf {

// Hands what a sink appends to a thread of its own that writes it out, in parts of a quarter
// megabyte, so the writer goes on producing bytes while the system copies the last ones into
// the file. Few parts are under way at once: a slow disk holds the writer up instead of the
// output piling up in memory. Parts are written in the order appended. One appending thread;
// the write function runs on the writing thread only (here when no thread can be started).
class BackgroundFileWrites
{
public:
    using Write = std::function<void(QByteArrayView)>;

    explicit BackgroundFileWrites(Write write);
    // Writes what is still waiting, then ends the thread.
    ~BackgroundFileWrites();
    BackgroundFileWrites(const BackgroundFileWrites &) = delete;
    BackgroundFileWrites &operator=(const BackgroundFileWrites &) = delete;

    void append(QByteArrayView data);
    // Returns once every byte appended so far has gone through the write function.
    void drain();

private:
    void handOver();
    void writeParts();

    Write m_write;
    QByteArray m_filling;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_waiting;
    // Parts written, kept for reuse: their memory is in place already.
    std::vector<QByteArray> m_spare;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}
