#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace qbpdf {
// Memory for the objects of one content parse: nodes, numbers, text blobs and paths by
// the hundred thousand, made together and freed together. They are carved from a few large
// chunks instead of one heap allocation each, and chunks of a large parse are backed by huge
// pages, so that a big page costs a handful of page faults instead of one per 4 KB.
//
// Every allocation holds a reference to the arena until it is given back, so an object that
// outlives its tree (a blob held by the page text, say) stays valid; the memory goes back when
// the last of them is gone. Freeing an object frees nothing by itself.
//
// Allocation is for the thread that parses; objects may be released from any thread.
class ParseArena
{
public:
    ParseArena(const ParseArena &) = delete;
    ParseArena &operator=(const ParseArena &) = delete;

    ~ParseArena();

    // Memory for the life of the arena; for an object that lives in the arena itself.
    void *allocate(std::size_t bytes, std::size_t alignment);
    // The allocator's side: each allocation it hands out keeps the arena until given back.
    void retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void giveBack();
    std::size_t reservedBytes() const { return m_reserved; }
    // Sizes the first chunk for a tree of that much content, so that a small page takes one
    // small chunk; no effect once the arena holds memory.
    void expectContentBytes(std::size_t contentBytes);

    // The arena of the parse running on this thread, if any.
    static ParseArena *current();
    // How many arenas are alive in the process: parses running and trees still held.
    static int liveCount();
    // The memory of ended arenas kept for the next parses (at most 32 MB; handed back to the
    // system two seconds after the last parse used it), and handing it all back now.
    static std::size_t keptChunkBytes();
    static void releaseKeptChunks();

    // Makes an arena current on this thread for its lifetime; a scope inside another one keeps
    // the outer arena (a form parsed within a page parse shares the page's arena).
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        bool m_owns = false;
    };

private:
    // Made by Scope, which holds the first reference; the allocations hold one each, counted
    // here rather than through shared pointers, which would cost several atomic operations per
    // object. The arena owns itself until the last reference goes.
    ParseArena() = default;
    static ParseArena *make();

    struct Chunk
    {
        std::byte *start = nullptr;
        std::size_t size = 0;
        bool mapped = false;
    };
    void addChunk(std::size_t atLeast);
    // Hands the untouched pages after the last allocation back to the system: the parse is over,
    // and trees kept for long (a page's, an undo step's) would otherwise hold the whole guess
    // their first chunk was sized by.
    void releaseUnusedTail();

    std::vector<Chunk> m_chunks;
    std::byte *m_next = nullptr;
    std::byte *m_end = nullptr;
    std::size_t m_reserved = 0;
    std::size_t m_firstChunkSize = 64 * 1024;
    std::atomic<std::size_t> m_references{1};
    std::unique_ptr<ParseArena> m_self;
};

// The standard allocator interface over an arena: each allocation holds the arena, and giving
// it back only lets the arena go.
template<typename T>
class ArenaAllocator
{
public:
    using value_type = T;

    explicit ArenaAllocator(ParseArena *arena) : m_arena(arena) {}
    template<typename U>
    ArenaAllocator(const ArenaAllocator<U> &other) : m_arena(other.arena())
    {
    }

    T *allocate(std::size_t count)
    {
        m_arena->retain();
        return static_cast<T *>(m_arena->allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T *, std::size_t) { m_arena->giveBack(); }
    ParseArena *arena() const { return m_arena; }

    template<typename U>
    bool operator==(const ArenaAllocator<U> &other) const
    {
        return m_arena == other.arena();
    }

private:
    ParseArena *m_arena;
};


// std::make_shared, in the current parse's arena when there is one.
template<typename T, typename... Arguments>
std::shared_ptr<T> makeShared(Arguments &&...arguments)
{
    if (ParseArena *arena = ParseArena::current())
        return std::allocate_shared<T>(ArenaAllocator<T>(arena), std::forward<Arguments>(arguments)...);
    return std::make_shared<T>(std::forward<Arguments>(arguments)...);
}

} // namespace qbpdf
