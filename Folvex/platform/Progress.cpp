/*
 * Keeps a job's count and its cancel request in atomics, so another thread can read them while the
 * job runs.
 */
#include "platform/Progress.h"

Progress::Progress(qint64 totalUnitCount, bool cancellable, QObject *parent)
    : QObject(parent), m_total(totalUnitCount), m_cancellable(cancellable)
{
}

void Progress::setCompletedUnitCount(qint64 count)
{
    // Stored before the signal, so a directly connected slot reads the new count.
    m_completed = count;
    Q_EMIT fractionCompletedChanged();
}

double Progress::fractionCompleted() const
{
    return m_total > 0 ? double(m_completed) / double(m_total) : 0.0;
}

void Progress::cancel()
{
    if (m_cancellable)
        m_cancelled = true;
}

#include "moc_Progress.cpp"
