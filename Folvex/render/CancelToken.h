#pragma once

#include <atomic>
#include <memory>

// A cancel flag shared between whoever asks for a piece of background work and the thread that
// does it: copies share one flag. Any thread.
class CancelToken
{
public:
    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic_bool> m_flag = std::make_shared<std::atomic_bool>(false);
};
