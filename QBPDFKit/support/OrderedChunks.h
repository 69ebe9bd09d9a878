#pragma once

#include <QtGlobal>

#include <functional>

namespace qbpdf {

// Prepares chunks of the indexes [0, count) on a few threads at once (HelperRun's, one for every
// few chunks), and consumes them on the calling thread one after another, in order,
// each as soon as it is prepared: a serial pass that needs what the threads find runs while they
// go on, instead of after all of them. The calling thread prepares chunks too while the next one
// to consume is not ready.
//
// What `prepare` throws is dropped, as for ParallelChunks: the consumer redoes whatever failed.
// What `consume` throws leaves run() once the threads have stopped.
class OrderedChunks
{
public:
    using Work = std::function<void(qsizetype begin, qsizetype end)>;

    static void run(qsizetype count, qsizetype chunkSize, const Work &prepare, const Work &consume);
};

}
