/*
 * Gathers appended bytes into parts of fixed size and writes them in order on one background
 * thread. append fills a part, handOver queues it, writeParts takes it from the front and returns
 * the emptied buffer for reuse. The mutex guards the queue, the spares and both flags, but not
 * m_filling, so append and drain must not run at the same time.
 */
#include "writer/BackgroundFileWrites.h"

#include <system_error>

namespace qbpdf {

namespace {
// Larger writes were several times slower here, smaller ones cost more calls.
constexpr qsizetype kPartSize = 256 * 1024;
// Parts waiting or being written, at most.
constexpr size_t kPartsUnderWay = 16;
}

BackgroundFileWrites::BackgroundFileWrites(Write write)
    : m_write(std::move(write))
{
    m_filling.reserve(kPartSize);
    try {
        m_thread = std::thread([this] { writeParts(); });
    } catch (const std::system_error &) {
        // No thread to spare: parts are written as they fill, on the appending thread.
    }
}

BackgroundFileWrites::~BackgroundFileWrites()
{
    drain();
    {
        std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundFileWrites::append(QByteArrayView data)
{
    while (!data.isEmpty()) {
        // With 200 KiB gathered, 100 KiB more is split: 56 KiB completes the part, 44 KiB starts
        // the next.
        const qsizetype room = kPartSize - m_filling.size();
        const qsizetype taken = std::min(room, data.size());
        m_filling.append(data.first(taken));
        data = data.sliced(taken);
        if (m_filling.size() >= kPartSize)
            handOver();
    }
}

void BackgroundFileWrites::drain()
{
    if (!m_filling.isEmpty())
        handOver();
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the last part leaves it before it is written.
    m_changed.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
}

void BackgroundFileWrites::handOver()
{
    if (!m_thread.joinable()) {
        m_write(m_filling);
        m_filling.truncate(0);
        return;
    }
    QByteArray next;
    {
        std::unique_lock lock(m_mutex);
        // The part being written counts too, so appending blocks once 15 wait behind it.
        m_changed.wait(lock, [this] { return m_waiting.size() + (m_writing ? 1 : 0) < kPartsUnderWay; });
        m_waiting.push_back(std::move(m_filling));
        if (!m_spare.empty()) {
            next = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    m_changed.notify_all();
    if (next.capacity() < kPartSize)
        next.reserve(kPartSize);
    m_filling = std::move(next);
}

void BackgroundFileWrites::writeParts()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_stopping; });
        // Stopping ends the loop only once the queue is empty.
        if (m_waiting.empty())
            return;
        QByteArray part = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        // Unlocked while writing, so that parts can be queued meanwhile.
        lock.unlock();
        m_write(part);
        part.truncate(0);
        lock.lock();
        m_spare.push_back(std::move(part));
        m_writing = false;
        m_changed.notify_all();
    }
}

}
