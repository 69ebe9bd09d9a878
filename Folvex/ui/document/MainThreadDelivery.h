#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

// Hands results from worker threads to a main-thread object for as long as the object lives:
// a worker posts through the delivery; once the owner is gone (or closed the delivery) nothing is
// posted any more. The owner keeps one and closes it in its destructor. Any thread.
class MainThreadDelivery
{
public:
    explicit MainThreadDelivery(QObject *target) : m_state(std::make_shared<State>(target)) {}
    ~MainThreadDelivery() { close(); }
    MainThreadDelivery(const MainThreadDelivery &) = delete;
    MainThreadDelivery &operator=(const MainThreadDelivery &) = delete;

    void close()
    {
        std::lock_guard guard(m_state->mutex);
        m_state->target = nullptr;
    }

    // A function that runs `work` on the target's thread with its argument, while the target lives.
    template <typename Argument>
    std::function<void(const Argument &)> wrap(std::function<void(const Argument &)> work) const
    {
        return [state = m_state, work = std::move(work)](const Argument &argument) {
            std::lock_guard guard(state->mutex);
            // Posted while the target is alive; Qt drops the event if the target goes before it runs.
            if (state->target)
                QMetaObject::invokeMethod(state->target, [work, argument] { work(argument); }, Qt::QueuedConnection);
        };
    }

private:
    struct State
    {
        explicit State(QObject *object) : target(object) {}
        std::mutex mutex;
        QObject *target;
    };
    std::shared_ptr<State> m_state;
};
