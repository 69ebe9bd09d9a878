/*
 * Edits page content through its parsed tree and checks the outcome in three ways: the tree's
 * text, the stream installed in the page, and a rendering of the saved bytes. Tests usually find a
 * group of nodes with interactable() or pick nodes by hand, then remove, apply() or position()
 * that group. Such an edit changes the tree, writes a new content stream and registers an undo
 * step on the page. Many checks compare with a state taken before the edit, since undo and
 * opposite moves must restore it exactly.
 */
#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/graphics/NodeRef.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = QBPDFStreamElement::Kind;

namespace {

// A 200 x 200 page: a text object, a red image placed by "q cm Do Q", a blue square drawn in a
// "q" block, and a form (drawn twice: by this page and, through its XObject, shared) whose
// content is a green square.
QByteArray editingFixture(const QByteArray &content = {})
{
    // The tests look these objects up by number: 4 is the page, 5 its content, 6 the image and 7
    // the form. In page units, y upwards, the image covers 100 to 140 on both axes, the blue
    // square starts at (10, 150) and the form's green one at (150, 20), both 30 wide. Empty
    // `content` selects this default drawing.
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> "
               "/XObject << /Im1 6 0 R /Fm1 7 0 R >> >> /Contents 5 0 R >>");
    pdf.setStream(5, "",
                  content.isEmpty() ? QByteArray("BT /F1 12 Tf 10 10 Td (Hello) Tj ET q 40 0 0 40 100 100 cm /Im1 Do Q "
                                                 "q 0 0 1 rg 10 150 30 30 re f Q /Fm1 Do")
                                    : content);
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                  QByteArray("\xff\0\0\xff\0\0\xff\0\0\xff\0\0", 12));
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0 1 0 rg 150 20 30 30 re f");
    return pdf.build();
}

// Keeps the document next to its first page, so that the document lives as long as the test uses
// the page.
struct Opened
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;
};

// The page stays null when the bytes cannot be opened or hold no pages, which is what the callers'
// ASSERT_TRUE(opened.page) looks at.
Opened open(const QByteArray &bytes)
{
    Opened opened;
    opened.document = QBPDFDocument::initWithData(bytes);
    if (opened.document && !opened.document->pages().isEmpty())
        opened.page = opened.document->pages().first();
    return opened;
}

// The page as the renderer draws the document's current bytes.
QImage rendered(const std::shared_ptr<QBPDFDocument> &document)
{
    // Saving and reopening first makes the picture show what was written, not what the tree in
    // memory holds. The image has one pixel per page unit with row 0 at the top, so a point at
    // height y is found near row 200 - y.
    const auto reopened = QBPDFDocument::initWithData(document->changedDocData());
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    reopened->CGPDFDrawPageNumber(1, painter);
    return image;
}

// Reads the first stream of a /Contents array. The fixture starts with a single stream there, so
// callers use this only after an edit has installed the array.
QByteArray pageContent(const std::shared_ptr<QBPDFPage> &page)
{
    const auto contents = page->pageDictionary()->object(u"Contents"_s)->asArray();
    return contents->arrayValue().first()->asStream()->decodedData()->data();
}

} // namespace

// Nodes come back in drawing order: a q block or text object as its opening operator, its inner
// content and its closing operator, and a form as its single invocation. The form's /BBox spans
// the whole page, yet (90, 90) hits nothing, so what counts is the area drawn and not the box.
TEST(PageContentEditingTest, HitTestFindsTheSmallestGroupUnderThePoint)
{
    const auto opened = open(editingFixture());
    ASSERT_TRUE(opened.page);
    struct Case
    {
        QPointF point;
        QList<Kind> kinds;
    };
    for (const Case &c : {Case{{120, 120}, {Kind::pushGS, Kind::substream, Kind::popGS}},
                          Case{{20, 160}, {Kind::pushGS, Kind::substream, Kind::popGS}},
                          Case{{160, 30}, {Kind::doX}},
                          Case{{15, 13}, {Kind::beginText, Kind::substream, Kind::endText}},
                          Case{{140, 120}, {}}, // the image's maximum x edge is outside it
                          Case{{90, 90}, {}}}) {
        const auto hit = opened.page->interactable(c.point);
        // No hit and a hit without nodes both end as an empty list, which the last two cases
        // expect.
        QList<Kind> kinds;
        for (const auto &node : hit ? hit->nodes() : QList<std::shared_ptr<qbpdf::Node>>())
            kinds.append(node->element().kind());
        EXPECT_EQ(kinds, c.kinds) << c.point.x() << "," << c.point.y();
    }
}

TEST(PageContentEditingTest, RemovedGroupComesBackInOrderThroughAnyNumberOfUndoRedo)
{
    const auto opened = open(editingFixture());
    // Taken before the removal; each undo has to reproduce these bytes exactly, including the
    // place of the group among its neighbours.
    const QByteArray before = opened.page->streamStructure()->streamData();
    const QImage start = rendered(opened.document);
    const auto hit = opened.page->interactable({120, 120});
    ASSERT_TRUE(hit);
    opened.page->remove(hit);
    EXPECT_FALSE(pageContent(opened.page).contains("/Im1 Do"));
    EXPECT_NE(rendered(opened.document), start);

    // The application's manager drives the page's, as it does for every content edit.
    qbpdf::UndoManager application;
    // Running an action uses it up, so it registers itself again: called during an undo, that
    // makes the redo step, and during a redo the next undo step. Without it the second round would
    // have nothing to run.
    std::function<void()> forward = [&] {
        application.invoke(opened.page->undoManager());
        application.registerUndo(forward);
    };
    application.registerUndo(forward);
    for (int round = 0; round < 50; ++round) {
        application.undo();
        ASSERT_EQ(opened.page->streamStructure()->streamData(), before) << round;
        application.redo();
        ASSERT_FALSE(pageContent(opened.page).contains("/Im1 Do")) << round;
    }
    // Each round ends with a redo, so the image is gone at this point and one more undo brings it
    // back.
    application.undo();
    EXPECT_EQ(pageContent(opened.page), before);
    EXPECT_EQ(rendered(opened.document), start);
    // The check is skipped when runTool() gives no result.
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, opened.document->changedDocData())) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

// Covers the four kinds of group in turn: image, square, form and text. As each one ends where it
// began, the next point still hits its group in the unchanged fixture.
TEST(PageContentEditingTest, MovingAndMovingBackDrawsThePageAsBefore)
{
    const auto opened = open(editingFixture());
    const QImage start = rendered(opened.document);
    for (const QPointF point : {QPointF(120, 120), QPointF(20, 160), QPointF(160, 30), QPointF(15, 13)}) {
        const auto hit = opened.page->interactable(point);
        ASSERT_TRUE(hit);
        const QRectF box = hit->bounds();
        ASSERT_TRUE(opened.page->apply(QTransform::fromTranslate(7, -5), hit)) << point.x();
        // The same hit must follow the move, because it is used again for the way back; stale
        // bounds or nodes would spoil the second apply().
        EXPECT_NEAR(hit->bounds().x(), box.x() + 7, 0.01);
        EXPECT_NE(rendered(opened.document), start);
        ASSERT_TRUE(opened.page->apply(QTransform::fromTranslate(-7, 5), hit));
        EXPECT_EQ(rendered(opened.document), start) << point.x();
    }
}

// Under the outer scale of 2 the image covers 100 to 140, and the target box runs from 10 to 50.
// The size stays 40, so only a shift of -90 page units is needed, which is -45 in the inner
// block's coordinates. The new cm has to stand before the clip path: behind it, the clip would
// stay at the old place and hide the moved image.
TEST(PageContentEditingTest, TheNewMatrixComposesWithTheOneInForceAndStaysInsideTheClip)
{
    // The image is clipped to its own box before its "cm": the clip must move with it.
    const auto opened = open(editingFixture("q 2 0 0 2 0 0 cm q 50 50 20 20 re W n 20 0 0 20 50 50 cm /Im1 Do Q Q"));
    const QImage start = rendered(opened.document);
    // The inner block, as a selection of the application would hold it.
    const auto outer = opened.page->streamStructure()->elements()->head()->next();
    const auto inner = outer->element().childStructure()->elements()->head()->next();
    ASSERT_EQ(inner->element().kind(), Kind::pushGS);
    // The inner block's q, its content and its Q, the same shape that a hit test returns.
    const auto hit = std::make_shared<qbpdf::Interactable>(QList{inner, inner->next(), inner->next()->next()});
    ASSERT_TRUE(opened.page->position(hit, QRectF(10, 10, 40, 40)));
    EXPECT_EQ(hit->bounds(), QRectF(10, 10, 40, 40));
    const QImage moved = rendered(opened.document);
    // The moved image covers columns 10 to 50 and rows 150 to 190, so (30, 170) is its middle;
    // (120, 90) lay inside the old position and must be white now.
    EXPECT_EQ(moved.pixelColor(30, 170), QColor(Qt::red)); // image y-up 30 is row 170
    EXPECT_EQ(moved.pixelColor(120, 90), QColor(Qt::white));
    EXPECT_TRUE(pageContent(opened.page).contains("q 1 0 0 1 -45 -45 cm 50 50 20 20 re W n 20 0 0 20 50 50 cm")) << pageContent(opened.page).constData();
}

// Changing object 7 itself would move the square wherever else the form is drawn. The shift goes
// into a new q block around this one Do, and the form's bytes stay equal.
TEST(PageContentEditingTest, MovingAFormWrapsItsInvocationAndLeavesTheSharedFormAlone)
{
    const auto opened = open(editingFixture());
    const auto form = opened.document->objectWithNumber(7, 0, true)->asStream();
    const QByteArray formBytes = form->decodedData()->data();
    const auto hit = opened.page->interactable({160, 30});
    ASSERT_TRUE(opened.page->apply(QTransform::fromTranslate(-100, 0), hit));
    EXPECT_EQ(form->decodedData()->data(), formBytes);
    EXPECT_TRUE(pageContent(opened.page).endsWith("q 1 0 0 1 -100 0 cm /Fm1 Do Q")) << pageContent(opened.page).constData();
}

// An edit inside a form invoked within a group rewrites that form's own stream, and undoing it
// writes the form back.
TEST(PageContentEditingTest, AnEditInsideAGroupedFormRewritesTheFormsStream)
{
    const auto opened = open(editingFixture("q 1 0 0 1 5 5 cm /Fm1 Do Q"));
    ASSERT_TRUE(opened.page);
    const auto form = opened.document->objectWithNumber(7, 0, true)->asStream();
    ASSERT_TRUE(form->decodedData()->data().contains("re"));
    std::shared_ptr<QBPDFStreamStructure> formContent;
    // Returning false ends the walk, so it stops at the first invocation whose content has been
    // parsed.
    opened.page->streamStructure()->forEachRecursiveNode([&formContent](const std::shared_ptr<qbpdf::Node> &node) {
        if (node->element().kind() == Kind::doX)
            formContent = node->element().childStructure();
        return !formContent;
    });
    ASSERT_TRUE(formContent);
    // Every top-level node of the form's content, so removing them empties its drawing.
    QList<std::shared_ptr<qbpdf::Node>> drawing;
    for (const auto &node : formContent->elements()->nodes())
        drawing.append(node);
    opened.page->remove(std::make_shared<qbpdf::Interactable>(drawing));
    // Looks object 7 up anew on each call, so it shows the stream the document holds under that
    // number at that moment.
    const auto current = [&] { return opened.document->objectWithNumber(7, 0, true)->asStream()->decodedData()->data(); };
    EXPECT_FALSE(current().contains("re")) << current().constData();
    // The page goes on invoking the form; only what the form draws has changed.
    EXPECT_TRUE(pageContent(opened.page).contains("/Fm1 Do"));
    opened.page->undoManager().undo();
    EXPECT_TRUE(current().contains("150 20 30 30 re")) << current().constData();
}

// A refused edit must answer false and leave the page as it was. The cases are a target box of
// zero width, a matrix with a NaN entry, and a scale of 0, which flattens the drawing and has no
// inverse to undo it with.
TEST(PageContentEditingTest, EditsWithEmptyOrNonFiniteGeometryAreRefused)
{
    const auto opened = open(editingFixture("q 0 0 1 rg 10 150 30 30 re f Q q Q"));
    const auto hit = opened.page->interactable({20, 160});
    ASSERT_TRUE(hit);
    // Kept as a pointer: finding the same object at the end shows that no refused edit installed a
    // new stream.
    const auto contents = opened.page->pageDictionary()->object(u"Contents"_s);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(opened.page->position(hit, QRectF(10, 10, 0, 40)));
    EXPECT_FALSE(opened.page->apply(QTransform(nan, 0, 0, 1, 0, 0), hit));
    EXPECT_FALSE(opened.page->apply(QTransform::fromScale(0, 1), hit));
    // A block that draws nothing has no bounds to fit.
    const auto empty = std::make_shared<qbpdf::Interactable>(QList<std::shared_ptr<qbpdf::Node>>{
        opened.page->streamStructure()->elements()->tail()->previous()});
    EXPECT_FALSE(opened.page->position(empty, QRectF(0, 0, 10, 10)));
    EXPECT_EQ(opened.page->pageDictionary()->object(u"Contents"_s), contents);
}

TEST(PageContentEditingTest, UndoingANodeRemovalPutsConsecutiveNodesBackInOrder)
{
    const auto opened = open(editingFixture());
    const auto structure = opened.page->streamStructure();
    const QByteArray before = structure->streamData();
    QList<std::shared_ptr<qbpdf::Node>> nodes;
    for (const auto &node : structure->elements()->nodes())
        nodes.append(node);
    // Skips the opening BT and takes the text's content, its ET and the q of the image block,
    // cutting across two groups. Consecutive nodes are each other's neighbours, so putting each
    // back in its place depends on the order in which they return.
    const QList<std::shared_ptr<qbpdf::Node>> removed = nodes.mid(1, 3);
    opened.page->remove(std::make_shared<qbpdf::Interactable>(removed));
    ASSERT_NE(structure->streamData(), before);
    opened.page->undoManager().undo();
    EXPECT_EQ(structure->streamData(), before);
}

TEST(PageContentEditingTest, ATreeEditedAfterItsLastWriteIsKeptByTheReleaseOfWrittenContent)
{
    const auto opened = open(editingFixture());
    const auto image = opened.page->interactable({120, 120});
    ASSERT_TRUE(image);
    opened.page->remove(image); // edited and written
    // Edited again, not yet written: the installed stream still shows the blue square.
    const auto square = opened.page->interactable({20, 160});
    ASSERT_TRUE(square);
    // Changes the tree alone: unlike the page's own remove(), it installs no stream. The square is
    // now missing from the tree but still present in the page's content.
    QBPDFStreamStructure::remove(square->nodes());
    ASSERT_TRUE(pageContent(opened.page).contains(" re f"));
    opened.page->setPreparedForSelection(false); // as the selection cache lets the page go
    // Releasing the tree now would lose the second edit, since parsing the installed stream again
    // would bring the square back.
    EXPECT_EQ(opened.page->releaseWrittenContentModel(), QBPDFPage::ContentRelease::Kept);
    ASSERT_TRUE(opened.page->hasStreamStructure());
    EXPECT_FALSE(opened.page->streamStructure()->streamData().contains(" re f"));
    // Once written, the tree may go.
    opened.page->setStreamFromStructure();
    opened.page->useNewStream();
    EXPECT_FALSE(pageContent(opened.page).contains(" re f"));
    EXPECT_NE(opened.page->releaseWrittenContentModel(), QBPDFPage::ContentRelease::Kept);
}

// A text blob points back to the node that holds it. Copying the tree must not redirect that
// pointer, or edits made through the blob would land in the copy and miss the page. The copy
// counts as modified from the start, though its text and bounds equal the original's.
TEST(PageContentEditingTest, ACopySharesLeafPayloadsWithoutTakingThemOver)
{
    const auto opened = open(editingFixture());
    const auto structure = opened.page->streamStructure();
    const auto blob = opened.page->pageTextBlobs().first();
    const auto node = blob->nodeRef()->node();
    const auto copy = structure->copy();
    EXPECT_TRUE(copy->modified());
    EXPECT_EQ(copy->streamData(), structure->streamData());
    EXPECT_EQ(blob->nodeRef()->node(), node);
    EXPECT_EQ(copy->bounds(), structure->bounds());
}

TEST(PageContentEditingTest, StructureQueriesFollowTheMatricesAndLevels)
{
    const auto opened = open(editingFixture("q 2 0 0 2 0 0 cm 1 0 0 1 5 0 cm 40 0 0 40 10 10 cm /Im1 Do Q"));
    const auto structure = opened.page->streamStructure();
    std::shared_ptr<qbpdf::Node> image;
    structure->forEachRecursiveNode([&image](const std::shared_ptr<qbpdf::Node> &node) {
        if (node->element().kind() == Kind::image)
            image = node;
        return !image;
    });
    ASSERT_TRUE(image);
    // Worked from the innermost matrix: 40 x 40 at (10, 10), shifted by 5 to (15, 10), then
    // doubled to 80 x 80 at (30, 20).
    EXPECT_EQ(QBPDFStreamStructure::combinedCTM(image), QTransform(80, 0, 0, 80, 30, 20));
    // Of the three cm operators before the image, the nearest one is the last, directly in front
    // of it.
    EXPECT_EQ(QBPDFStreamStructure::nearestCTMNode(image), image->previous());
    EXPECT_EQ(QBPDFStreamStructure::allBounds(image), QList<QRectF>{QRectF(30, 20, 80, 80)});
    // The page holds nothing but the block, so the image's group is the page's own level.
    EXPECT_TRUE(image->expandedNodesForInteractable().isEmpty());
    const auto list = image->list();
    // The second node belongs to no list, so the nodes share no common list, and remove() throws
    // instead of taking out part of them.
    EXPECT_THROW(QBPDFStreamStructure::remove(QList<std::shared_ptr<qbpdf::Node>>{
                     image, std::make_shared<qbpdf::Node>(QBPDFStreamElement::noop(), std::weak_ptr<QBPDFStreamList>())}),
                 QBPDFStreamStructureError);
    EXPECT_FALSE(image->next());
}

TEST(PageContentEditingTest, AnInlineImageIsAnImageThatMovesGoesAndComesBackByteForByte)
{
    // A red 2 x 2 inline image whose data holds " EI ", so only its stated size ends it.
    const QByteArray inlineImage = QByteArray("BI /W 2 /H 2 /CS /RGB /BPC 8 ID ")
                                   + QByteArray("\xff\0\0 EI \0\0\xff\0\0", 12) + " EI";
    const QByteArray content = "q 40 0 0 40 100 100 cm " + inlineImage + " Q q 0 0 1 rg 10 150 30 30 re f Q";
    const auto opened = open(editingFixture(content));
    ASSERT_TRUE(opened.page);
    const QByteArray before = opened.page->streamStructure()->streamData();
    EXPECT_TRUE(before.contains(inlineImage));

    std::shared_ptr<QBPDFImage> found;
    opened.page->streamStructure()->forEachRecursiveNode([&](const std::shared_ptr<qbpdf::Node> &node) {
        if (node->element().kind() == Kind::image)
            found = *node->element().payloadIf<std::shared_ptr<QBPDFImage>>();
        return true;
    });
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isInline());
    // An image fills the unit square, so the matrix 40 0 0 40 100 100 gives its place and size on
    // the page, independent of its 2 x 2 pixels.
    EXPECT_EQ(QRectF(found->x(), found->y(), found->width(), found->height()), QRectF(100, 100, 40, 40));
    EXPECT_EQ(found->pixelWidth(), 2);
    EXPECT_EQ(found->bitspercomponent(), 8u);

    const QImage start = rendered(opened.document);
    const auto hit = opened.page->interactable({120, 120});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->bounds(), QRectF(100, 100, 40, 40));
    ASSERT_TRUE(opened.page->apply(QTransform::fromTranslate(-30, 0), hit));
    // The shift by -30 puts the image on columns 70 to 110 and rows 60 to 100. Each of its pixels
    // is 20 wide, so (75, 65) falls in the first.
    EXPECT_EQ(rendered(opened.document).pixelColor(75, 65), QColor(Qt::red)); // its first pixel, top left
    EXPECT_TRUE(pageContent(opened.page).contains(inlineImage));
    ASSERT_TRUE(opened.page->apply(QTransform::fromTranslate(30, 0), hit));
    EXPECT_EQ(rendered(opened.document), start);

    opened.page->remove(hit);
    EXPECT_FALSE(pageContent(opened.page).contains("BI "));
    EXPECT_NE(rendered(opened.document), start);
    opened.page->undoManager().undo();
    // One undo takes back only the removal, not the two moves before it. Equality with the first
    // text therefore shows as well that the opposite moves left no extra matrix behind.
    EXPECT_EQ(pageContent(opened.page), before);
    EXPECT_EQ(rendered(opened.document), start);
}

// A save reads the written file back (an encrypted one: the document's own objects). The page
// keeps the content it parsed, so that an object found before the save, and the undo of an edit
// made before it, still act on what the page draws; the page holds a page object too, whose
// stream the shown copy of a saved page leaves out.
TEST(PageContentEditingTest, EditsAndTheirUndoActOnThePageAcrossSaves)
{
    // A 20 x 20 page filled with blue, placed on the edited page as a page object; it has to
    // survive each save without mixing into the page's own content.
    PdfBuilder drawing;
    drawing.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    drawing.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    drawing.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Resources << >> /Contents 4 0 R >>");
    drawing.setStream(4, "", "0 0 1 rg 0 0 20 20 re f");
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const auto opened = open(editingFixture());
        if (encrypted)
            opened.document->setUserPassword(u""_s, u"o"_s, QBPDFDocument::kAllPermissions, QBPDFEncryptionTypeAES128, true);
        const QByteArray original = opened.page->streamStructure()->streamData();
        const auto pageObject = QBPDFImprint::imprintWithData(drawing.build(), QPointF(150, 150));
        pageObject->setSize(QSizeF(20, 20));
        opened.page->addImprint(pageObject);
        const QTemporaryDir folder;
        const QString path = folder.filePath(u"saved.pdf"_s);
        // The saved page's own content (the page object left aside), saved in memory and to a
        // file by turns.
        int saves = 0;
        // Every call saves once, checks the result and returns the content read back from it. Odd
        // calls save in memory and even ones to the file, so the edits below meet both ways of
        // saving.
        const auto savedContent = [&] {
            QByteArray bytes;
            if (++saves % 2) {
                bytes = opened.document->dataRepresentationForUpdatedDocument();
            } else {
                EXPECT_TRUE(opened.document->writeToURL(path));
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                bytes = file.readAll();
            }
            // The page is read for its text after the save, as the window's search does.
            opened.page->prepareForSearch();
            if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, bytes))
                EXPECT_EQ(check->exitCode, 0) << check->output.constData();
            const auto reread = open(bytes);
            // A save that cannot be read counts as 0 page objects and fails here. Without this,
            // its empty content would satisfy the checks that only ask for /Im1 Do to be absent.
            EXPECT_EQ(reread.page ? reread.page->contentImprints().size() : 0, 1);
            return reread.page ? reread.page->streamStructure()->streamData() : QByteArray();
        };

        // Found once, before the first save, and used for the removal and the last move, so its
        // nodes must stay those of the live page through all the saves between.
        const auto image = opened.page->interactable({120, 120});
        ASSERT_TRUE(image);
        ASSERT_EQ(savedContent(), original);
        opened.page->remove(image);
        EXPECT_FALSE(savedContent().contains("/Im1 Do")) << "found before the save, removed after it";
        opened.page->undoManager().undo();
        EXPECT_EQ(savedContent(), original);
        opened.page->undoManager().redo();
        EXPECT_FALSE(savedContent().contains("/Im1 Do"));
        opened.page->undoManager().undo();
        EXPECT_EQ(savedContent(), original);
        ASSERT_TRUE(opened.page->apply(QTransform::fromTranslate(7, 0), image));
        // The shift is merged into the image's own matrix, 100 + 7 = 107, with no extra block
        // around it. A count of 1 shows that the undo and redo steps left no second copy of the
        // image.
        const QByteArray moved = savedContent();
        EXPECT_EQ(moved.count("/Im1 Do"), 1);
        EXPECT_TRUE(moved.contains("40 0 0 40 107 100 cm /Im1 Do")) << moved.constData();
    }
}
