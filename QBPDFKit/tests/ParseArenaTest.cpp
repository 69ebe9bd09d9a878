/*
 * Exercises the memory arena behind a parse: objects made while a Scope is open come from it, and
 * it lives on after the scope while something made in it is still held. Several tests compare the
 * number of live arenas before and after such objects are dropped, so an arena that leaks or ends
 * too early shows as a wrong count. The last two tests look at memory use instead: the chunks kept
 * after arenas end, and the resident pages of one ended arena.
 */
#include <QBPDFKit/content/QBPDFContentPath.h>
#include "content/PathRecording.h"
#include "content/RecordedContentPath.h"
#include "support/ArenaBytes.h"
#include "support/ParseArena.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <array>
#include <chrono>
#include <cstdint>
#include <thread>
#include <sys/mman.h>
#include <unistd.h>

TEST(ParseArenaTest, ObjectsOutliveTheirScopeAndNestedScopesShareTheArena)
{
    const int arenasBefore = qbpdf::ParseArena::liveCount();
    std::shared_ptr<QString> survivor;
    {
        qbpdf::ParseArena::Scope scope;
        qbpdf::ParseArena *arena = qbpdf::ParseArena::current();
        ASSERT_TRUE(arena);
        {
            // A nested scope joins the arena already open, and leaving it must not end the outer
            // one.
            qbpdf::ParseArena::Scope nested;
            EXPECT_EQ(qbpdf::ParseArena::current(), arena);
        }
        EXPECT_EQ(qbpdf::ParseArena::current(), arena);
        // Enough objects to need several chunks, the large ones mapped.
        std::vector<std::shared_ptr<QString>> many;
        // A QString takes 24 bytes on a 64-bit platform, so 100000 of them need at least 2.4
        // million bytes, above the 2 MiB checked below.
        for (int i = 0; i < 100000; ++i)
            many.push_back(qbpdf::makeShared<QString>(QString::number(i)));
        EXPECT_GT(arena->reservedBytes(), std::size_t(2 * 1024 * 1024));
        // The vector goes at the end of the block, so this one object then holds the arena.
        survivor = many[77777];
        for (const auto &object : many)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object.get()) % alignof(QString), 0u);
    }
    EXPECT_FALSE(qbpdf::ParseArena::current());
    // The arena lives on for the object that outlived the parse, and goes with it.
    EXPECT_EQ(*survivor, u"77777");
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore + 1);
    survivor.reset();
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore);
    // Outside a parse objects come from the heap as usual.
    EXPECT_EQ(*qbpdf::makeShared<QString>(QStringLiteral("plain")), u"plain");
}

TEST(ParseArenaTest, RecordedPathsGiveTheGeometryOfAPainterPathBuiltDirectly)
{
    qbpdf::PathRecording recording;
    QPainterPath expected;
    const auto both = [&](auto record, auto build) {
        record(recording);
        build(expected);
    };
    both([](auto &r) { r.moveTo({0, 0}); }, [](auto &p) { p.moveTo(0, 0); });
    both([](auto &r) { r.moveTo({1, 1}); }, [](auto &p) { p.moveTo(1, 1); }); // replaces the lone move
    both([](auto &r) { r.lineTo({10, 1}); }, [](auto &p) { p.lineTo(10, 1); });
    both([](auto &r) { r.cubicTo({12, 3}, {14, 5}, {10, 9}); }, [](auto &p) { p.cubicTo(12, 3, 14, 5, 10, 9); });
    both([](auto &r) { r.closeSubpath(); }, [](auto &p) { p.closeSubpath(); });
    EXPECT_EQ(recording.currentPosition(), expected.currentPosition());
    // The first control point is each side's own current position after the close, so a difference
    // there would change the curve too.
    both([](auto &r) { r.cubicTo(r.currentPosition(), {3, 4}, {5, 6}); },
         [](auto &p) { p.cubicTo(p.currentPosition(), QPointF(3, 4), QPointF(5, 6)); });

    std::shared_ptr<QBPDFContentPath> inArena;
    {
        qbpdf::ParseArena::Scope scope;
        inArena = qbpdf::RecordedContentPath::clipPath(recording, "0 0 m W n");
    }
    // inArena already holds its arena here, so the extra one counted below belongs to
    // onHeapInParse alone.
    const int arenasBefore = qbpdf::ParseArena::liveCount();
    std::shared_ptr<QBPDFContentPath> onHeapInParse;
    {
        // Made outside the arena during a parse: its steps, in the arena, keep it.
        qbpdf::ParseArena::Scope scope;
        onHeapInParse = std::make_shared<QBPDFContentPath>(QPainterPath(), "0 0 m W n");
        qbpdf::RecordedContentPath::keepSteps(*onHeapInParse, recording);
    }
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore + 1);
    EXPECT_EQ(onHeapInParse->path(), expected);
    onHeapInParse.reset();
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore);
    const auto onHeap = qbpdf::RecordedContentPath::clipPath(recording, "0 0 m W n");
    // Cleared before the comparisons, to show that both paths keep their steps independently of
    // the recording.
    recording.clear();
    EXPECT_EQ(inArena->path(), expected);
    EXPECT_EQ(onHeap->path(), expected);
    EXPECT_EQ(inArena->data(), "0 0 m W n");
}

TEST(ParseArenaTest, KeptBytesHoldTheirArenaWhereverTheirOwnerLives)
{
    const int arenasBefore = qbpdf::ParseArena::liveCount();
    QByteArray source("12 0 Td (Hello) Tj");
    std::unique_ptr<qbpdf::ArenaBytes> keptInParse;
    {
        // The owner itself is on the heap: the bytes must hold the arena on their own.
        qbpdf::ParseArena::Scope scope;
        keptInParse = std::make_unique<qbpdf::ArenaBytes>(QByteArrayView(source).sliced(8, 7));
    }
    // Overwrites the source, so a view that still pointed into it would read x characters.
    source.fill('x');
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore + 1);
    EXPECT_EQ(keptInParse->view(), "(Hello)");
    keptInParse.reset();
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore);

    const qbpdf::ArenaBytes outsideParse(QByteArrayView(source).first(2));
    EXPECT_EQ(outsideParse.view(), "xx");
    EXPECT_EQ(qbpdf::ParseArena::liveCount(), arenasBefore);
}

TEST(ParseArenaTest, KeptMemoryIsBoundedAndHandedBackWhenParsingStops)
{
    qbpdf::ParseArena::releaseKeptChunks();
    // Arenas of about 100 MB between them end at once: only up to the limit is kept.
    {
        std::vector<std::thread> threads;
        // Four threads with 6000 blocks of 4096 bytes make 98,304,000 bytes, about three times the
        // 32 MiB limit checked below.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([] {
                qbpdf::ParseArena::Scope scope;
                // Declared after the scope and so destroyed before it, which lets the arena end
                // inside the thread.
                std::vector<std::shared_ptr<std::array<char, 4096>>> blocks;
                for (int i = 0; i < 6000; ++i)
                    blocks.push_back(qbpdf::makeShared<std::array<char, 4096>>());
            });
        }
        for (auto &thread : threads)
            thread.join();
    }
    EXPECT_GT(qbpdf::ParseArena::keptChunkBytes(), 0u);
    EXPECT_LE(qbpdf::ParseArena::keptChunkBytes(), std::size_t(32 * 1024 * 1024));
    // Nothing parses any more: the kept memory goes back to the system shortly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The memory is handed back with a delay, so this polls, and the deadline keeps a failure from
    // hanging the test.
    while (qbpdf::ParseArena::keptChunkBytes() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(qbpdf::ParseArena::keptChunkBytes(), 0u);
}

TEST(ParseArenaTest, AnEndedParseKeepsOnlyThePagesItsObjectsUse)
{
    // mincore needs a start address on a page boundary and fills one byte per page, whose lowest
    // bit says whether the page is in memory. A partly covered page counts too, hence the rounding
    // up.
    const auto residentPages = [](const void *start, std::size_t bytes) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> states((bytes + page - 1) / page);
        EXPECT_EQ(mincore(const_cast<void *>(start), bytes, states.data()), 0);
        return std::count_if(states.cbegin(), states.cend(), [](unsigned char state) { return state & 1; });
    };
    std::shared_ptr<QString> first;
    // Still valid after the scope ends, because first keeps the arena alive.
    qbpdf::ParseArena *arena = nullptr;
    {
        qbpdf::ParseArena::Scope scope;
        arena = qbpdf::ParseArena::current();
        // A first chunk sized for a large page (mapped and filled at once), of which one object is used.
        arena->expectContentBytes(16 * 1024);
        first = qbpdf::makeShared<QString>(QStringLiteral("kept"));
    }
    const std::size_t reserved = arena->reservedBytes();
    ASSERT_EQ(reserved, std::size_t(512 * 1024));
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // Clearing the low bits gives the start of the object's page: with 4096-byte pages, an address
    // ending in 0x1040 becomes one ending in 0x1000. This is the chunk's start as long as the
    // object lies in its first page.
    const auto *chunkStart = reinterpret_cast<const std::byte *>(reinterpret_cast<std::uintptr_t>(first.get()) & ~(page - 1));
    // With 4096-byte pages the chunk spans 128 of them, and at most two may stay in memory for one
    // small object.
    EXPECT_LE(residentPages(chunkStart, reserved), 2);
    EXPECT_EQ(*first, u"kept");
}
