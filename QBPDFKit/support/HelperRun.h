#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace qbpdf {

// Work offered to helper threads kept between runs (starting and ending a few threads takes
// about as long as a run's whole work on a large file, and an open makes several runs). While
// this lives, up to `helpers` idle threads run `work`; the destructor waits until none is inside
// it. A helper that starts only after that, or never because the threads are busy (a run inside
// a chunk of another), leaves at once: the caller must do whatever the helpers did not. Helpers
// work in the context of the thread that made the run (RunContext: its log scope, its batch…).
class HelperRun
{
public:
    HelperRun(int helpers, std::function<void()> work);
    ~HelperRun();
    HelperRun(const HelperRun &) = delete;
    HelperRun &operator=(const HelperRun &) = delete;

    // At most this many threads work on a run at once, the calling one included.
    static constexpr int kMaxThreads = 6;

    // Threads for a run of `chunks` chunks, the calling one included: no more than the processors
    // this process may run on, which a container or an affinity mask can make fewer than the machine's.
    static int threadsFor(qsizetype chunks);

private:
    struct Door;
    std::shared_ptr<Door> m_door;
};

}
