/*
 * Checks replacing a document's list of pages as an undoable step. Each test calls
 * `PageArrayChange::setPages` with a new list and then walks the undo manager back and forth,
 * looking at the pages and at what hangs on them, such as fields, outline items and the selection
 * shown. Pages that stay in the list keep their identity through undo and redo, while pages that
 * left return as copies, so the former are compared by pointer and the latter by content.
 * Selections reach the steps through a `View`, a pair of callbacks that may be gone before the
 * steps are.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"
#include "model/view/PageArrayChange.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Four pages; the third holds the field "total", the fourth "signature" and a note; the outline
// items "Third" and "Fourth" lead to them.
QByteArray fourPagesWithObjects()
{
    // The third page is object 8 and the fourth object 10, each followed by its content stream, so
    // the numbers used below depend on how the builder lays out its pages.
    PdfBuilder pdf = PdfBuilder::withPages(4);
    // Writes the page dictionary in full, so the font and the contents have to be named again
    // along with the new Annots.
    const auto page = [&pdf](quint32 number, const QByteArray &annots) {
        pdf.set(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                        "/Contents " + QByteArray::number(number + 1) + " 0 R /Annots [" + annots + "] >>");
    };
    // Each widget is field and annotation in one object, so it is listed both in its page's Annots
    // and in the form's Fields.
    pdf.set(100, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (total) /Rect [10 10 90 30] /P 8 0 R >>");
    pdf.set(101, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (signature) /Rect [10 10 90 30] /P 10 0 R >>");
    pdf.set(102, "<< /Type /Annot /Subtype /Text /Contents (note) /Rect [100 100 120 120] /P 10 0 R >>");
    page(8, "100 0 R");
    page(10, "101 0 R 102 0 R");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 50 0 R /AcroForm << /Fields [100 0 R 101 0 R] >> >>");
    pdf.set(50, "<< /Type /Outlines /First 51 0 R /Last 52 0 R /Count 2 >>");
    pdf.set(51, "<< /Title (Third) /Parent 50 0 R /Next 52 0 R /Dest [8 0 R /Fit] >>");
    pdf.set(52, "<< /Title (Fourth) /Parent 50 0 R /Prev 51 0 R /Dest [10 0 R /Fit] >>");
    return pdf.build();
}

// Each top-level outline item as "title>page index" (index -1 when its page is not in the list).
QStringList outline(const QBPDFDocument &document)
{
    QStringList items;
    for (const auto &item : document.outlineRoot()->children()) {
        const auto destination = item->destination();
        const auto page = destination ? destination->page() : nullptr;
        // `kNotFound` stands both for an item without a page and for a page that is not in the
        // document. It is compared before the cast, so either case prints as -1.
        const quint64 index = page ? document.indexForPage(page) : QBPDFDocument::kNotFound;
        items.append(item->title() + u'>' + QString::number(index == QBPDFDocument::kNotFound ? -1 : qint64(index)));
    }
    return items;
}

qsizetype objectCount(const std::shared_ptr<RZPDFPage> &page)
{
    return page->imprints()->size();
}

} // namespace

TEST(PageArrayChange, DeletingTheLastTwoPagesAndUndoingBringsThemBackIntact)
{
    const auto document = ModelFixtures::opened(fourPagesWithObjects());
    const auto pages = document->pages();
    // Names, outline and object counts are taken before the change, as the standard the restored
    // pages are held to. The outline indexes count from zero, so the third page shows as 2.
    const QStringList fields = document->widgetNames();
    ASSERT_EQ(fields, QStringList({u"total"_s, u"signature"_s}));
    const QStringList items{u"Third>2"_s, u"Fourth>3"_s};
    ASSERT_EQ(outline(*document->pdfDocument()), items);
    const qsizetype thirdObjects = objectCount(pages[2]);
    const qsizetype fourthObjects = objectCount(pages[3]);

    // Passing only the first two pages takes out the third and fourth, and with them both fields
    // and both outline items.
    PageArrayChange::setPages(*document, pages.mid(0, 2), nullptr);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_TRUE(document->widgetNames().isEmpty());
    EXPECT_TRUE(outline(*document->pdfDocument()).isEmpty()) << "their items left with them";
    EXPECT_TRUE(document->isDocumentEdited());

    // Twice: the second time the pages that return are copies of copies.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        document->undoManager().undo();
        ASSERT_EQ(document->pageCount(), 4);
        EXPECT_EQ(document->pageAtIndex(0), pages[0]) << "pages that stayed are the same pages";
        EXPECT_EQ(document->widgetNames(), fields) << "fields under the same names";
        EXPECT_EQ(objectCount(document->pageAtIndex(2)), thirdObjects);
        EXPECT_EQ(objectCount(document->pageAtIndex(3)), fourthObjects);
        EXPECT_EQ(outline(*document->pdfDocument()), items);
        document->undoManager().redo();
        EXPECT_EQ(document->pageCount(), 2);
    }
    // The loop ended on a redo with two pages left, so one more undo brings back the four pages
    // that are then saved.
    document->undoManager().undo();

    // Written and read again, the pages, fields and outline are all there.
    QTemporaryDir folder;
    const QString written = folder.filePath(u"restored.pdf"_s);
    ASSERT_TRUE(document->writeSafelyToURL(written, SaveOperation::saveTo, {}));
    // Reads the file with the engine alone, so nothing held by the open document can stand in for
    // something missing from the file.
    const auto reread = QBPDFDocument::initWithURL(written);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->pageCount(), 4u);
    EXPECT_EQ(outline(*reread), items);
    EXPECT_EQ(reread->allWidgets().size(), 2);
    if (have(u"qpdf"_s)) {
        EXPECT_TRUE(qpdfFindsNoErrors(written));
    }
}

TEST(PageArrayChange, UndoRestoresThePageSelectionAndTheSamePagesThatStayed)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    const auto pages = document->pages();
    auto selected = std::make_shared<RZPageSelection>();
    selected->select({1, 2});
    PageArrayChange::Selection current = selected;
    QList<PageArrayChange::Selection> shown;
    const auto view = std::make_shared<PageArrayChange::View>();
    // `setPages` asks for the selection in force so that undo can show it again. `showSelection`
    // makes what it is given the current one, as a real view would, so that later steps find it.
    // Both capture local variables by reference, so those must live as long as the callbacks may
    // be called.
    view->pageSelection = [&current] { return current; };
    view->showSelection = [&](const PageArrayChange::Selection &selection) {
        shown.append(selection);
        current = selection;
    };

    // An insertion at the front: every page shifts, none leaves.
    const auto inserted = pages[1]->copy();
    auto single = std::make_shared<RZPageSelection>();
    single->select({0, 1});
    PageArrayChange::setPages(*document, PageArrayChange::Pages{inserted} + pages, single, view);
    EXPECT_EQ(document->pageCount(), 4);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last(), single);

    // Undo must show the selection from before the step, and the very same object, as the
    // comparison is by pointer.
    document->undoManager().undo();
    EXPECT_EQ(document->pages(), pages) << "the shifted pages are the same pages again";
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last(), selected);

    document->undoManager().redo();
    EXPECT_EQ(document->pageCount(), 4);
    EXPECT_NE(document->pageAtIndex(0), inserted) << "the page that left came back as its copy";

    // A step recorded without a selection shows none.
    current = nullptr;
    PageArrayChange::setPages(*document, pages, single, view);
    document->undoManager().undo();
    EXPECT_EQ(shown.last(), nullptr);
}

TEST(PageArrayChange, OnlyTheStepsKeepThePagesThatLeft)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    const auto kept = document->pages().mid(0, 1);
    PageArrayChange::setPages(*document, kept, nullptr);
    document->undoManager().undo();
    // A weak pointer, so that the test does not keep the page alive itself and `expired` shows
    // whether anything else does.
    const std::weak_ptr<RZPDFPage> returned = document->pageAtIndex(2);
    document->undoManager().redo();
    EXPECT_TRUE(returned.expired()) << "the step keeps a copy, nothing keeps the page that left again";

    // Every round ends with one page again. Repeating it twenty times would bring to light
    // anything that each undo leaves behind in `extraDocuments`.
    for (int round = 0; round < 20; ++round) {
        document->undoManager().undo();
        document->undoManager().redo();
    }
    EXPECT_TRUE(document->extraDocuments().empty()) << "nothing piles up in the document";

    // The view may go before the steps: undoing still restores the pages.
    {
        // The step is made while the view exists, and the view is destroyed at the closing brace.
        const auto view = std::make_shared<PageArrayChange::View>();
        PageArrayChange::setPages(*document, document->pages(), nullptr, view);
    }
    // The first undo takes back the step made with the vanished view, the second the deletion,
    // which still stood after the last redo. That leads from one page back to three.
    document->undoManager().undo();
    document->undoManager().undo();
    EXPECT_EQ(document->pageCount(), 3);
}
