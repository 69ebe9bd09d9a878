/*
 * Joins small PDF documents, built in memory by printedPage, into one and checks the result by
 * opening the bytes again. The tests read back the page count, the links, the outline and the
 * title, because assembling has to renumber all page references. assemble also changes the list it
 * is given: parts without a document are removed and the others learn their first page. A cancel
 * flag is passed to each call, and the tests that do not cancel share one that stays false.
 */
#include "WebImportFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/webimport/WebImportAssembly.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each link of the page: "page N" (from 1) or its address.
QStringList linksOn(QBPDFDocument &document, quint64 index)
{
    QStringList links;
    for (const auto &annotation : document.pageAtIndex(index)->annotationImprints()) {
        // The type has to be checked before the cast below, which is a static one and would not
        // notice another kind of annotation.
        if (annotation->annotationType() != QBPDFAnnotationTypeLink)
            continue;
        const auto destination = std::static_pointer_cast<QBPDFAnnotationLink>(annotation)->destination();
        // Page targets are turned into their position in the joined document, so a link that still
        // pointed to the numbering of its own part would show up as a wrong number.
        if (destination->type() == QBPDFDestinationTypePage)
            links.append(u"page %1"_s.arg(document.indexForPage(destination->page()) + 1));
        else
            links.append(destination->URL());
    }
    return links;
}

// The outline as "level title page" lines.
void outlineLines(QBPDFDocument &document, const QBPDFOutline &item, int level, QStringList &lines)
{
    // Walks the tree depth first and prints a parent before its children. The item passed in is
    // not printed itself, so a call with the root and level 1 lists the top entries as level 1.
    for (const auto &child : item.children()) {
        // An entry may have no destination, and is then listed with page 0, which no real page
        // gets since they count from 1.
        const auto page = child->destination() ? child->destination()->page() : nullptr;
        lines.append(u"%1 %2 %3"_s.arg(level).arg(child->displayTitle()).arg(page ? document.indexForPage(page) + 1 : 0));
        outlineLines(document, *child, level + 1, lines);
    }
}

// Atomic because assemble takes its cancel flag in that form, so that it can be changed while the
// work is running.
const std::atomic_bool notCancelled = false;

TEST(WebImportAssembly, JoinsPartsWithOutlineAndInternalLinks)
{
    const QUrl a(u"http://site.test/docs/a.html"_s), b(u"http://site.test/docs/b.html"_s),
        c(u"http://site.test/docs/c.html"_s), failed(u"http://site.test/docs/gone.html"_s);
    // The kept parts have 2, 1 and 3 pages, so a takes pages 1 and 2, b page 3 and c pages 4 to 6.
    // Links are given as page, address and, for links inside a part, the target page, with pages
    // counted from 0.
    QList<WebImportPart> parts{
        {a, printedPage("First", 2, {{0, "http://site.test/docs/b.html#frag"}, {0, "http://other.test/"}, {1, {}, 0},
                                      {1, "http://site.test/docs/gone.html"}})},
        {failed, nullptr},
        {b, printedPage("", 1, {{0, "http://site.test/docs/c.html"}})},
        {c, printedPage("Third", 3, {{0, {}, 2}, {0, "http://site.test/docs/a.html/"}})}};
    const QByteArray bytes = WebImportAssembly::assemble(parts, notCancelled);
    const auto result = QBPDFDocument::initWithData(bytes);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->pageCount(), 6u);
    // Comes before the reads by index below, which rely on b and c having moved up to places 1 and
    // 2.
    ASSERT_EQ(parts.size(), 3) << "the failed part is dropped";
    // Starting pages count from 0: two pages come before b and three before c.
    EXPECT_EQ(parts.at(1).startingPageNo, 2);
    EXPECT_EQ(parts.at(2).startingPageNo, 3);
    // A link to a joined address becomes a page link even with a fragment: b.html#frag leads to
    // page 3. The address of another site stays as it is.
    EXPECT_EQ(linksOn(*result, 0), (QStringList{u"page 3"_s, u"http://other.test/"_s}));
    // The link within a still leads to its first page. The link to gone.html keeps its address
    // because that part failed and has no page to lead to.
    EXPECT_EQ(linksOn(*result, 1), (QStringList{u"page 1"_s, u"http://site.test/docs/gone.html"_s}));
    EXPECT_EQ(linksOn(*result, 2), QStringList{u"page 4"_s});
    // In-page links stay within their part; a trailing slash is another address.
    EXPECT_EQ(linksOn(*result, 3), (QStringList{u"page 6"_s, u"http://site.test/docs/a.html/"_s}));
    QStringList outline;
    outlineLines(*result, *result->outlineRoot(), 1, outline);
    // The page of b has no entry, and the entry of c sits one level below that of a, which acts as
    // the parent.
    EXPECT_EQ(outline, (QStringList{u"1 First 1"_s, u"2 Third 4"_s}));
    EXPECT_EQ(result->documentAttributes().value(u"Title"_s).toString(), u"First"_s);
}

TEST(WebImportAssembly, UntitledFirstPageGetsTheContentsTitle)
{
    QList<WebImportPart> parts{{QUrl(u"http://site.test/a.html"_s), printedPage("", 1, {})}};
    const auto result = QBPDFDocument::initWithData(WebImportAssembly::assemble(parts, notCancelled));
    ASSERT_TRUE(result);
    // Must hold before first() is called below, which needs a list with at least one entry.
    ASSERT_EQ(result->outlineRoot()->children().size(), 1);
    EXPECT_EQ(result->outlineRoot()->children().first()->displayTitle(), WebImportAssembly::tocTitle());
}

TEST(WebImportAssembly, NothingKeptOrCancelledGivesNothing)
{
    // A part whose document is null stands for a page that failed to load. If no other part is
    // left, the result is empty bytes rather than a PDF without pages.
    QList<WebImportPart> none{{QUrl(u"http://site.test/a.html"_s), nullptr}};
    EXPECT_TRUE(WebImportAssembly::assemble(none, notCancelled).isEmpty());
    // The flag is set before the call and both parts are good, so only the cancelling can explain
    // the empty result.
    const std::atomic_bool cancelled = true;
    QList<WebImportPart> parts{{QUrl(u"http://site.test/a.html"_s), printedPage("A", 1, {})},
                               {QUrl(u"http://site.test/b.html"_s), printedPage("B", 1, {})}};
    EXPECT_TRUE(WebImportAssembly::assemble(parts, cancelled).isEmpty());
}

TEST(WebImportAssembly, TheResultOpensAsAnEditedUntitledDocument)
{
    QList<WebImportPart> parts{{QUrl(u"http://site.test/a.html"_s), printedPage("A", 2, {})}};
    const auto document = WebImportAssembly::untitledDocument(WebImportAssembly::assemble(parts, notCancelled));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    // The document counts as edited from the start and has no file address, since its content
    // exists only in memory.
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->fileURL().isEmpty());
}

} // namespace
