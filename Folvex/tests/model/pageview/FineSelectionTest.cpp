/*
 * Selects, moves, resizes and deletes single objects of a page's content and checks the outcome in
 * the selection, on the undo stack and in bytes read back. A first press selects an object, a
 * further press on it grabs it or one of its handles, and drag and release then carry out the
 * change, which is why many tests press twice. PageContentUpdates supplies the view hooks and undo
 * steps behind this. Later tests drive the same gestures through the folvexdoc command and compare
 * the saved files with external PDF tools.
 */
#include "model/ModelFixtures.h"
#include "PageViewFixtures.h"
#include "model/ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "services/pageview/FineSelection.h"
#include "services/pageview/FineSelectionDrawing.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Spans 100 to 200 across and 100 to 150 up, so its centre is (150, 125), the point the command
// tests press.
const QRectF imageBox(100, 100, 100, 50);
const QRectF squareBox(300, 300, 40, 40);

class FineSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = ModelFixtures::opened(PageViewFixtures::imageSquareAndText());
        page = document->pageAtIndex(0);
        PageContentUpdates::ViewHooks hooks;
        // The hook captures the fixture, so the count belongs to one test and starts at zero.
        hooks.pageRefreshed = [this](RZPDFPage &) { ++refreshes; };
        selection = FineSelection::create(document, PageContentUpdates(document, hooks));
        selection->setEditingPage(page);
    }
    // With nothing selected this is an empty rectangle, so a comparison with a real box fails
    // without touching a null object.
    QRectF selectedBox() const
    {
        return selection->hasSelectedInteractable() ? selection->selectedInteractable()->bounds() : QRectF();
    }
    // The object must already be selected, otherwise the press merely selects it and the release
    // returns Nothing. The drag goes half way and the release gives the full offset, so the end
    // point decides the result. A failed assertion leaves this helper but not the calling test.
    void dragBy(QPointF from, QPointF offset)
    {
        selection->press(from);
        selection->drag(from + offset / 2, from);
        ASSERT_EQ(selection->release(from + offset, from), FineSelection::Outcome::Done);
    }
    // What the page content draws at the point now, read again from the saved bytes.
    static std::shared_ptr<qbpdf::Interactable> contentAt(RZPDFDocument &saved, QPointF point)
    {
        const auto reread = ModelFixtures::opened(saved.pdfDocument()->dataRepresentationForUpdatedDocument());
        return reread->pageAtIndex(0)->pdfPage()->interactable(point);
    }

    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFPage> page;
    std::shared_ptr<FineSelection> selection;
    int refreshes = 0;
};

} // namespace

TEST_F(FineSelectionTest, PressSelectsTheObjectThereAndKeepsItNearby)
{
    selection->press(imageBox.center());
    EXPECT_EQ(selectedBox(), imageBox);
    EXPECT_EQ(FineSelection::kindOf(*selection->selectedInteractable()), u"image"_s);
    // No object was selected before that press, so it grabbed no handle.
    EXPECT_FALSE(selection->draggingArea());

    // Within 2.5 units outside its box, the selected object stays selected.
    selection->press({imageBox.right() + 2, imageBox.center().y()});
    EXPECT_EQ(selectedBox(), imageBox);
    // Being 2 units beyond the right edge is close enough to grab that edge, now that the object
    // was selected before the press.
    EXPECT_EQ(selection->draggingArea(), qbpdf::DragArea::right);

    selection->press(squareBox.center());
    // A filled path's box takes in its line width.
    EXPECT_TRUE(selectedBox().contains(squareBox));
    EXPECT_EQ(FineSelection::kindOf(*selection->selectedInteractable()), u"path"_s);
    // This point is far from both boxes, so the press clears the selection.
    selection->press({500, 100});
    EXPECT_FALSE(selection->hasSelectedInteractable());
}

TEST_F(FineSelectionTest, DragsMoveOrResizeAndUndoPutsTheObjectBack)
{
    qbpdf::UndoManager &undo = document->undoManager();
    selection->press(imageBox.center());
    // A press with nothing selected grabbed nothing: dragging does nothing until the next press.
    selection->drag(imageBox.center() + QPointF(30, 0), imageBox.center());
    EXPECT_EQ(selection->release(imageBox.center() + QPointF(30, 0), imageBox.center()), FineSelection::Outcome::Nothing);

    // Inside the object: a move, once past the threshold.
    selection->press(imageBox.center());
    // Two units stay below the threshold, so no dragged rectangle exists yet; 30 units pass it.
    selection->drag(imageBox.center() + QPointF(2, 0), imageBox.center());
    EXPECT_FALSE(selection->draggingRect());
    selection->drag(imageBox.center() + QPointF(30, 0), imageBox.center());
    EXPECT_EQ(selection->draggingRect(), imageBox.translated(30, 0));
    ASSERT_EQ(selection->release(imageBox.center() + QPointF(30, 0), imageBox.center()), FineSelection::Outcome::Done);
    EXPECT_EQ(selectedBox(), imageBox.translated(30, 0));
    EXPECT_FALSE(selection->draggingRect());
    // The release applies the move, which refreshes the page and marks the document as edited.
    EXPECT_GT(refreshes, 0);
    EXPECT_TRUE(document->isDocumentEdited());

    undo.undo();
    // Undo takes the selection back along with the content, so the box on screen and the saved
    // bytes agree.
    EXPECT_EQ(selectedBox(), imageBox);
    EXPECT_EQ(contentAt(*document, imageBox.center())->bounds(), imageBox);
    undo.redo();
    EXPECT_EQ(selectedBox(), imageBox.translated(30, 0));
    // Back to the original box with the object still selected, which the single press in dragBy
    // relies on.
    undo.undo();

    // The top-left handle (minimum x, maximum y) resizes from that corner.
    const QPointF topLeft(imageBox.left(), imageBox.bottom());
    dragBy(topLeft, {-20, 10});
    // The left edge goes from 100 to 80 and the upper one from 150 to 160; the opposite corner
    // stays at (200, 100).
    EXPECT_EQ(selectedBox(), imageBox.adjusted(-20, 0, 0, 10));
}

TEST_F(FineSelectionTest, DeletingIsOneUndoStepThatReselectsTheObject)
{
    qbpdf::UndoManager &undo = document->undoManager();
    selection->press(imageBox.center());
    ASSERT_EQ(selection->deleteSelected(), FineSelection::Outcome::Done);
    EXPECT_FALSE(selection->hasSelectedInteractable());
    EXPECT_EQ(undo.undoActionName(), u"FolvexMenuDelete"_s);
    EXPECT_FALSE(contentAt(*document, imageBox.center()));

    undo.undo();
    // Undoing the deletion restores the object and selects it again; redoing it clears the
    // selection once more.
    EXPECT_EQ(selectedBox(), imageBox);
    EXPECT_EQ(contentAt(*document, imageBox.center())->bounds(), imageBox);
    undo.redo();
    EXPECT_FALSE(selection->hasSelectedInteractable());
    EXPECT_FALSE(contentAt(*document, imageBox.center()));
    undo.undo();
    EXPECT_TRUE(contentAt(*document, imageBox.center()));
    // The square was never touched.
    EXPECT_TRUE(contentAt(*document, squareBox.center())->bounds().contains(squareBox));
}

TEST(FineSelectionPermissions, ProtectedDocumentsAskBeforeChanging)
{
    // The mask removes the values 8, modifying, and 1024, assembling, from an otherwise full set
    // of permissions.
    constexpr quint32 noModifyNoAssemble = 0xFFFFFFFC & ~quint32(8 | 1024);
    const auto document = ModelFixtures::opened(
        ModelFixtures::encrypted(PageViewFixtures::imageSquareAndText(), QString(), u"owner"_s, noModifyNoAssemble));
    const auto selection = FineSelection::create(document, PageContentUpdates(document));
    selection->setEditingPage(document->pageAtIndex(0));
    selection->press(imageBox.center());
    selection->press(imageBox.center());
    selection->drag(imageBox.center() + QPointF(30, 0), imageBox.center());
    // The drag itself is accepted; the refusal comes at the release, and the object keeps its
    // place.
    EXPECT_EQ(selection->release(imageBox.center() + QPointF(30, 0), imageBox.center()),
              FineSelection::Outcome::NeedsPermission);
    EXPECT_EQ(selection->deleteSelected(), FineSelection::Outcome::NeedsPermission);
    EXPECT_EQ(selection->selectedInteractable()->bounds(), imageBox);
}

TEST(FineSelectionCursors, HandlesKeepTheirScreenSizeAtAnyZoom)
{
    CursorRects rects(QRectF(0, 0, 1000, 1000));
    FineSelection::draggingCursors(QRectF(100, 100, 200, 100), 2.0, rects);
    // At scale 2 a corner of 2.5 units covers 5 pixels. The loop picks out the corners by their
    // diagonal cursors and leaves the other entries unmeasured.
    ASSERT_EQ(rects.rects().size(), 9);
    for (const CursorRect &each : rects.rects()) {
        if (each.cursor == CursorChoice(RZCursorTable::Cursor::NWSE) || each.cursor == CursorChoice(RZCursorTable::Cursor::NESW)) {
            EXPECT_EQ(each.rect.size(), QSizeF(2.5, 2.5));
        }
    }
}

TEST(PageContentUpdates, ArtifactsAreFoundOnAnyOfThePages)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The artifact is marked in the content stream itself, with its kind in the /Subtype of the
    // property list.
    pdf.setStream(5, "", "/Artifact << /Type /Pagination /Subtype /Header >> BDC 0 0 10 10 re f EMC");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
    const auto withHeader = ModelFixtures::opened(pdf.build());
    const auto plain = ModelFixtures::opened(PageViewFixtures::imageSquareAndText());
    // The page with the header comes second, so the search has to go on past a page without one.
    const QList<std::shared_ptr<RZPDFPage>> pages{plain->pageAtIndex(0), withHeader->pageAtIndex(0)};
    EXPECT_TRUE(PageContentUpdates::hasArtifacts(u"Header"_s, pages));
    EXPECT_FALSE(PageContentUpdates::hasArtifacts(u"Footer"_s, pages));
    EXPECT_FALSE(PageContentUpdates::hasArtifacts(u"Header"_s, {}));
}

class FineCommandTest : public FolderTest
{
};

TEST_F(FineCommandTest, DeletesMovesAndUndoesOnTheSavedFile)
{
    if (!have(u"pdfimages"_s) || !have(u"qpdf"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdfimages, qpdf and pdftoppm";
    const QString source = file(u"in.pdf"_s, PageViewFixtures::imageSquareAndText());
    const QString centre = u"150"_s;
    // Each call starts again from the same source file, so the steps of one run never build on the
    // output of another.
    const auto fine = [&](const QString &out, const QStringList &steps) {
        return folvexdoc(QStringList{u"fine"_s, source, u"-o"_s, path(out), u"--page"_s, u"1"_s} + steps);
    };
    const auto imageCount = [](const QString &pdf) {
        // Below the two heading lines, one line per image.
        return toolOutput(u"pdfimages"_s, {u"-list"_s, pdf}).trimmed().split(u'\n').size() - 2;
    };

    const ToolRun deleted = fine(u"deleted.pdf"_s, {u"press"_s, centre, u"125"_s, u"delete"_s});
    ASSERT_EQ(deleted.status, 0) << deleted.err.toStdString();
    // The press reports the selected object; the deletion adds no line of its own.
    EXPECT_EQ(deleted.out, u"selected image 100.00 100.00 200.00 150.00\n"_s);
    EXPECT_EQ(imageCount(path(u"deleted.pdf"_s)), imageCount(source) - 1);
    EXPECT_TRUE(qpdfFindsNoErrors(path(u"deleted.pdf"_s)));

    const ToolRun undone = fine(u"undone.pdf"_s, {u"press"_s, centre, u"125"_s, u"delete"_s, u"undo"_s});
    ASSERT_EQ(undone.status, 0) << undone.err.toStdString();
    // The option for a single file makes pdftoppm add just ".png" to the name. A failed render
    // gives empty bytes, so the first result is checked for being non-empty before two are
    // compared.
    const auto render = [&](const QString &pdf, const QString &name) {
        runProgram(u"pdftoppm"_s, {u"-r"_s, u"36"_s, u"-png"_s, u"-singlefile"_s, pdf, path(name)});
        QFile png(path(name + u".png"_s));
        return png.open(QIODevice::ReadOnly) ? png.readAll() : QByteArray();
    };
    const QByteArray before = render(source, u"before"_s);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(render(path(u"undone.pdf"_s), u"after"_s), before);

    // The first press selects and the second grabs; dragging from 150 to 180 moves the image by
    // 30.
    const ToolRun moved = fine(u"moved.pdf"_s, {u"press"_s, centre, u"125"_s, u"press"_s, centre, u"125"_s, u"drag"_s,
                                                u"180"_s, u"125"_s, u"release"_s, u"180"_s, u"125"_s});
    ASSERT_EQ(moved.status, 0) << moved.err.toStdString();
    // Just the end of the output is compared, since the presses before it print lines as well.
    EXPECT_TRUE(moved.out.endsWith(u"selected image 130.00 100.00 230.00 150.00\n"_s)) << moved.out.toStdString();
    EXPECT_TRUE(qpdfFindsNoErrors(path(u"moved.pdf"_s)));

    // An unknown step ends with status 2, where a refusal by the document's permissions ends with
    // 1.
    EXPECT_EQ(fine(u"bad.pdf"_s, {u"wiggle"_s}).status, 2);
}

// Moves of page content and their undo and redo leave the document's bytes to be rebuilt once,
// when they are read; those bytes, and the file saved after undoing and redoing, show what the
// moves alone did.
TEST_F(FineCommandTest, ContentStepsRebuildTheBytesOnceWhenRead)
{
    const auto document = ModelFixtures::opened(PageViewFixtures::imageSquareAndText());
    const auto page = document->pageAtIndex(0);
    const auto selection = FineSelection::create(document, PageContentUpdates(document));
    selection->setEditingPage(page);
    const auto pdf = page->pdfPage()->document();
    int rewrites = pdf->wholeFileRewrites();
    for (int step = 0; step < 3; ++step) {
        // Each round starts where the last one left the image, at 10 times the step, so three
        // moves add up to 30.
        const QPointF from = imageBox.center() + QPointF(10 * step, 0);
        selection->press(from);
        selection->press(from);
        selection->drag(from + QPointF(10, 0), from);
        ASSERT_EQ(selection->release(from + QPointF(10, 0), from), FineSelection::Outcome::Done);
    }
    const QRectF moved = imageBox.translated(30, 0);
    const auto written = [&](const QString &name) {
        return file(name, pdf->dataRepresentationForUpdatedDocument());
    };
    EXPECT_EQ(pdf->wholeFileRewrites(), rewrites + 1);
    const QString afterMoves = written(u"moved.pdf"_s);
    // Counted afresh after the save, so that undoing and redoing are measured on their own.
    rewrites = pdf->wholeFileRewrites();
    qbpdf::UndoManager &undo = document->undoManager();
    while (undo.canUndo())
        undo.undo();
    while (undo.canRedo())
        undo.redo();
    EXPECT_EQ(pdf->wholeFileRewrites(), rewrites + 1);
    const auto reread = QBPDFDocument::initWithData(*pdf->dataRepresentation());
    // If the bytes cannot be opened the result is null, and the assertion stops the test before
    // the bounds are read.
    const auto image = reread ? reread->pageAtIndex(0)->interactable(moved.center()) : nullptr;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bounds(), moved);

    // The engine's own checks come before this point, so they run even where the tools are not
    // installed.
    if (!have(u"qpdf"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs qpdf and pdftoppm";
    const QString afterRedo = written(u"redone.pdf"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(afterRedo));
    const QImage expected = firstPageRender(afterMoves, path(u"moved"_s));
    // Two null images compare equal, so a failed render has to be ruled out first.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(firstPageRender(afterRedo, path(u"redone"_s)), expected);
}

TEST_F(FineCommandTest, ARefusalEndsTheCommandWithThePageViewsMessage)
{
    // The user password may not change the document (no bit 8 in /P).
    const QString locked = file(u"locked.pdf"_s, ModelFixtures::encrypted(PageViewFixtures::imageSquareAndText(),
                                                                          u"user"_s, u"owner"_s, 0xFFFFFFFC & ~8u));
    // One press and a release on the same spot are enough to be refused; no movement is needed. No
    // output file is written then.
    const ToolRun refused = folvexdoc({u"fine"_s, locked, u"--password"_s, u"user"_s, u"-o"_s, path(u"out.pdf"_s),
                                       u"--page"_s, u"1"_s, u"press"_s, u"150"_s, u"125"_s, u"release"_s, u"150"_s,
                                       u"125"_s});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, u"The document's security settings do not allow changing it.\n"_s);
    EXPECT_FALSE(QFile::exists(path(u"out.pdf"_s)));
}

TEST(PageContentUpdates, DocumentDataIsRebuiltOncePerEngineDocument)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    int cleared = 0;
    const PageContentUpdates updates(document, {{}, {}, [&cleared] { ++cleared; }});
    // The recorder has to exist before the update to catch its reports.
    ReportRecorder recorder(*document);
    updates.updateDocData(document->pages());
    // The three pages belong to one engine document: each page is reported, but the third hook
    // runs once.
    EXPECT_EQ(std::ranges::count(recorder.kinds(), ReportRecorder::Kind::pagesChanged), 3);
    EXPECT_EQ(cleared, 1);
}

TEST(PageContentUpdates, ViewStepsGoToTheirPageEvenWhenItsEnginePageIsGone)
{
    const auto document = ModelFixtures::opened(PageViewFixtures::imageSquareAndText());
    const auto page = document->pageAtIndex(0);
    QList<qint64> visited;
    int undone = 0;
    const PageContentUpdates updates(document, {{}, [&visited](qint64 index) { visited.append(index); }, {}});
    const auto hit = page->pdfPage()->interactable(imageBox.center());
    page->pdfPage()->remove(hit);
    // The steps are registered while the engine page exists and undone after it has been taken
    // away.
    updates.registerViewSteps(page, [&undone] { ++undone; }, {});
    page->setPdfPage(nullptr);
    document->undoManager().undo();
    EXPECT_EQ(visited, QList<qint64>{0});
    // The view still goes to page 0, but the step's own work is skipped without an engine page.
    EXPECT_EQ(undone, 0);
    // The inverse is registered all the same.
    EXPECT_TRUE(document->undoManager().canRedo());
}

TEST(FineSelectionDrawing, MarksKeepTheirScreenSizeAtAnyZoom)
{
    // At a scale of 4 the view's coordinates are a quarter of a pixel: a handle of 5 / 4 units
    // covers 5 pixels on screen.
    QImage image(400, 400, QImage::Format_ARGB32);
    // The black ground lets the white handles show up in single pixels.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(4, 4);
    FineSelectionDrawing::drawSelection(painter, {QRectF(20, 20, 50, 50)}, 4);
    painter.end();
    EXPECT_EQ(image.pixelColor(80, 80), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(81, 81), QColor(Qt::white));
    // The corner at 20 units lies at pixel 80. A handle 5 pixels wide covers 80 and 81 but cannot
    // reach 86; one scaled with the zoom would be 20 pixels wide.
    EXPECT_EQ(image.pixelColor(86, 86), QColor(Qt::black));
    // Pixel 200 is 50 units, well inside the selected rectangle, so this shows that its interior
    // is not filled.
    EXPECT_EQ(image.pixelColor(200, 200), QColor(Qt::black));
}
