#include "support/BackgroundRelease.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace qbpdf {

BackgroundRelease::~BackgroundRelease()
{
    wait();
}

void BackgroundRelease::wait()
{
    std::vector<std::future<void>> running;
    {
        std::lock_guard guard(m_mutex);
        running.swap(m_running);
    }
    for (std::future<void> &release : running)
        release.wait();
}

void BackgroundRelease::start(std::shared_ptr<void> held)
{
    std::lock_guard guard(m_mutex);
    std::erase_if(m_running, [](const std::future<void> &release) {
        return release.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    try {
        // The thread's copy is the last owner: it frees there.
        m_running.push_back(std::async(std::launch::async, [kept = std::move(held)]() mutable { kept.reset(); }));
    } catch (const std::system_error &) {
        // No thread to spare: freed here, as the task went with the failure.
    }
}

}
