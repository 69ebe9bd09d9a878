#pragma once

#include <QtGlobal>

#include <functional>

namespace qbpdf {

// Runs work over the indexes [0, count) in chunks, on a few threads at once (HelperRun's): the
// calling thread takes chunks too, so the work is done when run() returns. Chunks are handed
// out in order, each to one thread. The work must not throw; anything it throws is dropped,
// since what the chunks prepare is only a head start for a serial pass that redoes whatever
// failed.
class ParallelChunks
{
public:
    using Work = std::function<void(qsizetype begin, qsizetype end)>;

    static void run(qsizetype count, qsizetype chunkSize, const Work &work);
};

}
