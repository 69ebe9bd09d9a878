#pragma once

#include <QObject>
#include <atomic>

// The progress of one long job, advanced on any thread and followed by a window. Every change
// of the completed fraction is announced through fractionCompletedChanged on the thread that
// made it; cancelling only asks: stopping the work is the job's business.
class Progress : public QObject
{
    Q_OBJECT
public:
    explicit Progress(qint64 totalUnitCount, bool cancellable = true, QObject *parent = nullptr);

    qint64 totalUnitCount() const { return m_total; }
    qint64 completedUnitCount() const { return m_completed; }
    void setCompletedUnitCount(qint64 count);
    // Done over total; 0 while the total is 0 or less.
    double fractionCompleted() const;

    bool isCancellable() const { return m_cancellable; }
    bool isCancelled() const { return m_cancelled; }
    void cancel();

Q_SIGNALS:
    void fractionCompletedChanged();

private:
    const qint64 m_total;
    const bool m_cancellable;
    std::atomic<qint64> m_completed{0};
    std::atomic<bool> m_cancelled{false};
};
