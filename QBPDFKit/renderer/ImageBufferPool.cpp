#include "renderer/ImageBufferPool.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace qbpdf {

namespace {

// Kept unlent: a page image or two. Images mostly go one at a time, as a bounded cache takes
// the next, and the next image drawn takes the memory; more would only sit idle.
constexpr std::size_t sharedBudgetBytes = std::size_t(16) << 20;
// Long enough for the next image of a burst of drawing, short enough that a program that stopped
// drawing soon holds none.
constexpr std::chrono::milliseconds sharedKeptFor{2000};
// A buffer may be lent to an image this much smaller than itself (a quarter), no more: the
// rest would lie unused beside an image that counts as smaller.
constexpr std::size_t slackDivisor = 4;
// Large pages of the system's memory: one fault maps 2 MiB instead of one 4 KiB page.
constexpr std::size_t largePageBytes = std::size_t(2) << 20;

std::size_t roundUp(std::size_t value, std::size_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

ImageBufferPool &ImageBufferPool::shared()
{
    // Never destroyed: the last images may go after every static object.
    static ImageBufferPool *const pool = std::make_unique<ImageBufferPool>(sharedBudgetBytes, sharedKeptFor).release();
    return *pool;
}

ImageBufferPool::ImageBufferPool(std::size_t budgetBytes, std::chrono::milliseconds keptFor)
    : m_budget(budgetBytes), m_keptFor(keptFor)
{
}

ImageBufferPool::~ImageBufferPool()
{
    {
        std::lock_guard guard(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_dropper.joinable())
        m_dropper.join();
    for (const Buffer &buffer : m_kept)
        unmap(buffer);
}

QImage ImageBufferPool::image(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (rowBytes > std::size_t(INT32_MAX))
        return {};
    Buffer buffer = take(rowBytes * std::size_t(height));
    if (!buffer.data)
        return {};
    auto lent = std::make_unique<Lent>(Lent{this, buffer});
    QImage image(static_cast<uchar *>(buffer.data), width, height, qsizetype(rowBytes), QImage::Format_RGB32,
                 &ImageBufferPool::imageGone, lent.get());
    if (image.isNull()) {
        giveBack(buffer);
        return {};
    }
    lent.release(); // owned by the image now: imageGone takes it back
    return image;
}

std::size_t ImageBufferPool::keptBytes() const
{
    std::lock_guard guard(m_mutex);
    return m_keptBytes;
}

ImageBufferPool::Buffer ImageBufferPool::take(std::size_t length)
{
    {
        std::lock_guard guard(m_mutex);
        const auto fits = [length](const Buffer &buffer) {
            return buffer.length >= length && buffer.length - length <= length / slackDivisor;
        };
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (fits(*it) && (best == m_kept.end() || it->length < best->length))
                best = it;
        if (best != m_kept.end()) {
            const Buffer buffer = *best;
            m_kept.erase(best);
            m_keptBytes -= buffer.length;
            return buffer;
        }
    }
    return map(length);
}

void ImageBufferPool::giveBack(Buffer buffer)
{
    std::vector<Buffer> dropped;
    {
        std::lock_guard guard(m_mutex);
        if (buffer.length > m_budget) {
            dropped.push_back(buffer);
        } else {
            buffer.givenBack = std::chrono::steady_clock::now();
            m_kept.push_back(buffer);
            m_keptBytes += buffer.length;
            while (m_keptBytes > m_budget) {
                dropped.push_back(m_kept.front());
                m_keptBytes -= m_kept.front().length;
                m_kept.erase(m_kept.begin());
            }
            if (!m_dropper.joinable())
                m_dropper = std::thread([this] { dropOldBuffers(); });
        }
    }
    m_changed.notify_all();
    for (const Buffer &gone : dropped)
        unmap(gone);
}

void ImageBufferPool::dropOldBuffers()
{
    std::unique_lock lock(m_mutex);
    while (!m_closing) {
        if (m_kept.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto due = m_kept.front().givenBack + m_keptFor;
        if (std::chrono::steady_clock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        const Buffer old = m_kept.front();
        m_kept.erase(m_kept.begin());
        m_keptBytes -= old.length;
        lock.unlock();
        unmap(old);
        lock.lock();
    }
}

void ImageBufferPool::imageGone(void *lent)
{
    const std::unique_ptr<Lent> taken(static_cast<Lent *>(lent));
    taken->pool->giveBack(taken->buffer);
}

ImageBufferPool::Buffer ImageBufferPool::map(std::size_t length)
{
    const std::size_t pageBytes = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t rounded = roundUp(length, pageBytes);
    // Mapped with room to start on a large page's boundary; the parts before and after go back.
    const bool large = rounded >= largePageBytes;
    const std::size_t mapped = large ? rounded + largePageBytes : rounded;
    void *start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return {};
    void *data = start;
    if (large) {
        const auto begin = reinterpret_cast<std::uintptr_t>(start);
        const std::uintptr_t aligned = roundUp(begin, largePageBytes);
        if (aligned > begin)
            munmap(start, aligned - begin);
        if (const std::size_t tail = begin + mapped - (aligned + rounded); tail > 0)
            munmap(reinterpret_cast<void *>(aligned + rounded), tail);
        data = reinterpret_cast<void *>(aligned);
        madvise(data, rounded, MADV_HUGEPAGE);
    }
    // Mapped all at once: the image is written whole at once anyway, and a fault for every page
    // of it costs many times more. Where the system cannot, the faults come as it is written.
    madvise(data, rounded, MADV_POPULATE_WRITE);
    return {data, rounded, {}};
}

void ImageBufferPool::unmap(const Buffer &buffer)
{
    munmap(buffer.data, buffer.length);
}

} // namespace qbpdf
