#pragma once

#include <QImage>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace qbpdf {

// Memory for page images, handed back when the last image over it goes and lent again to a
// later image of about the same size. A page image is megabytes of fresh memory: touching it
// the first time costs more than drawing a plain page, while memory lent again costs nothing.
// Buffers are mapped on their own (large pages where the system allows), so they go back to
// the system as they leave, never staying in the allocator's heap. The buffers kept unlent are
// bounded in bytes, the oldest going first, and go back to the system once unlent for a while:
// a burst of drawing (a scroll, a zoom) reuses them, an idle program does not hold them. Any
// thread.
class ImageBufferPool
{
public:
    // The pool every page image of the process is drawn into; it lives as long as the process,
    // since images may outlive everything else.
    static ImageBufferPool &shared();

    ImageBufferPool(std::size_t budgetBytes, std::chrono::milliseconds keptFor);
    ~ImageBufferPool();
    ImageBufferPool(const ImageBufferPool &) = delete;
    ImageBufferPool &operator=(const ImageBufferPool &) = delete;

    // An RGB32 image of `width` × `height` pixels, rows packed, whose pixels are left as the
    // last image over the buffer had them (the caller writes every one); null when memory
    // cannot be had.
    QImage image(int width, int height);
    // Bytes kept unlent.
    std::size_t keptBytes() const;

private:
    struct Buffer
    {
        void *data = nullptr;
        std::size_t length = 0;
        std::chrono::steady_clock::time_point givenBack;
    };
    struct Lent
    {
        ImageBufferPool *pool;
        Buffer buffer;
    };

    Buffer take(std::size_t length);
    void giveBack(Buffer buffer);
    static void imageGone(void *lent);
    static Buffer map(std::size_t length);
    static void unmap(const Buffer &buffer);
    // Unmaps kept buffers as they reach their time, on a thread of its own (started with the
    // first buffer kept) until the pool goes.
    void dropOldBuffers();

    const std::size_t m_budget;
    const std::chrono::milliseconds m_keptFor;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Buffer> m_kept; // oldest first
    std::size_t m_keptBytes = 0;
    bool m_closing = false;
    std::thread m_dropper;
};

} // namespace qbpdf
