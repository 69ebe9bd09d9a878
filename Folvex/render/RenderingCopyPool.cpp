#include "render/RenderingCopyPool.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>

#include <algorithm>
#include <utility>

namespace {

// The renderer keeps data for every page it has drawn: a copy is opened afresh after this many
// pages, as the engine does with its own copy.
constexpr int maxUsesPerCopy = 100;

} // namespace

RenderingCopyPool::Loan::Loan(RenderingCopyPool *pool, const QBPDFDocument *document, quint64 serial, Copy copy)
    : m_pool(pool), m_document(document), m_serial(serial), m_copy(std::move(copy))
{
}

RenderingCopyPool::Loan::~Loan()
{
    if (m_pool && m_copy.copy)
        m_pool->giveBack(m_document, m_serial, std::move(m_copy));
}

RenderingCopyPool::Loan::Loan(Loan &&other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)),
      m_document(other.m_document),
      m_serial(other.m_serial),
      m_copy(std::move(other.m_copy))
{
}

RenderingCopyPool::RenderingCopyPool(int maxCopies, qint64 budgetBytes)
    : m_maxCopies(std::max(1, maxCopies)), m_budgetBytes(budgetBytes)
{
}

int RenderingCopyPool::limitFor(const QBPDFDocument &document) const
{
    const auto bytes = document.dataRepresentation();
    const qint64 size = bytes ? std::max<qint64>(1, bytes->size()) : 1;
    return int(std::clamp<qint64>(m_budgetBytes / size, 1, m_maxCopies));
}

std::optional<RenderingCopyPool::Copy> RenderingCopyPool::takeIdle(Copies &copies, const QBPDFDocument &document)
{
    const quint64 generation = document.renderingCopyGeneration();
    while (!copies.idle.empty()) {
        Copy copy = std::move(copies.idle.back());
        copies.idle.pop_back();
        if (copy.copy->generation() == generation && copy.uses < maxUsesPerCopy)
            return copy;
        --copies.count; // old: dropped, a fresh one may be made
    }
    return std::nullopt;
}

void RenderingCopyPool::eraseGoneDocuments()
{
    std::erase_if(m_copies, [](const auto &entry) { return entry.second.document.expired(); });
}

void RenderingCopyPool::dropCopiesOfGoneDocuments()
{
    std::lock_guard guard(m_mutex);
    eraseGoneDocuments();
}

RenderingCopyPool::Loan RenderingCopyPool::borrow(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document)
        return {};
    const int limit = limitFor(*document);
    std::unique_lock lock(m_mutex);
    eraseGoneDocuments();
    Copies &copies = m_copies[document.get()];
    if (copies.serial == 0) {
        copies.document = document;
        copies.serial = m_nextSerial++;
    }
    const quint64 serial = copies.serial;
    while (true) {
        if (std::optional<Copy> idle = takeIdle(copies, *document)) {
            ++idle->uses;
            return Loan(this, document.get(), serial, std::move(*idle));
        }
        if (copies.count < limit)
            break;
        m_returned.wait(lock);
    }
    ++copies.count;
    lock.unlock();
    // Opening parses the bytes again: done outside the lock, other documents go on meanwhile.
    std::shared_ptr<QBPDFRenderingCopy> made = document->newRenderingCopy();
    if (!made) {
        giveBack(document.get(), serial, {});
        return {};
    }
    return Loan(this, document.get(), serial, Copy{std::move(made), 1});
}

void RenderingCopyPool::giveBack(const QBPDFDocument *document, quint64 serial, Copy copy)
{
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_copies.find(document);
        if (found == m_copies.end() || found->second.serial != serial)
            return; // the document went away meanwhile
        if (copy.copy)
            found->second.idle.push_back(std::move(copy));
        else
            --found->second.count; // a copy that could not be made
    }
    m_returned.notify_all();
}
