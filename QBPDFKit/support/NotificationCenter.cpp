/*
 * Delivers notifications synchronously to observers registered by name and sender. The mutex
 * guards the table of observers, while handlers run outside it on the posting thread. Shared
 * ownership keeps an observer alive through a dispatch that has already picked it.
 */
#include <QBPDFKit/support/NotificationCenter.h>

#include <atomic>
#include <vector>

namespace qbpdf {

struct NotificationCenter::Observer
{
    QString name;
    const void *sender;
    Handler handler;
    // Checked before each call, so a removal during a dispatch stops later calls of that dispatch.
    std::atomic<bool> removed = false;

    // An empty name or a null sender matches everything, so an observer with both gets every
    // notification. Senders are compared by address only.
    bool matches(const Notification &notification) const
    {
        return (name.isEmpty() || name == notification.name)
            && (sender == nullptr || sender == notification.sender.get());
    }
};

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, const void *sender, Handler handler)
{
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->sender = sender;
    observer->handler = std::move(handler);
    std::scoped_lock lock(m_mutex);
    const Token token = ++m_lastToken;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::shared_ptr<Observer> removed;
    {
        std::scoped_lock lock(m_mutex);
        auto found = m_observers.find(token);
        // An unknown token, or one already removed, is ignored.
        if (found == m_observers.end())
            return;
        removed = std::move(found->second);
        m_observers.erase(found);
        removed->removed = true;
    }
    // The handler and what it captured are released here, outside the lock, unless a dispatch
    // in progress still holds the observer.
}

void NotificationCenter::post(const Notification &notification)
{
    // Collected under the lock and called after it is released, so a handler may add or remove
    // observers or post again without deadlock. An observer added during this dispatch is not
    // called by it.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::scoped_lock lock(m_mutex);
        for (const auto &entry : m_observers) {
            if (entry.second->matches(notification))
                matching.push_back(entry.second);
        }
    }
    for (const auto &observer : matching) {
        if (!observer->removed)
            observer->handler(notification);
    }
}

void NotificationCenter::post(const QString &name, std::shared_ptr<void> sender, QVariantMap userInfo)
{
    post(Notification{name, std::move(sender), std::move(userInfo)});
}

} // namespace qbpdf
