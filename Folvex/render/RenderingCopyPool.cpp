#include "render/RenderingCopyPool.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>

#include <algorithm>
#include <malloc.h>
#include <utility>

namespace {

// The renderer keeps data for every page it has drawn: a copy is opened afresh after this many
// pages, as the engine does with its own copy.
constexpr int maxUsesPerCopy = 100;
// The renderer keeps its page bitmap for the next page, up to 16 MB (11 MB for A4 at 150 dpi),
// besides its own state; what it parses grows with the file, up to about half its bytes.
constexpr qint64 fixedCopyCost = qint64(16) << 20;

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

qint64 RenderingCopyPool::copyCost(qint64 fileBytes)
{
    return fixedCopyCost + std::max<qint64>(0, fileBytes) / 2;
}

int RenderingCopyPool::limitFor(const QBPDFDocument &document) const
{
    return int(std::clamp<qint64>(m_budgetBytes / copyCost(document.dataSize()), 1, m_maxCopies));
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

std::vector<RenderingCopyPool::Copy> RenderingCopyPool::takeCopiesOfGoneDocuments()
{
    std::vector<Copy> gone;
    std::erase_if(m_copies, [&gone](auto &entry) {
        if (!entry.second.document.expired())
            return false;
        std::move(entry.second.idle.begin(), entry.second.idle.end(), std::back_inserter(gone));
        return true;
    });
    return gone;
}

void RenderingCopyPool::release(std::vector<Copy> copies)
{
    if (copies.empty())
        return;
    copies.clear();
    // Each copy held the renderer's data for its pages: the memory goes back
    // to the system, not only to the allocator's free lists.
    malloc_trim(0);
}

void RenderingCopyPool::dropCopiesOfGoneDocuments()
{
    std::vector<Copy> gone;
    {
        std::lock_guard guard(m_mutex);
        gone = takeCopiesOfGoneDocuments();
    }
    release(std::move(gone));
}

RenderingCopyPool::Loan RenderingCopyPool::borrow(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document)
        return {};
    const int limit = limitFor(*document);
    std::unique_lock lock(m_mutex);
    std::vector<Copy> gone = takeCopiesOfGoneDocuments();
    Copies &copies = m_copies[document.get()];
    if (copies.serial == 0) {
        copies.document = document;
        copies.serial = m_nextSerial++;
    }
    const quint64 serial = copies.serial;
    while (true) {
        if (std::optional<Copy> idle = takeIdle(copies, *document)) {
            ++idle->uses;
            lock.unlock();
            release(std::move(gone));
            return Loan(this, document.get(), serial, std::move(*idle));
        }
        if (copies.count < limit)
            break;
        m_returned.wait(lock);
    }
    ++copies.count;
    lock.unlock();
    release(std::move(gone));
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
    // A render may hold the last reference to its document: once it lets go, the document's
    // copies go with the loan that comes back, instead of waiting idle for a document that is gone.
    std::vector<Copy> gone;
    {
        std::lock_guard guard(m_mutex);
        gone = takeCopiesOfGoneDocuments();
        const auto found = m_copies.find(document);
        if (found == m_copies.end() || found->second.serial != serial) {
            if (copy.copy)
                gone.push_back(std::move(copy)); // the document went away meanwhile
        } else if (copy.copy) {
            found->second.idle.push_back(std::move(copy));
        } else {
            --found->second.count; // a copy that could not be made
        }
    }
    m_returned.notify_all();
    release(std::move(gone));
}
