#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QBPDFDocument;
class QBPDFRenderingCopy;

// Rendering copies of documents for render threads. A copy is lent to one thread at a time, so
// one renderer document never draws on two threads, and threads drawing the same document each
// hold a copy of their own. The copies of a document share its bytes; each costs what its
// renderer parses from them and the bitmap it keeps for its next page (copyCost), so a document
// gets at most as many copies as fit a budget of bytes (never fewer than one); a thread that
// finds them all lent waits for one to come back, which only ever means waiting for another
// render thread.
// Copies of documents that went away are dropped; old copies (the bytes changed, or many pages
// drawn, whose data the renderer keeps) are opened afresh. Any thread.
class RenderingCopyPool
{
public:
    struct Copy
    {
        std::shared_ptr<QBPDFRenderingCopy> copy;
        int uses = 0; // pages drawn from it
    };

    // A lent copy, given back when the loan is destroyed.
    class Loan
    {
    public:
        Loan() = default;
        Loan(RenderingCopyPool *pool, const QBPDFDocument *document, quint64 serial, Copy copy);
        ~Loan();
        Loan(Loan &&other) noexcept;
        Loan &operator=(Loan &&) = delete;
        const std::shared_ptr<QBPDFRenderingCopy> &copy() const { return m_copy.copy; }

    private:
        RenderingCopyPool *m_pool = nullptr;
        const QBPDFDocument *m_document = nullptr;
        quint64 m_serial = 0;
        Copy m_copy;
    };

    // Room for the copies of one document: as many as render threads for files up to a few
    // megabytes, fewer for larger ones.
    static constexpr qint64 defaultBudget = qint64(112) << 20;

    // At most `maxCopies` copies of a document, fewer when their cost passes `budgetBytes`.
    RenderingCopyPool(int maxCopies, qint64 budgetBytes = defaultBudget);

    // What one more copy of a file of `fileBytes` costs, estimated: a fixed part for the
    // renderer's state and the page bitmap it keeps, and half the file's bytes for the objects
    // it parses from them.
    static qint64 copyCost(qint64 fileBytes);

    // A copy of the document's current bytes, made when none is free and the limit allows;
    // an empty loan when the renderer cannot open the document.
    Loan borrow(const std::shared_ptr<QBPDFDocument> &document);
    // How many copies the document may have.
    int limitFor(const QBPDFDocument &document) const;
    // Drops the copies of documents that went away. Borrowing and every loan that comes back
    // do too; renderers call this as each render lets its page go, since the render may have
    // held the last reference to the document.
    void dropCopiesOfGoneDocuments();

private:
    struct Copies
    {
        std::weak_ptr<QBPDFDocument> document;
        // Tells this document from a later one at the same address.
        quint64 serial = 0;
        std::vector<Copy> idle;
        int count = 0; // idle and lent
    };

    void giveBack(const QBPDFDocument *document, quint64 serial, Copy copy);
    // Forgets the documents that went away and hands back their idle copies, to be released
    // once the lock is let go (a lent copy goes when it comes back). The caller holds the lock.
    std::vector<Copy> takeCopiesOfGoneDocuments();
    // Closes `copies` and gives their memory back to the system; called without the lock.
    static void release(std::vector<Copy> copies);
    // A free copy that is still current, dropping old ones; nothing when none is free. The
    // caller holds the lock.
    std::optional<Copy> takeIdle(Copies &copies, const QBPDFDocument &document);

    const int m_maxCopies;
    const qint64 m_budgetBytes;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::map<const QBPDFDocument *, Copies> m_copies;
    quint64 m_nextSerial = 1;
};
