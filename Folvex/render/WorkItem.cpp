/*
 * Performs a closure at most once and then its completions, with one mutex guarding the state but
 * released before either runs, so both may call back into the item.
 */
#include "render/WorkItem.h"

std::shared_ptr<WorkItem> WorkItem::create(std::function<void()> body)
{
    return std::make_shared<WorkItem>(std::move(body));
}

WorkItem::WorkItem(std::function<void()> body) : m_body(std::move(body)) {}

void WorkItem::perform()
{
    std::function<void()> body;
    {
        std::lock_guard guard(m_mutex);
        if (m_performed)
            return;
        m_performed = true;
        if (!m_cancelled)
            body = std::move(m_body);
    }
    if (body)
        body();
    std::vector<std::function<void()>> completions;
    {
        std::lock_guard guard(m_mutex);
        // Set under the same lock as the swap: a concurrent notify either gets into the swapped
        // list or sees the flag and runs its completion itself, so none is lost.
        m_finished = true;
        completions.swap(m_completions);
    }
    for (const auto &completion : completions)
        completion();
}

void WorkItem::cancel()
{
    std::lock_guard guard(m_mutex);
    m_cancelled = true;
}

bool WorkItem::isCancelled() const
{
    std::lock_guard guard(m_mutex);
    return m_cancelled;
}

void WorkItem::notify(std::function<void()> completion)
{
    {
        std::lock_guard guard(m_mutex);
        if (!m_finished) {
            m_completions.push_back(std::move(completion));
            return;
        }
    }
    completion();
}
