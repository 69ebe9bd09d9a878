#include "document/QBPDFDocument.h"
#include "page/QBPDFPage.h"
#include "support/PdfBuilder.h"
#include "text/QBPDFAttributedString.h"
#include "text/QBPDFBaseline.h"
#include "text/QBPDFTextBlob.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Blobs = QList<std::shared_ptr<QBPDFTextBlob>>;

std::shared_ptr<QBPDFPage> firstPageOf(const std::vector<PdfBuilder::Page> &pages)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(pages).build());
    return document && !document->pages().isEmpty() ? document->pages().first() : nullptr;
}

// A line of one-character blobs "a", "b", ... starting at page-text position `start`.
std::shared_ptr<QBPDFBaseline> lineOf(int blobCount, qsizetype start)
{
    Blobs blobs;
    for (int i = 0; i < blobCount; ++i) {
        auto blob = QBPDFTextBlob::textBlobAt({10.0 * i, 0}, 8, -2, {}, nullptr, {}, QString(QChar(u'a' + i)));
        blob->setRangeInPageString({start + i, i + 1 == blobCount ? 2 : 1});
        blobs.append(blob);
    }
    return QBPDFBaseline::baselineWithBlobs(blobs, {start, blobCount + 1});
}

} // namespace

TEST(QBPDFPageTextTest, PageWithoutTextIsPreparedEmpty)
{
    const auto page = firstPageOf({{612, 792, "0 0 1 rg 10 10 100 100 re f"}});
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->pageString().isEmpty());
    page->prepareForSearch();
    EXPECT_TRUE(page->preparedForSearch());
    EXPECT_TRUE(page->pageString().isEmpty());
    EXPECT_TRUE(page->baselines().isEmpty());
    EXPECT_TRUE(page->richPageString()->isEmpty());
    EXPECT_TRUE(page->streamStructure());
}

TEST(QBPDFPageTextTest, SplittingABaselineInsertsItsPartsAfterIt)
{
    const auto page = firstPageOf({{}});
    ASSERT_TRUE(page);
    std::lock_guard guard(page->pageLock());

    // The run starts the line: the line keeps it, the tail follows it, also as the last line.
    const auto before = lineOf(2, 0);
    const auto line = lineOf(4, 3);
    page->setPageBaselines({before, line});
    const Blobs blobs = line->blobs();
    EXPECT_FALSE(page->splitBaseline(line, {blobs[0], blobs[1]}));
    ASSERT_EQ(page->baselines().size(), 3);
    EXPECT_EQ(page->baselines()[1], line);
    EXPECT_EQ(line->blobs(), Blobs(blobs.begin(), blobs.begin() + 2));
    EXPECT_EQ(page->baselines()[2]->blobs(), Blobs(blobs.begin() + 2, blobs.end()));
    EXPECT_EQ(page->baselines()[2]->rangeInPageString(), (QBPDFRange{5, 3}));

    // A run inside a line: the middle comes right after the line, the tail after the middle.
    const auto inner = lineOf(4, 0);
    page->setPageBaselines({inner, before});
    const Blobs innerBlobs = inner->blobs();
    const auto middle = page->splitBaseline(inner, {innerBlobs[1], innerBlobs[2]});
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->blobs(), Blobs(innerBlobs.begin() + 1, innerBlobs.begin() + 3));
    EXPECT_EQ(middle->rangeInPageString(), (QBPDFRange{1, 2}));
    ASSERT_EQ(page->baselines().size(), 4);
    EXPECT_EQ(page->baselines()[1], middle);
    EXPECT_EQ(page->baselines()[2]->blobs(), Blobs{innerBlobs[3]});
    EXPECT_EQ(page->baselines()[3], before);

    EXPECT_FALSE(page->splitBaseline(before, {innerBlobs[0]})) << "a run from another line";
    EXPECT_EQ(page->baselines().size(), 4);
}
