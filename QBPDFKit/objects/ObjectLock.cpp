#include "objects/ObjectLock.h"

#include <array>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Thread tokens index the table of what each live thread waits for. Tokens of finished
// threads are reused, so the table stays as small as the number of threads alive at once.
constexpr quint32 kMaxThreads = 1u << 16;
std::array<std::atomic<const qbpdf::ObjectLock *>, kMaxThreads> s_waitingFor{};

class ThreadToken
{
public:
    ThreadToken()
    {
        std::lock_guard guard(registryMutex());
        auto &free = freeTokens();
        if (!free.empty()) {
            m_token = free.back();
            free.pop_back();
        } else {
            m_token = ++nextToken();
            Q_ASSERT(m_token < kMaxThreads);
        }
    }
    ~ThreadToken()
    {
        std::lock_guard guard(registryMutex());
        freeTokens().push_back(m_token);
    }
    quint32 value() const { return m_token; }

private:
    // The registry is never destroyed: threads of pools that outlive this library's statics (Qt's
    // global pool is joined when Qt's own library goes, after ours) still give their tokens back.
    static std::mutex &registryMutex()
    {
        static auto *mutex = new std::mutex;
        return *mutex;
    }
    static std::vector<quint32> &freeTokens()
    {
        static auto *tokens = new std::vector<quint32>;
        return *tokens;
    }
    static quint32 &nextToken()
    {
        static quint32 next = 0;
        return next;
    }

    quint32 m_token = 0;
};

// Object locks the thread holds, counting each reentry.
thread_local quint32 t_heldLocks = 0;

// Cycle checks under way. A check reads locks that other threads published as awaited; a thread
// that stops waiting lets the checks that may have read its lock end before it goes on, so that
// none reads the lock after its object is gone.
std::atomic<int> s_cycleChecks{0};

void unpublishAwaited(quint32 self)
{
    s_waitingFor[self].store(nullptr);
    while (s_cycleChecks.load() != 0)
        std::this_thread::yield();
}

struct CycleCheck
{
    CycleCheck() { ++s_cycleChecks; }
    ~CycleCheck() { --s_cycleChecks; }
    CycleCheck(const CycleCheck &) = delete;
    CycleCheck &operator=(const CycleCheck &) = delete;
};

quint32 currentToken()
{
    thread_local ThreadToken token;
    return token.value();
}

}

// Follows holder -> lock it waits for -> holder ... and answers whether the chain comes back
// to `self`. Bounded, because the chain may change while it is read.
bool qbpdf::ObjectLock::waitWouldCycle(quint32 self, quint32 holder)
{
    const CycleCheck check;
    for (int step = 0; step < 1024 && holder != 0; ++step) {
        if (holder == self)
            return true;
        const qbpdf::ObjectLock *awaited = s_waitingFor[holder].load();
        if (!awaited)
            return false;
        holder = awaited->m_owner.load();
    }
    return false;
}

bool qbpdf::ObjectLock::lock() const
{
    const quint32 self = currentToken();
    quint32 holder = m_owner.load(std::memory_order_acquire);
    if (holder == self) {
        ++m_depth;
        ++t_heldLocks;
        return true;
    }
    for (;;) {
        holder = 0;
        if (m_owner.compare_exchange_weak(holder, self, std::memory_order_acquire)) {
            m_depth = 1;
            ++t_heldLocks;
            return true;
        }
        if (holder == 0)
            continue;
        s_waitingFor[self].store(this);
        if (waitWouldCycle(self, holder)) {
            unpublishAwaited(self);
            return false;
        }
        m_owner.wait(holder, std::memory_order_acquire);
        unpublishAwaited(self);
    }
}

void qbpdf::ObjectLock::unlock() const
{
    --t_heldLocks;
    if (--m_depth > 0)
        return;
    m_owner.store(0, std::memory_order_release);
    m_owner.notify_all();
}

bool qbpdf::ObjectLock::isHeldByCurrentThread() const
{
    return m_owner.load(std::memory_order_acquire) == currentToken();
}

bool qbpdf::ObjectLock::anyHeldByCurrentThread()
{
    return t_heldLocks > 0;
}
