/*
 * Tests how a pool lends rendering copies of a document: how many may be out at once, when a
 * borrower waits, and when a copy is reused, replaced or dropped. A copy is on loan for as long as
 * its Loan object lives, so the tests end loans through scopes, temporaries or reset(). Shared
 * pointers kept outside a loan identify a copy, while weak pointers watch its lifetime without
 * prolonging it.
 */
#include "RenderFixtures.h"
#include "render/RenderingCopyPool.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

std::shared_ptr<QBPDFDocument> smallDocument()
{
    return QBPDFDocument::initWithData(RenderFixtures::pdfOfPages({{}, {}}));
}

} // namespace

TEST(RenderingCopyPool, LendsEachCopyToOneBorrowerAtATime)
{
    const auto document = smallDocument();
    ASSERT_TRUE(document);
    RenderingCopyPool pool(2, qint64(1) << 30);
    ASSERT_EQ(pool.limitFor(*document), 2);
    // Holding the copy past its loan keeps its address from being reused, so the pointer
    // comparison below proves identity. The loans end in reverse order, which makes this copy the
    // last to come back.
    std::shared_ptr<QBPDFRenderingCopy> first;
    {
        const RenderingCopyPool::Loan a = pool.borrow(document);
        const RenderingCopyPool::Loan b = pool.borrow(document);
        ASSERT_TRUE(a.copy() && b.copy());
        EXPECT_NE(a.copy(), b.copy());
        EXPECT_EQ(a.copy()->pageCount(), 2);
        first = a.copy();
    }
    const RenderingCopyPool::Loan again = pool.borrow(document);
    EXPECT_EQ(again.copy(), first) << "a returned copy is lent again";
}

TEST(RenderingCopyPool, ABorrowerPastTheLimitWaitsForACopyToComeBack)
{
    const auto document = smallDocument();
    ASSERT_TRUE(document);
    const qint64 copyCost = RenderingCopyPool::copyCost(document->dataRepresentation()->size());
    // The limit is the smaller of the copy count and what the budget pays for: with room for three
    // copies, a count of 4 gives 3 and a count of 2 gives 2.
    EXPECT_EQ(RenderingCopyPool(4, 3 * copyCost).limitFor(*document), 3);
    EXPECT_EQ(RenderingCopyPool(2, 3 * copyCost).limitFor(*document), 2);
    RenderingCopyPool pool(4, copyCost); // room for one copy only
    ASSERT_EQ(pool.limitFor(*document), 1);
    auto held = std::make_unique<RenderingCopyPool::Loan>(pool.borrow(document));
    const auto lent = held->copy();
    // borrow blocks, so it needs a thread of its own; a deferred task would never report timeout
    // or ready. The loan is a temporary that ends inside the task, and only the pointer to the
    // copy comes out.
    auto waiting = std::async(std::launch::async, [&] { return pool.borrow(document).copy(); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    held.reset();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), lent);
}

TEST(RenderingCopyPool, CopiesOfOldBytesAreOpenedAfresh)
{
    const auto document = smallDocument();
    ASSERT_TRUE(document);
    RenderingCopyPool pool(1, qint64(1) << 30);
    // Keeps the first copy alive, so a new one cannot appear at the same address and pass for it.
    std::shared_ptr<QBPDFRenderingCopy> old;
    {
        old = pool.borrow(document).copy();
    }
    document->updateCGDocument(std::nullopt);
    const RenderingCopyPool::Loan fresh = pool.borrow(document);
    ASSERT_TRUE(fresh.copy());
    EXPECT_NE(fresh.copy(), old);
    EXPECT_EQ(fresh.copy()->generation(), document->renderingCopyGeneration());
}

TEST(RenderingCopyPool, CopiesOfAClosedDocumentGoWhenAsked)
{
    RenderingCopyPool pool(2, qint64(1) << 30);
    std::weak_ptr<QBPDFRenderingCopy> copy;
    {
        const auto document = smallDocument();
        copy = pool.borrow(document).copy();
    }
    // Both the document and the loan are gone by now, yet the copy stays until the pool is told to
    // clean up.
    EXPECT_FALSE(copy.expired()) << "kept idle for its document";
    pool.dropCopiesOfGoneDocuments();
    EXPECT_TRUE(copy.expired());
}

TEST(RenderingCopyPool, CopiesGoWhenTheLastHolderOfTheirDocumentLetsGo)
{
    RenderingCopyPool pool(2, qint64(1) << 30);
    auto closed = smallDocument();
    auto kept = smallDocument();
    auto lentOfClosed = std::make_unique<RenderingCopyPool::Loan>(pool.borrow(closed));
    std::weak_ptr<QBPDFRenderingCopy> idle = pool.borrow(closed).copy(); // a second copy, given back at once
    // With both copies of the closed document still alive this is a third one in a pool of two, so
    // the limit counts per document.
    auto lentOfKept = std::make_unique<RenderingCopyPool::Loan>(pool.borrow(kept));
    std::weak_ptr<QBPDFRenderingCopy> lent = lentOfClosed->copy();
    ASSERT_FALSE(idle.expired());
    ASSERT_NE(idle.lock(), lent.lock());

    // A render held the document's last reference: the copy goes as its loan comes back.
    closed.reset();
    // The document has to be let go first. Were the loan returned while the document is still
    // held, its copy would be kept, as happens for the other document below.
    lentOfClosed.reset();
    EXPECT_TRUE(lent.expired());
    // The idle copy of that document went with any loan that came back.
    EXPECT_TRUE(idle.expired());
    std::weak_ptr<QBPDFRenderingCopy> ofKept = lentOfKept->copy();
    lentOfKept.reset();
    EXPECT_FALSE(ofKept.expired()) << "a document still held keeps its copies";
}
