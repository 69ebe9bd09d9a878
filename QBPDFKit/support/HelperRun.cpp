#include "support/HelperRun.h"

#include "support/HelperThreads.h"
#include "support/RunContext.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>

namespace qbpdf {

// A run as its helpers see it: they join only while it is open, in the context of the thread
// that started it.
struct HelperRun::Door
{
    std::function<void()> work;
    RunContext context;
    std::mutex mutex;
    std::condition_variable left;
    bool open = true;
    int inside = 0;

    void workInContext() const
    {
        std::optional<RunContext::Installed> installed;
        try {
            installed.emplace(context);
        } catch (const std::bad_alloc &) {
            return; // no room for the helper's own batch: the caller and the other helpers do the work
        }
        work();
    }
};

HelperRun::HelperRun(int helpers, std::function<void()> work) : m_door(std::make_shared<Door>())
{
    m_door->work = std::move(work);
    m_door->context = RunContext::current();
    for (int k = 0; k < helpers; ++k) {
        try {
            HelperThreads::shared().start([door = m_door] {
                {
                    const std::lock_guard lock(door->mutex);
                    if (!door->open)
                        return;
                    ++door->inside;
                }
                door->workInContext();
                const std::lock_guard lock(door->mutex);
                if (--door->inside == 0)
                    door->left.notify_all();
            });
        } catch (const std::exception &) {
            break; // no room for another helper: the caller and the helpers asked do the work
        }
    }
}

HelperRun::~HelperRun()
{
    std::unique_lock lock(m_door->mutex);
    m_door->open = false;
    m_door->left.wait(lock, [this] { return m_door->inside == 0; });
}

int HelperRun::threadsFor(qsizetype chunks)
{
    return int(std::min<qsizetype>({qsizetype(kMaxThreads), qsizetype(std::max(1, QThread::idealThreadCount())), chunks}));
}

}
