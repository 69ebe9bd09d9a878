#include "support/ParseArena.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t smallestChunkSize = 16 * 1024;
// Chunks from this size on are mapped by the arena and kept for reuse: the heap would map them
// afresh for every parse.
constexpr std::size_t smallestMappedChunkSize = 64 * 1024;
constexpr std::size_t largestChunkSize = 8 * 1024 * 1024;
// Chunks this large are mapped on huge-page boundaries and offered huge pages.
constexpr std::size_t hugePageSize = 2 * 1024 * 1024;
// A parsed tree takes about this many bytes per byte of content.
constexpr std::size_t treeBytesPerContentByte = 32;
// Mapped chunks of ended arenas kept for the next parses: fresh memory costs a page fault and
// the clearing of every page, which is most of what a parse of a large page costs (a 4 MB page
// parses at about half the speed on fresh memory). Enough for the trees of a few ordinary
// pages; a process that stops parsing hands them all back after a short while.
constexpr std::size_t keptChunksLimit = 32 * 1024 * 1024;
constexpr auto keptChunksIdleTime = std::chrono::seconds(2);

thread_local qbpdf::ParseArena *currentArena = nullptr;
std::atomic<int> liveArenas{0};

// `size` bytes of fresh memory, on a huge-page boundary and offered huge pages when that large;
// null when the system refuses.
std::byte *mapChunk(std::size_t size)
{
    const std::size_t alignment = size >= hugePageSize ? hugePageSize : 1;
    const std::size_t padded = size + alignment - 1;
    // A small chunk is filled in one go rather than a page fault at a time; a large one is left
    // to fault in huge pages, which filling it now would not give.
    const int populate = alignment == 1 ? MAP_POPULATE : 0;
    void *mapping = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    auto *base = static_cast<std::byte *>(mapping);
    const std::size_t lead = std::size_t(-reinterpret_cast<std::uintptr_t>(base)) & (alignment - 1);
    if (lead > 0)
        munmap(base, lead);
    if (const std::size_t trail = padded - lead - size; trail > 0)
        munmap(base + lead + size, trail);
    // Only advice: without transparent huge pages the chunk is ordinary memory.
    if (alignment == hugePageSize)
        madvise(base + lead, size, MADV_HUGEPAGE);
    return base + lead;
}

// Mapped chunks given back by ended arenas, by size (powers of two), for any thread's next parse.
// A thread of its own unmaps them all once no chunk was taken or given back for the idle time.
class KeptChunks
{
public:
    ~KeptChunks()
    {
        {
            std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_trimmer.joinable())
            m_trimmer.join();
    }

    std::byte *take(std::size_t size)
    {
        std::lock_guard guard(m_lock);
        m_lastUse = std::chrono::steady_clock::now();
        auto &chunks = m_bySize[std::countr_zero(size)];
        if (chunks.empty())
            return nullptr;
        std::byte *start = chunks.back();
        chunks.pop_back();
        m_bytes -= size;
        return start;
    }
    // Keeps the chunk when there is room, else unmaps it.
    void giveBack(std::byte *start, std::size_t size)
    {
        if (std::has_single_bit(size)) {
            std::lock_guard guard(m_lock);
            if (m_bytes + size <= keptChunksLimit) {
                m_bySize[std::countr_zero(size)].push_back(start);
                m_bytes += size;
                m_lastUse = std::chrono::steady_clock::now();
                if (!m_trimmer.joinable())
                    m_trimmer = std::thread([this] { trimWhenIdle(); });
                m_wake.notify_one();
                return;
            }
        }
        munmap(start, size);
    }
    void releaseAll()
    {
        std::lock_guard guard(m_lock);
        releaseAllLocked();
    }
    std::size_t bytes()
    {
        std::lock_guard guard(m_lock);
        return m_bytes;
    }

private:
    void releaseAllLocked()
    {
        for (std::size_t power = 0; power < m_bySize.size(); ++power) {
            for (std::byte *start : m_bySize[power])
                munmap(start, std::size_t(1) << power);
            m_bySize[power].clear();
        }
        m_bytes = 0;
    }
    void trimWhenIdle()
    {
        std::unique_lock guard(m_lock);
        while (!m_stopping) {
            if (m_bytes == 0) {
                m_wake.wait(guard);
                continue;
            }
            const auto due = m_lastUse + keptChunksIdleTime;
            if (std::chrono::steady_clock::now() >= due)
                releaseAllLocked();
            else
                m_wake.wait_until(guard, due);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::array<std::vector<std::byte *>, 64> m_bySize;
    std::size_t m_bytes = 0;
    std::chrono::steady_clock::time_point m_lastUse;
    bool m_stopping = false;
    std::thread m_trimmer;
};

KeptChunks &keptChunks()
{
    static KeptChunks chunks;
    return chunks;
}

}

qbpdf::ParseArena::~ParseArena()
{
    --liveArenas;
    for (const Chunk &chunk : m_chunks) {
        if (chunk.mapped)
            keptChunks().giveBack(chunk.start, chunk.size);
        else
            ::operator delete(chunk.start);
    }
}

void qbpdf::ParseArena::expectContentBytes(std::size_t contentBytes)
{
    if (!m_chunks.empty())
        return;
    m_firstChunkSize = std::bit_ceil(std::clamp(contentBytes * treeBytesPerContentByte, smallestChunkSize, largestChunkSize));
}

qbpdf::ParseArena *qbpdf::ParseArena::make()
{
    ++liveArenas;
    auto arena = std::unique_ptr<qbpdf::ParseArena>(new qbpdf::ParseArena());
    qbpdf::ParseArena *made = arena.get();
    made->m_self = std::move(arena);
    return made;
}

void qbpdf::ParseArena::giveBack()
{
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Ends this arena when `self` goes out of scope; nothing here is touched afterwards.
    const auto self = std::move(m_self);
}

void *qbpdf::ParseArena::allocate(std::size_t bytes, std::size_t alignment)
{
    // Alignments are powers of two.
    const auto paddingAt = [alignment](const std::byte *at) {
        return std::size_t(-reinterpret_cast<std::uintptr_t>(at)) & (alignment - 1);
    };
    std::size_t padding = paddingAt(m_next);
    if (!m_next || padding + bytes > std::size_t(m_end - m_next)) {
        addChunk(bytes + alignment);
        padding = paddingAt(m_next);
    }
    std::byte *result = m_next + padding;
    m_next = result + bytes;
    return result;
}

// Each chunk doubles the last one, so a small page takes little memory and a large one few
// chunks.
void qbpdf::ParseArena::addChunk(std::size_t atLeast)
{
    const std::size_t wanted = m_chunks.empty() ? m_firstChunkSize : std::min(m_chunks.back().size * 2, largestChunkSize);
    const std::size_t size = std::max(wanted, std::bit_ceil(atLeast));
    Chunk chunk{nullptr, size, false};
    if (size >= smallestMappedChunkSize) {
        chunk.start = keptChunks().take(size);
        if (!chunk.start)
            chunk.start = mapChunk(size);
        chunk.mapped = chunk.start != nullptr;
    }
    if (!chunk.start)
        chunk.start = static_cast<std::byte *>(::operator new(size));
    m_chunks.push_back(chunk);
    m_next = chunk.start;
    m_end = chunk.start + size;
    m_reserved += size;
}

qbpdf::ParseArena *qbpdf::ParseArena::current()
{
    return currentArena;
}

void qbpdf::ParseArena::releaseKeptChunks()
{
    keptChunks().releaseAll();
}

std::size_t qbpdf::ParseArena::keptChunkBytes()
{
    return keptChunks().bytes();
}

int qbpdf::ParseArena::liveCount()
{
    return liveArenas.load();
}

qbpdf::ParseArena::Scope::Scope()
{
    if (currentArena)
        return;
    currentArena = make();
    m_owns = true;
}

qbpdf::ParseArena::Scope::~Scope()
{
    if (!m_owns)
        return;
    qbpdf::ParseArena *arena = std::exchange(currentArena, nullptr);
    arena->releaseUnusedTail();
    arena->giveBack();
}

void qbpdf::ParseArena::releaseUnusedTail()
{
    if (m_chunks.empty() || !m_chunks.back().mapped)
        return;
    const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(m_next) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(m_end);
    // Private anonymous pages given up read as zeros when touched again, so the chunk stays usable.
    if (start < end)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
}
