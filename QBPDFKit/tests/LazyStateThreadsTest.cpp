/*
 * Races threads against state that a document and its pages build or change while in use. The
 * first test lets eight threads ask a fresh document for its outline root at the same moment and
 * compares what they got. The second walks a page's imprint list on one thread while the main
 * thread inserts and removes imprints.
 */
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

// State that readers on other threads reach while the main thread makes or edits it.

TEST(LazyStateThreads, ThreadsAskingForTheOutlineAtOnceGetOneRoot)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 200; ++round) {
        const auto document = QBPDFDocument::create();
        // Holds the threads until all eight have started, so their calls overlap; the new document
        // of each round makes every round a first request.
        std::barrier start(kThreads);
        std::vector<std::shared_ptr<QBPDFOutline>> roots(kThreads);
        std::vector<std::thread> threads;
        for (int index = 0; index < kThreads; ++index) {
            threads.emplace_back([&, index] {
                start.arrive_and_wait();
                // Each thread writes only its own slot of a vector sized beforehand, so the
                // results need no lock.
                roots[index] = document->outlineRoot();
            });
        }
        for (auto &thread : threads)
            thread.join();
        for (const auto &root : roots)
            ASSERT_EQ(root, roots.front()) << "round " << round;
    }
}

TEST(LazyStateThreads, ThePageObjectListCanBeReadWhileItIsEdited)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    page->processAnnotations();
    std::atomic<bool> editing = true;
    std::atomic<int> nulls = 0;
    std::thread reader([&] {
        while (editing) {
            for (const auto &imprint : page->contentImprints())
                nulls += imprint ? 0 : 1;
        }
    });
    for (int round = 0; round < 5000; ++round) {
        const auto imprint = std::make_shared<QBPDFImprint>(nullptr, QPointF(round, 0));
        page->insertImprint(imprint, 0);
        // Odd rounds take their imprint out again and even ones leave it, so 2500 of 5000 remain.
        if (round % 2)
            page->removeImprint(imprint);
    }
    editing = false;
    reader.join();
    EXPECT_EQ(nulls, 0);
    EXPECT_EQ(page->contentImprints().size(), 2500);
}
