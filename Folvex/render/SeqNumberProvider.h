#pragma once

#include <QtGlobal>
#include <atomic>
#include <memory>

// The sequence a requester is asked about; the renderer asks only for the first.
enum class RenderingSequence { rendering };

// A requester of background renders whose results go stale when its number moves on (the page
// view when it clears its zoomed renders, the magnifier before every request). The number lives
// in a shared atomic cell, so a render thread reads it without asking the requester's thread.
class SeqNumberProvider
{
public:
    virtual ~SeqNumberProvider() = default;
    // The cell that holds the current number, or −1 for none. Requester's thread.
    virtual std::shared_ptr<const std::atomic<qint64>> seqNumberCell() const = 0;
    // The current number, −1 for none, whatever sequence is asked about. Any thread.
    qint64 seqNumber(RenderingSequence = RenderingSequence::rendering) const
    {
        const auto cell = seqNumberCell();
        return cell ? cell->load() : -1;
    }
};

// The number a provider keeps: it starts at 0 and advances modulo 1000. The provider's thread
// changes it; any thread reads it.
class RenderingSeqNumber
{
public:
    std::shared_ptr<const std::atomic<qint64>> cell() const { return m_cell; }
    qint64 value() const { return m_cell->load(); }
    void advance() { m_cell->store((m_cell->load() + 1) % 1000); }
    void set(qint64 value) { m_cell->store(value); }

private:
    std::shared_ptr<std::atomic<qint64>> m_cell = std::make_shared<std::atomic<qint64>>(0);
};
