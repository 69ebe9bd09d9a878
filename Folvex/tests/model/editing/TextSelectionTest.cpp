#include "FakePageView.h"
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/SelectionPainter.h"
#include "model/view/editing/TextMarkup.h"
#include "model/view/editing/TextSelection.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray twoLines(const char *first, const char *second)
{
    return QByteArray("BT /F1 12 Tf 72 700 Td (") + first + ") Tj 0 -20 Td (" + second + ") Tj ET";
}

// Page 1 and 2 with text, page 3 without.
std::shared_ptr<RZPDFDocument> textDocument()
{
    return ModelFixtures::opened(PdfBuilder::withPages({{612, 792, twoLines("Alpha Beta Gamma", "Delta Epsilon Zeta")},
                                                        {612, 792, twoLines("Eta Theta Iota", "Kappa Lambda Mu")},
                                                        {612, 792, "0 0 1 rg 10 10 50 50 re f"}})
                                     .build());
}

class TextSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override { selection.setDocument(document); }

    std::shared_ptr<RZPDFDocument> document = textDocument();
    TextSelection selection;
};

} // namespace

TEST_F(TextSelectionTest, RangesAreInclusiveAndACaretSelectsNothing)
{
    selection.setSelectionRange({6, 4}, 0);
    EXPECT_EQ(selection.selectedText(), u"Beta"_s);
    ASSERT_TRUE(selection.selectedCharRangeInPage(0));
    EXPECT_EQ(*selection.selectedCharRangeInPage(0), (qbpdf::Range{6, 4}));

    selection.setSelectionRange({6, 0}, 0);
    EXPECT_FALSE(selection.selectedCharRangeInPage(0));
    EXPECT_TRUE(selection.pathForCharSelectionInPage(0).isEmpty());

    // Backwards gives the same range, points and text as forwards.
    selection.setStream({0, 0, 6, 9});
    const auto forward = selection.quadPointsForCharSelectionInPage(0);
    selection.setStream({0, 0, 9, 6});
    EXPECT_EQ(selection.quadPointsForCharSelectionInPage(0), forward);
    EXPECT_EQ(selection.selectedText(), u"Beta"_s);
}

TEST_F(TextSelectionTest, QuadPointsRunUpperLeftUpperRightLowerLeftLowerRight)
{
    const QList<QPointF> q = selection.quadPointsForCharRange({6, 4}, 0);
    ASSERT_EQ(q.size(), 4);
    EXPECT_EQ(q[0].y(), q[1].y());
    EXPECT_EQ(q[2].y(), q[3].y());
    EXPECT_GT(q[0].y(), q[2].y());
    EXPECT_LT(q[0].x(), q[1].x());
    EXPECT_EQ(q[0].x(), q[2].x());
    // "Beta" starts at 106 on the baseline at 700.
    EXPECT_NEAR(q[2].x(), 106, 1);
    EXPECT_NEAR(q[2].y(), 700, 4);
    // Two lines give eight points.
    EXPECT_EQ(selection.quadPointsForCharRange({6, 20}, 0).size(), 8);
    EXPECT_EQ(selection.boundsForCharRange({0, 5}, 2), QRectF(0, 0, -1, -1));
}

TEST_F(TextSelectionTest, AStreamAcrossPagesTakesWholePagesBetween)
{
    selection.setStream({0, 2, 17, 0});
    EXPECT_EQ(selection.selectedText(), u"Delta Epsilon Zeta\nEta Theta Iota\nKappa Lambda Mu\n"_s);
    EXPECT_FALSE(selection.selectedCharRangeInPage(2));
    selection.selectAllText();
    EXPECT_TRUE(selection.selectedText().startsWith(u"Alpha"_s));
}

TEST_F(TextSelectionTest, WordsAndLinesAroundAClick)
{
    EXPECT_EQ(selection.expandRangeInPage(0, 8, TextSelection::Unit::words), (qbpdf::Range{6, 4}));
    EXPECT_EQ(selection.expandRangeInPage(0, 8, TextSelection::Unit::characters), (qbpdf::Range{8, 0}));
    const qbpdf::Range line = selection.expandRangeInPage(0, 8, TextSelection::Unit::lines);
    EXPECT_EQ(line.location, 0);
    EXPECT_GE(line.length, 16);
    // A page without text: nothing, and no error.
    EXPECT_EQ(selection.expandRangeInPage(2, 3, TextSelection::Unit::words), (qbpdf::Range{0, 0}));
    EXPECT_EQ(selection.charPositionInPage(2, {30, 30}), 0);
    EXPECT_FALSE(selection.hasCharPositionInPage(2, {30, 30}));
}

// Removing the markup under the selection takes its pop-up off the page with it (left alone it
// would stay on screen as a note of nothing), and undo brings both back in their places.
TEST(TextMarkupRemoval, TheMarkupsPopupLeavesWithItAndComesBackOnUndo)
{
    PdfBuilder pdf = ModelFixtures::onePage(
        "/MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R] "
        "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
        "BT /F1 12 Tf 72 600 Td (Marked words here) Tj ET");
    pdf.set(5, "<< /Type /Annot /Subtype /Highlight /Rect [70 595 180 615] /QuadPoints [70 615 180 615 70 595 180 595] "
               "/Contents (why) /Popup 6 0 R >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Popup /Rect [300 600 450 700] /Parent 5 0 R >>");
    const auto document = ModelFixtures::opened(pdf.build());
    const auto page = document->pageAtIndex(0);
    const ObjectSelection::Items before = *page->imprints();
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(before.at(1)->kind(), ImprintKind::popup);
    TextSelection selection;
    selection.setDocument(document);
    selection.setStream({0, 0, 0, 6});
    const auto removed = TextMarkup::removeMarkupUnderSelection(document->undoManager(), selection, *document);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(page->imprints()->isEmpty());
    document->undoManager().undo();
    EXPECT_EQ(*page->imprints(), before);
    document->undoManager().redo();
    EXPECT_TRUE(page->imprints()->isEmpty());
}

TEST(TextSelectionCropped, ARectangleIsHighlightedWhereItWasDrawn)
{
    // The crop box reaches past the media box: page space starts at the visible area's corner,
    // not at the crop box's.
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792, twoLines("Alpha Beta Gamma", "Delta Epsilon Zeta")}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [-20 -20 600 780] "
               "/Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
    const auto document = ModelFixtures::opened(pdf.build());
    const auto page = document->pageAtIndex(0);
    ASSERT_NE(page->croppedMediaBox().topLeft(), page->pageOriginOffset());
    TextSelection selection;
    selection.setDocument(document);
    const QRectF band(60, 695, 200, 20);
    selection.setRectangle({0, band});
    EXPECT_EQ(selection.selectedText(), u"Alpha Beta Gamma"_s);
    const QRectF highlight = selection.pathForCharSelectionInPage(0).boundingRect();
    EXPECT_TRUE(band.contains(highlight)) << highlight.x() << " " << highlight.y();
    EXPECT_NEAR(highlight.x(), 72, 1);
}

TEST(TextTrackerLinks, APlainClickOnALinkOffersOnlyWebAndMailAddresses)
{
    const auto document = ModelFixtures::opened(
        PdfBuilder::withPages({{612, 792, twoLines("Go to https://example.com/a now", "or ftp://example.com/b")}}).build());
    FakePageView view(document);
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(3);
    TextSelection &text = dispatch.textSelection();
    const auto clickOn = [&](qsizetype position, int line) {
        const QPointF at = text.boundsForCharRange({position, 1}, 0).center();
        dispatch.mouseDown(view.at(0, {at.x(), line == 0 ? at.y() : at.y()}));
        dispatch.mouseUp(view.at(0, at));
    };
    const QString string = text.pageString(0);
    clickOn(string.indexOf(u"https"_s) + 3, 0);
    ASSERT_EQ(view.offered.size(), 1);
    EXPECT_EQ(view.offered.first().toString(), u"https://example.com/a"_s);
    EXPECT_FALSE(dispatch.hasTextSelection());
    const qsizetype ftp = string.indexOf(u"ftp"_s);
    if (text.clickableURL(0, ftp + 3).isEmpty())
        GTEST_SKIP() << "the engine finds no ftp links";
    clickOn(ftp + 3, 1);
    EXPECT_EQ(view.offered.size(), 1);
    EXPECT_EQ(view.messages.size(), 1);
}

TEST(TextTrackerShift, AShiftClickMovesTheNearerEnd)
{
    const auto document = textDocument();
    FakePageView view(document);
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(3);
    TextSelection &text = dispatch.textSelection();
    const auto centre = [&](int page, qsizetype position) {
        return text.boundsForCharRange({position, 1}, page).center();
    };
    // "Beta" by a double click, then Shift-clicks.
    dispatch.mouseDown(view.at(0, centre(0, 7), {}, 2));
    dispatch.mouseUp(view.at(0, centre(0, 7), {}, 2));
    ASSERT_EQ(text.selectedText(), u"Beta"_s);
    dispatch.mouseDown(view.at(0, centre(0, 12), Qt::ShiftModifier));
    dispatch.mouseUp(view.at(0, centre(0, 12), Qt::ShiftModifier));
    EXPECT_EQ(text.selectedText(), u"Beta Gamma"_s);
    dispatch.mouseDown(view.at(0, centre(0, 1), Qt::ShiftModifier));
    dispatch.mouseUp(view.at(0, centre(0, 1), Qt::ShiftModifier));
    EXPECT_EQ(text.selectedText(), u"Alpha Beta Gamma"_s);
    // Inside, the nearer end moves: "Gamma" ends the selection again.
    dispatch.mouseDown(view.at(0, centre(0, 13), Qt::ShiftModifier));
    dispatch.mouseUp(view.at(0, centre(0, 13), Qt::ShiftModifier));
    EXPECT_EQ(text.selectedText(), u"Alpha Beta Gamma"_s);
    dispatch.mouseDown(view.at(0, centre(0, 7), Qt::ShiftModifier));
    dispatch.mouseUp(view.at(0, centre(0, 7), Qt::ShiftModifier));
    EXPECT_EQ(text.selectedText(), u"Beta Gamma"_s);
    // On a later page the end moves there.
    dispatch.mouseDown(view.at(1, centre(1, 2), Qt::ShiftModifier));
    dispatch.mouseUp(view.at(1, centre(1, 2), Qt::ShiftModifier));
    EXPECT_EQ(text.stream().endPage, 1);
    EXPECT_TRUE(text.selectedText().endsWith(u"Zeta\nEta"_s)) << qPrintable(text.selectedText());
}

namespace {

// The text highlight of page 1 (612 x 792) drawn as the window draws it, one pixel a unit;
// only within `clip` (page space) when given.
QImage highlightImage(const MouseDispatch &dispatch, std::optional<QRectF> clip = std::nullopt)
{
    QImage image(612, 792, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(QTransform(1, 0, 0, -1, 0, 792));
    if (clip)
        painter.setClipRect(*clip);
    SelectionPainter::drawPage(painter, dispatch, 0, 1, {});
    return image;
}

// The page-space box of the pixels that differ; null for none.
QRectF changedPixels(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box.isNull() ? QRectF() : QRectF(box.x(), 792 - box.bottom() - 1, box.width(), box.height());
}

} // namespace

// A drag step marks for redrawing the lines whose highlight it changed, and only those; a
// redraw of a part of the page draws there exactly what the whole highlight draws.
TEST(TextTrackerRedraw, ADragStepMarksWhatItChangedAndARedrawOfAPartMatchesTheWhole)
{
    QByteArray content = "BT /F1 12 Tf 72 700 Td";
    for (const char *line : {"Alpha Beta Gamma", "Delta Epsilon Zeta", "Eta Theta Iota", "Kappa Lambda Mu",
                             "Nu Xi Omicron", "Pi Rho Sigma"})
        content += QByteArray(" (") + line + ") Tj 0 -20 Td";
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, content + " ET"}}).build());
    FakePageView view(document);
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(3);
    TextSelection &text = dispatch.textSelection();
    const QString string = text.pageString(0);
    const auto at = [&](const char *word) {
        return view.at(0, text.boundsForCharRange({string.indexOf(QLatin1String(word)) + 1, 1}, 0).center());
    };
    dispatch.mouseDown(at("Beta"));
    QImage before = highlightImage(dispatch);
    // Down, further down, back up, along one line, then above the start; lines are 20 apart, so
    // a step that changes n lines marks less than n * 20 + 6 units of height.
    const std::pair<const char *, int> steps[] = {{"Theta", 3}, {"Xi", 3}, {"Epsilon", 4}, {"Zeta", 1}, {"Alpha", 2}};
    for (const auto &[word, lines] : steps) {
        view.redrawn.clear();
        dispatch.mouseDragged(at(word));
        const QImage after = highlightImage(dispatch);
        const QRectF changed = changedPixels(before, after);
        QRectF marked;
        for (const auto &[page, rect] : view.redrawn)
            marked |= rect.adjusted(-2, -2, 2, 2);
        EXPECT_FALSE(changed.isNull()) << word;
        EXPECT_TRUE(marked.contains(changed)) << word;
        EXPECT_LT(marked.height(), lines * 20 + 6) << word;
        before = after;
    }
    ASSERT_EQ(text.selectedText(), u"lpha B"_s);

    dispatch.mouseDragged(at("Sigma"));
    const QImage whole = highlightImage(dispatch);
    const QRectF part(150, 600, 100, 50);
    const QImage clipped = highlightImage(dispatch, part);
    EXPECT_EQ(changedPixels(whole.copy(150, 792 - 650, 100, 50), clipped.copy(150, 792 - 650, 100, 50)), QRectF());
}

// Selected text on the second page gets a link to an address over its highlight: the sheet is
// asked first, the link is selected with the selection tool, and one named step takes it back.
// Without a selection nothing is made.
TEST(LinkFromSelection, ALinkCoversTheSelectedTextAsOneStep)
{
    const auto document = textDocument();
    FakePageView view(document);
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::selectText);
    EXPECT_FALSE(dispatch.addLinkFromSelection(u"New Link from Selection"_s));
    EXPECT_TRUE(view.newObjects.isEmpty());

    TextSelection &text = dispatch.textSelection();
    text.setSelectionRange({text.pageString(1).indexOf(u"Theta"_s), 5}, 1);
    const QRectF highlight = text.pathForCharSelectionInPage(1).boundingRect();
    ASSERT_FALSE(highlight.isEmpty());
    const auto page = document->pageAtIndex(1);
    const qsizetype before = page->imprints()->size();
    ASSERT_TRUE(dispatch.addLinkFromSelection(u"New Link from Selection"_s));
    ASSERT_EQ(view.newObjects.size(), 1);
    const auto link = std::dynamic_pointer_cast<RZPDFAnnotationLink>(view.newObjects.first());
    ASSERT_TRUE(link);
    EXPECT_EQ(page->imprints()->size(), before + 1);
    EXPECT_EQ(link->page(), page);
    const QRectF bounds = link->geometry().bounds();
    EXPECT_NEAR(bounds.left(), highlight.left(), 0.01);
    EXPECT_NEAR(bounds.right(), highlight.right(), 0.01);
    EXPECT_NEAR(bounds.top(), highlight.top(), 0.01);
    EXPECT_NEAR(bounds.bottom(), highlight.bottom(), 0.01);
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items({link}));
    EXPECT_TRUE(dispatch.toolState().paletteItemSelects());
    EXPECT_TRUE(document->isDocumentEdited());
    qbpdf::UndoManager &undo = document->undoManager();
    EXPECT_EQ(undo.undoActionName(), u"New Link from Selection"_s);
    undo.undo();
    EXPECT_EQ(page->imprints()->size(), before);
    EXPECT_FALSE(undo.canUndo()) << "one step";
}

// A line read upside down (turned by its text matrix, or the page turned half a turn) among
// upright lines: a rectangle dragged with Alt over its middle word, a plain drag from the word's
// first glyph to the space after it and a double click on it each select that word.
TEST(TextTrackerUpsideDown, TheMiddleWordOfAnUpsideDownLineIsSelectedByRectangleDragAndDoubleClick)
{
    const struct
    {
        const char *turn;
        QByteArray matrix;
        QByteArray pageEntries;
    } cases[] = {
        {"text matrix upside down", "-1 0 0 -1 300 600", ""},
        {"page upside down", "1 0 0 1 100 600", "/Rotate 180 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.turn);
        PdfBuilder pdf = PdfBuilder::withPages(
            {{612, 792, "BT /F1 12 Tf 72 700 Td (An upright line above the turned one) Tj ET BT /F1 12 Tf " + c.matrix
                            + " Tm (One two three) Tj ET BT /F1 12 Tf 72 500 Td (An upright line below it) Tj ET"}});
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + c.pageEntries
                       + "/Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
        const auto document = ModelFixtures::opened(pdf.build());
        FakePageView view(document);
        MouseDispatch dispatch(view);
        dispatch.setPaletteItem(3);
        TextSelection &text = dispatch.textSelection();
        const qsizetype at = text.pageString(0).indexOf(u"two"_s);
        ASSERT_GE(at, 0);
        const QRectF word = text.boundsForCharRange({at, 3}, 0);
        // Across the line a unit beyond the word, along it its ends.
        const QRectF band = word.adjusted(0, -1, 0, 1);

        dispatch.mouseDown(view.at(0, band.topLeft(), Qt::AltModifier));
        dispatch.mouseDragged(view.at(0, band.bottomRight(), Qt::AltModifier));
        dispatch.mouseUp(view.at(0, band.bottomRight(), Qt::AltModifier));
        EXPECT_EQ(text.selectedText(), u"two"_s);
        EXPECT_TRUE(band.contains(text.pathForCharSelectionInPage(0).boundingRect()));

        const QPointF first = text.boundsForCharRange({at, 1}, 0).center();
        const QPointF last = text.boundsForCharRange({at + 3, 1}, 0).center(); // the space after the word
        dispatch.mouseDown(view.at(0, first, {}));
        dispatch.mouseDragged(view.at(0, last, {}));
        dispatch.mouseUp(view.at(0, last, {}));
        EXPECT_EQ(text.selectedText(), u"two"_s);

        dispatch.mouseDown(view.at(0, first, {}, 2));
        dispatch.mouseUp(view.at(0, first, {}, 2));
        EXPECT_EQ(text.selectedText(), u"two"_s);
    }
}
