#include "document/DocumentDiagnostics.h"
#include "objects/StorelessReferences.h"
#include "support/HelperRun.h"
#include "support/LogScope.h"
#include "support/ParallelChunks.h"

#include "support/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kChunks = 64;

// Runs `work` on every chunk of a run in which, where the machine allows helpers, one has
// joined: the first chunk waits (a while at most) for a second thread to take one. Answers how
// many threads took chunks.
template<typename Work>
size_t runWithHelpers(const Work &work)
{
    std::mutex mutex;
    std::condition_variable joined;
    std::set<std::thread::id> workers;
    qbpdf::ParallelChunks::run(kChunks, 1, [&](qsizetype chunk, qsizetype) {
        {
            std::unique_lock lock(mutex);
            workers.insert(std::this_thread::get_id());
            joined.notify_all();
            if (chunk == 0)
                joined.wait_for(lock, std::chrono::seconds(5), [&] { return workers.size() > 1; });
        }
        work(chunk);
    });
    return workers.size();
}

}

// Helper threads work as the caller does for the run's duration: their lines go to the
// caller's document with the caller's location, their references are made without the store;
// once the run is over, they are back to their own context.
TEST(RunContext, HelpersWorkInTheCallersContextForTheRunOnly)
{
    qbpdf::DocumentDiagnostics diagnostics;
    std::atomic<int> storeless = 0;
    size_t workers = 0;
    {
        const qbpdf::LogScope scope(&diagnostics, {.objectNumber = 12});
        const qbpdf::StorelessReferences references;
        workers = runWithHelpers([&](qsizetype chunk) {
            storeless += qbpdf::StorelessReferences::active();
            qbpdf::logLine(u"chunk %1"_s.arg(chunk));
        });
    }
    if (qbpdf::HelperRun::threadsFor(kChunks) > 1) {
        EXPECT_GT(workers, 1u);
    }
    EXPECT_EQ(storeless.load(), kChunks);
    const QList<qbpdf::Diagnostic> recorded = diagnostics.recorded();
    ASSERT_EQ(recorded.size(), kChunks);
    for (const qbpdf::Diagnostic &line : recorded)
        EXPECT_EQ(line.location, qbpdf::LogLocation{.objectNumber = 12}) << line.text.toStdString();

    std::atomic<int> storelessAfter = 0;
    runWithHelpers([&](qsizetype) {
        storelessAfter += qbpdf::StorelessReferences::active();
        qbpdf::logLine(u"after the run"_s);
    });
    EXPECT_EQ(storelessAfter.load(), 0);
    EXPECT_EQ(diagnostics.recorded().size(), kChunks);
}
