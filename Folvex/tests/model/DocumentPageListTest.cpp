/*
 * Tests the page list of a document, which exists twice: as wrapped pages in RZPDFDocument and as
 * engine pages in the engine document under it. Adding, inserting, removing and reordering have to
 * change both lists alike, and enginePagesOf is compared with the engine's list to prove it.
 * Wrapped pages are made on first use, so the tests also cover concurrent requests and edits
 * before a page was made. Changes go out as reports, gathered by a ReportRecorder that must exist
 * before the change. The last tests cover the document's bounds and the sizes of facing pages.
 */
#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Kind = ReportRecorder::Kind;

// Two pages with the outline items A1 and A2 leading to the first and B1 to the second.
QByteArray twoPagesWithOutline()
{
    // The builder's two pages are objects 4 and 6, which the destinations below refer to; object 1
    // is replaced to add the outline, and 9 to 11 form a chain of siblings under 8.
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R >>");
    pdf.set(8, "<< /Type /Outlines /First 9 0 R /Last 11 0 R /Count 3 >>");
    pdf.set(9, "<< /Title (A1) /Parent 8 0 R /Next 10 0 R /Dest [4 0 R /Fit] >>");
    pdf.set(10, "<< /Title (A2) /Parent 8 0 R /Prev 9 0 R /Next 11 0 R /Dest [4 0 R /Fit] >>");
    pdf.set(11, "<< /Title (B1) /Parent 8 0 R /Prev 10 0 R /Dest [6 0 R /Fit] >>");
    return pdf.build();
}

QStringList titles(const QBPDFOutline::Children &items)
{
    QStringList result;
    for (const auto &item : items)
        result.append(item->title());
    return result;
}

// The pages of `source` wrapped for `target`, as an inserted file's pages are.
QList<std::shared_ptr<RZPDFPage>> pagesFor(const RZPDFDocument &source, const std::shared_ptr<RZPDFDocument> &target)
{
    QList<std::shared_ptr<RZPDFPage>> pages;
    for (const auto &page : source.pages())
        pages.append(RZPDFPage::pageWith(page->pdfPage(), target));
    return pages;
}

QList<std::shared_ptr<QBPDFPage>> enginePagesOf(const RZPDFDocument &document)
{
    QList<std::shared_ptr<QBPDFPage>> pages;
    for (const auto &page : document.pages())
        pages.append(page->pdfPage());
    return pages;
}

} // namespace

TEST(DocumentPageList, AppendedPagesComeUnderOneOutlineItemHoldingTheirItems)
{
    const auto target = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto source = ModelFixtures::opened(twoPagesWithOutline());
    const auto added = pagesFor(*source, target);
    target->addPages(added, std::nullopt);

    ASSERT_EQ(target->pageCount(), 3);
    EXPECT_EQ(target->pdfDocument()->pages(), enginePagesOf(*target));
    const auto item = target->pdfDocument()->outlineRoot()->children().last();
    EXPECT_EQ(item->title(), u"---"_s);
    // The items of the last page come first, but those of one page keep their order: page two
    // gives B1, then page one gives A1 and A2.
    EXPECT_EQ(titles(item->children()), QStringList({u"B1"_s, u"A1"_s, u"A2"_s}));
    EXPECT_EQ(item->destination()->page(), added.first()->pdfPage());
    const auto saved = QBPDFDocument::initWithData(target->pdfDocument()->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(saved);
    EXPECT_EQ(titles(saved->outlineRoot()->children().last()->children()), QStringList({u"B1"_s, u"A1"_s, u"A2"_s}));

    target->addPages(pagesFor(*ModelFixtures::opened(ModelFixtures::pages(1)), target), u"Inserted"_s);
    EXPECT_EQ(target->pdfDocument()->outlineRoot()->children().last()->title(), u"Inserted"_s);
}

TEST(DocumentPageList, AppendingNoPagesAddsNoOutlineItemButStillReports)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto itemsBefore = document->pdfDocument()->outlineRoot()->children().size();
    const ReportRecorder recorder(*document);
    document->addPages({}, std::nullopt);
    EXPECT_EQ(document->pdfDocument()->outlineRoot()->children().size(), itemsBefore);
    EXPECT_EQ(recorder.kinds(), std::vector<Kind>({Kind::pagesChanged}));
}

TEST(DocumentPageList, InsertingIntoADocumentWithoutEngineDocumentMakesAnEmptyOne)
{
    const auto source = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto document = RZPDFDocument::create();
    const auto page = RZPDFPage::pageWith(source->pageAtIndex(0)->pdfPage(), document);
    // create() gives no engine document; the first insertion makes one, and it must hold this page
    // alone.
    document->insertPage(page, 0);
    ASSERT_TRUE(document->pdfDocument());
    EXPECT_EQ(document->pdfDocument()->pages(), QList({page->pdfPage()}));
    EXPECT_EQ(document->pages(), QList({page}));
}

TEST(DocumentPageList, InsertAndRemoveKeepBothListsInStep)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    const auto first = document->pageAtIndex(0);
    const ReportRecorder recorder(*document);

    document->removePageAtIndex(3); // past the end: nothing
    document->removePageAtIndex(-1);
    // An index outside 0 to 2 changes nothing and so must send no report.
    EXPECT_TRUE(recorder.reports().empty());

    document->removePage(first);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->indexOfPage(first), RZPDFDocument::kNotFound);
    // With two pages left, index 2 is the end of the list and so still allowed.
    document->insertPage(first, 2);
    EXPECT_EQ(document->indexOfPage(first), 2);
    EXPECT_EQ(document->pdfDocument()->pages(), enginePagesOf(*document));
    EXPECT_EQ(recorder.kinds(), std::vector<Kind>({Kind::pagesChanged, Kind::pagesChanged}));

    // Reordering reaches the engine's list too, but is reported as its own kind and not as
    // pagesChanged.
    auto reversed = document->pages();
    std::reverse(reversed.begin(), reversed.end());
    document->setPagesReordered(reversed);
    EXPECT_EQ(document->pdfDocument()->pages(), enginePagesOf(*document));
    EXPECT_EQ(recorder.kinds().back(), Kind::reordered);
}

TEST(DocumentPageList, PagesAreMadeOnceOnFirstUseFromAnyThread)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(40));
    const auto enginePages = document->pdfDocument()->pages();
    ASSERT_EQ(document->pageCount(), 40);

    // Eight threads ask for every page, each in its own order, some by range.
    std::vector<QList<std::shared_ptr<RZPDFPage>>> seen(8);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&, thread] {
            // Each thread writes to its own element of a vector that is sized beforehand, so the
            // test itself needs no lock.
            auto &pages = seen[size_t(thread)];
            pages.resize(40);
            for (qint64 step = 0; step < 40; ++step) {
                // Odd threads run from 39 down to 0. Even ones go in steps of seven, which shares
                // no factor with 40 and so meets each index once: thread 2 asks for 2, 9, 16, 23,
                // 30, 37, 4 and so on.
                const qint64 index = thread % 2 ? 39 - step : (step * 7 + thread) % 40;
                pages[index] = thread == 2 ? document->pagesInRange(index, 1).first() : document->pageAtIndex(index);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();

    const auto pages = document->pages();
    // Lists of shared pointers compare by identity, so equality means no page was made twice.
    for (const auto &pagesOfThread : seen)
        EXPECT_EQ(pagesOfThread, pages);
    for (qsizetype index = 0; index < pages.size(); ++index) {
        EXPECT_EQ(pages.at(index)->pdfPage(), enginePages.at(index));
        EXPECT_EQ(pages.at(index)->document(), document);
        EXPECT_EQ(document->indexOfPage(pages.at(index)), index);
    }
    EXPECT_EQ(document->indexOfPage(nullptr), RZPDFDocument::kNotFound);
    // The range is cut off at the end: 38 and 39 are left of the five asked for.
    EXPECT_EQ(document->pagesInRange(38, 5), pages.mid(38));
}

TEST(DocumentPageList, PagesNotMadeYetKeepTheirPlaceThroughEdits)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(4));
    const auto enginePages = document->pdfDocument()->pages();
    // One page is made before the removal and the others after it; each must still wrap the engine
    // page it belongs to, with the third moving from index 2 to 1.
    const auto third = document->pageAtIndex(2);
    document->removePageAtIndex(0);

    EXPECT_EQ(document->pageAtIndex(1), third);
    EXPECT_EQ(enginePagesOf(*document), enginePages.mid(1));
    EXPECT_EQ(document->pdfDocument()->pages(), enginePagesOf(*document));
}

TEST(DocumentPageList, PageChangedNamesOnlyWhatWasGiven)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto imprint = RZPDFImprint::imprintWith(nullptr, nullptr);
    const ReportRecorder recorder(*document);
    document->pageChanged(nullptr, imprint, std::nullopt, std::nullopt, true);
    document->pageChanged(document->pageAtIndex(0), nullptr, QRectF(1, 2, 3, 4), QRectF(0, 0, 1, 1), false);

    ASSERT_EQ(recorder.kinds(), std::vector<Kind>({Kind::pagesChanged, Kind::pagesChanged}));
    const PageChange &first = recorder.reports().at(0).change;
    EXPECT_EQ(first.page, nullptr);
    EXPECT_EQ(first.imprint, imprint);
    EXPECT_FALSE(first.rect || first.prevRect);
    EXPECT_TRUE(first.endEditing);
    const PageChange &second = recorder.reports().at(1).change;
    EXPECT_EQ(second.page, document->pageAtIndex(0));
    EXPECT_EQ(second.imprint, nullptr);
    EXPECT_EQ(second.rect, QRectF(1, 2, 3, 4));
    EXPECT_EQ(second.prevRect, QRectF(0, 0, 1, 1));
    EXPECT_FALSE(second.endEditing);
}

// A page may report a change from any thread: a listener of the main thread hears it there, in
// a later turn, with all it says.
TEST(DocumentPageList, AReportFromAWorkerThreadArrivesOnTheMainThread)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    // Created on the main thread, which makes that the thread the connection delivers to.
    QObject listener;
    std::vector<std::pair<QThread *, PageChange>> heard;
    QObject::connect(document.get(), &RZPDFDocument::pagesChanged, &listener,
                     [&heard](const PageChange &change) { heard.emplace_back(QThread::currentThread(), change); });
    // Joining first proves that the report was queued: the worker has ended and yet nothing was
    // heard.
    std::thread([&page] { page->pageChanged(nullptr, QRectF(1, 2, 3, 4), QRectF(5, 6, 7, 8), true); }).join();
    EXPECT_TRUE(heard.empty()) << "never called on the worker";

    // Handles the pending events, which delivers the queued report on this thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.front().first, QThread::currentThread());
    const PageChange &change = heard.front().second;
    EXPECT_EQ(change.page, page);
    EXPECT_EQ(change.rect, QRectF(1, 2, 3, 4));
    EXPECT_EQ(change.prevRect, QRectF(5, 6, 7, 8));
    EXPECT_TRUE(change.endEditing);
}

TEST(DocumentGeometry, BoundsAreTheUnionOfThePagesUntilTheNextRead)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{612, 792}, {842, 595}}));
    // The widest and the highest are taken separately: 842 from the second page, 792 from the
    // first.
    EXPECT_EQ(document->bounds(), QRectF(0, 0, 842, 792));
    const auto big = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{1000, 1000}}));
    document->insertPage(RZPDFPage::pageWith(big->pageAtIndex(0)->pdfPage(), document), 0);
    // Inserting a page of 1000 by 1000 doesn't change the bounds; they stay those of the two pages
    // the document was opened with.
    EXPECT_EQ(document->bounds(), QRectF(0, 0, 842, 792));
}

TEST(DocumentGeometry, FacingPagesPairAsTheLayoutDoes)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{500, 700}, {600, 800}, {400, 300}}));
    // Page 0 alone: a pair twice its width, as the page view lays it out.
    EXPECT_EQ(document->boundsOfFacingPage(0, false), QRectF(0, 0, 2 * 500, 700));
    const auto landscape = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{842, 595}, {595, 842}}));
    EXPECT_EQ(landscape->boundsOfFacingPage(0, false), QRectF(0, 0, 2 * 842, 595));
    // Page 1 would pair with a page 2 that isn't there, so it too counts as a pair of twice its
    // own width.
    EXPECT_EQ(landscape->boundsOfFacingPage(1, false), QRectF(0, 0, 2 * 595, 842));
    // Widths add up and the greater height counts: pages 1 and 2 give 1000 by 800.
    EXPECT_EQ(document->boundsOfFacingPage(2, false), QRectF(0, 0, 600 + 400, 800));
    // With true the pairs start at page 0, so page 1 goes with page 0 instead of page 2.
    EXPECT_EQ(document->boundsOfFacingPage(1, true), QRectF(0, 0, 500 + 600, 800));
    // Page 2 of three with pairs from page 0: only the left member is there.
    EXPECT_EQ(document->boundsOfFacingPage(2, true), QRectF(0, 0, 800, 300));
    // Without pages: two pages of the paper side by side, one high.
    const QRectF paper = document->defaultPageSizeForCreation();
    while (document->pageCount() > 0)
        document->removePageAtIndex(0);
    for (const bool facingPageOne : {false, true})
        EXPECT_EQ(document->boundsOfFacingPage(0, facingPageOne), QRectF(0, 0, 2 * paper.width(), paper.height()));
    // Without pages no index is valid, and the defaults for new pages answer instead of a failure.
    EXPECT_EQ(document->boundsOfPage(3), document->defaultPageSizeForCreation());
    EXPECT_EQ(document->rotationOfPage(7), document->defaultPageRotationWhenNone());
}
