/*
 * Mouse presses, drags and releases go through a MouseDispatch on a FakePageView, and the tests
 * then check what the view was asked to do and what changed in the document. The documents are
 * small PDFs built in memory, so every click point is chosen to fit a rectangle or text line
 * written out in them. The fake view keeps requests in lists such as offered, messages, assigned
 * and newObjects, which the tests read as running totals: an unchanged size means the last gesture
 * asked for nothing. A tool has to be chosen before the press, and a press needs its release
 * before the next gesture.
 */
#include "FakePageView.h"
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/tools/ToolRegistry.h"

#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two letter pages. Page 1: links to page 2, to a web address, to a script and to a program,
// a note, a text field and a line of text; page 2 blank.
QByteArray clickableDocument()
{
    // The tests aim at these rectangles by fixed points: (100, 710), (100, 660), (100, 610) and
    // (100, 560) fall in links 10 to 13, (310, 710) in the note and (350, 610) in the field.
    // Moving a rectangle means moving its clicks too.
    PdfBuilder pdf;
    // Object 20 is form field and widget in one, so it has to be listed both here under /Fields
    // and in the page's /Annots.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R] >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R "
               "/Resources << /Font << /F1 6 0 R >> >> /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 20 0 R] >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.setStream(7, "", "BT /F1 12 Tf 72 300 Td (Alpha Beta Gamma) Tj ET");
    pdf.set(10, "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Border [0 0 0] /Dest [4 0 R /Fit] >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Link /Rect [72 650 200 670] /Border [0 0 0] "
                "/A << /S /URI /URI (https://example.org/) >> >>");
    // The doubled backslashes leave \( and \) in the PDF, which are escaped parentheses inside a
    // PDF string, so the address reads javascript:alert(1).
    pdf.set(12, "<< /Type /Annot /Subtype /Link /Rect [72 600 200 620] /Border [0 0 0] "
                "/A << /S /URI /URI (javascript:alert\\(1\\)) >> >>");
    pdf.set(13, "<< /Type /Annot /Subtype /Link /Rect [72 550 200 570] /Border [0 0 0] "
                "/A << /S /Launch /F (run.sh) >> >>");
    pdf.set(14, "<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /F 4 /T (Alice) /Contents (Remember) >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [300 600 450 620] /F 4 >>");
    return pdf.build();
}

class ObjectClicks : public ::testing::Test
{
protected:
    // Presses and releases at one point of the first page; tests that need another page or a
    // modifier key send the events themselves.
    void click(QPointF at, int tool = ToolState::selectText, int clicks = 1)
    {
        // The tool is set only when it differs from the current one. After a click has turned the
        // text tool into the edit tool, a click that asks for edit leaves the palette alone, while
        // one with the default tool switches back to text.
        if (dispatch.toolState().paletteState() != tool)
            dispatch.setPaletteItem(tool);
        dispatch.mouseDown(view.at(0, at, {}, clicks));
        dispatch.mouseUp(view.at(0, at, {}, clicks));
    }

    // Members are built in the order they are declared: the view needs the document and the
    // dispatch needs the view, so these three lines cannot be reordered.
    std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(clickableDocument());
    FakePageView view{document};
    MouseDispatch dispatch{view};
};

// A text box on page 1 of a blank page, from (100, 100) to (300, 140).
std::shared_ptr<RZPDFTextImprint> addTextBox(const std::shared_ptr<RZPDFPage> &page)
{
    // The text has to be written before the storage is moved into the imprint; after the move this
    // variable must not be used.
    auto text = RZPDFTextImprint::newTextStorage();
    QTextCursor(text.get()).insertText(u"Box"_s);
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), page);
    box->geometry().setRectControlPointsOrigin({100, 100}, {300, 140}, 0);
    page->imprints();
    page->insertImprint(box);
    return box;
}

} // namespace

TEST_F(ObjectClicks, TheTextToolFollowsLinksOnlyToPagesAndWebAddresses)
{
    // The link's /Dest names object 4, the second page, which is index 1 when counted from zero.
    click({100, 710});
    EXPECT_EQ(view.pagesShown, QList<qsizetype>{1});
    // Alt shows the page in the split's other view.
    dispatch.mouseDown(view.at(0, {100, 710}, Qt::AltModifier));
    dispatch.mouseUp(view.at(0, {100, 710}, Qt::AltModifier));
    EXPECT_EQ(view.pagesInSplit, QList<qsizetype>{1});
    click({100, 660});
    EXPECT_EQ(view.offered, QList<QUrl>{QUrl(u"https://example.org/"_s)});
    // A script is refused with a message, never offered; so is a program to launch.
    click({100, 610});
    click({100, 560});
    // Still the one web address from the click before: neither refused link added an entry.
    EXPECT_EQ(view.offered.size(), 1);
    EXPECT_TRUE(view.linkedFiles.isEmpty());
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(view.messages.size(), 2);
    EXPECT_TRUE(view.messages[0].contains(u"javascript"_s)) << qPrintable(view.messages[0]);
    EXPECT_EQ(view.messages[1], u"Links that launch programs are not followed."_s);
    // Letting go off the link cancels it; the tool stays the text tool throughout.
    dispatch.mouseDown(view.at(0, {100, 660}));
    // The release point lies below the lowest link, whose rectangle ends at y 550, so it cannot
    // land on another link by chance. A link is therefore followed on release, not on the press.
    dispatch.mouseDragged(view.at(0, {100, 500}));
    dispatch.mouseUp(view.at(0, {100, 500}));
    EXPECT_EQ(view.offered.size(), 1);
    EXPECT_EQ(dispatch.toolState().paletteState(), ToolState::selectText);
}

// Links to other PDF files name the file to the view, relative ones from the linking document's
// folder; launching is refused.
TEST(ObjectClicksLinkedFiles, RelativePathsAreTakenFromTheDocumentsFolder)
{
    struct Case
    {
        QByteArray action;
        QString expected;
    };
    // With the document in /docs/papers, "../up/./other.pdf" steps up to /docs, drops the dot and
    // ends as /docs/up/other.pdf. The third case names its file through a file specification
    // dictionary and keeps its upper-case extension. The last is a file address, already absolute,
    // whose %20 becomes a space; it has to arrive as a linked file and not as an offered web
    // address.
    const Case cases[] = {
        {"/S /GoToR /F (other.pdf) /D [1 /Fit]", u"/docs/papers/other.pdf"_s},
        {"/S /GoToR /F (../up/./other.pdf) /D [0 /Fit]", u"/docs/up/other.pdf"_s},
        {"/S /GoToR /F << /Type /Filespec /F (sub/x.PDF) >> /D [0 /Fit]", u"/docs/papers/sub/x.PDF"_s},
        {"/S /URI /URI (file:///srv/a%20b.pdf)", u"/srv/a b.pdf"_s},
    };
    // Each case gets its own document, view and dispatch, so the lists hold the outcome of that
    // case alone.
    for (const Case &c : cases) {
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
        pdf.set(4, "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Border [0 0 0] /A << " + c.action + " >> >>");
        const auto document = ModelFixtures::opened(pdf.build());
        // The document was opened from memory, so this path is what gives it a folder for relative
        // names; it has to be set before the click.
        document->setFileURL(u"/docs/papers/linking.pdf"_s);
        FakePageView view{document};
        MouseDispatch dispatch{view};
        dispatch.setPaletteItem(ToolState::selectText);
        dispatch.mouseDown(view.at(0, {100, 710}));
        dispatch.mouseUp(view.at(0, {100, 710}));
        EXPECT_EQ(view.linkedFiles, QStringList{c.expected}) << c.action.constData();
        EXPECT_TRUE(view.messages.isEmpty() && view.offered.isEmpty()) << c.action.constData();
    }
}

TEST_F(ObjectClicks, AFieldTakesTheFocusAndANoteShowsItself)
{
    click({350, 610});
    ASSERT_EQ(view.assigned.size(), 1);
    EXPECT_EQ(view.assigned[0]->className(), u"RZPDFAnnotationWidgetText"_s);
    EXPECT_EQ(dispatch.clicks().focus(), view.assigned[0]);
    // The press went to the field alone and did not also begin selecting text.
    EXPECT_FALSE(dispatch.textSelection().hasStreamSelection());
    // A field that edits already keeps its editor.
    view.editing = view.assigned[0];
    // The handler is called directly so that its result can be checked: with view.editing set to
    // this same field it gives a false result, and no second request for an editor is made.
    ASSERT_FALSE(dispatch.clicks().textToolPress(view, 0, {350, 610}, view.at(0, {350, 610})));
    EXPECT_EQ(view.assigned.size(), 1);

    // The text tool turns into the edit tool over a note, where a double click shows it.
    click({310, 710});
    EXPECT_EQ(dispatch.toolState().paletteState(), ToolState::edit);
    // The palette already stands at edit, so this sends just a press and release that carry a
    // click count of two.
    click({310, 710}, ToolState::edit, 2);
    ASSERT_EQ(view.notes.size(), 1);
    EXPECT_EQ(view.notes[0]->className(), u"RZPDFAnnotationText"_s);
    // Without turning, the text tool shows it on a single click.
    view.m_settings.autoSwitchSelectionTool = false;
    // The palette is at edit here, so click() first goes back to the text tool. The total of two
    // notes is one from the double click and one from this single click.
    click({310, 710});
    EXPECT_EQ(view.notes.size(), 2);
}

TEST_F(ObjectClicks, AFormThatMayNotBeFilledInSaysSoAndTheClickSelectsText)
{
    // A valid signature locks the form.
    document->setHasValidDigitalSignatures(true);
    // The same point gives the field the focus in the test above; the signature flag is the only
    // difference.
    click({350, 610});
    EXPECT_TRUE(view.assigned.isEmpty());
    EXPECT_EQ(view.messages, QStringList{u"This document does not allow filling in its form."_s});
    EXPECT_FALSE(dispatch.clicks().focus());
}

TEST_F(ObjectClicks, ASelectedTextBoxOpensItsEditorOnTheNextPress)
{
    // The second page of the fixture's document is blank, so the box is the only thing a press can
    // hit. As click() is tied to the first page, the lambda below sends the events instead.
    const auto page = document->pageAtIndex(1);
    const auto box = addTextBox(page);
    dispatch.setPaletteItem(ToolState::edit);
    const auto press = [&](QPointF at) {
        dispatch.mouseDown(view.at(1, at));
        dispatch.mouseUp(view.at(1, at));
    };
    // The first click only selects it.
    press({150, 120});
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{box});
    EXPECT_TRUE(view.assigned.isEmpty());
    press({150, 120});
    ASSERT_EQ(view.assigned.size(), 1);
    EXPECT_EQ(view.assigned[0], box);
    // The press that opened it does not move the box, and a press elsewhere closes the editor.
    dispatch.mouseDown(view.at(1, {150, 120}));
    // An ordinary move by this drag would shift the box by (50, 40) and put its corner at (150,
    // 140); the corner has to stay at (100, 100).
    dispatch.mouseDragged(view.at(1, {200, 160}));
    EXPECT_EQ(box->geometry().drawnBounds().topLeft(), QPointF(100, 100));
    dispatch.mouseUp(view.at(1, {200, 160}));
    press({500, 500});
    EXPECT_FALSE(view.editing);
}

TEST(ObjectClicksOnImages, ADoubleClickTurnsAContentImageIntoAPictureAsOneStep)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageDrawingOneImage());
    const auto page = document->pageAtIndex(0);
    FakePageView view{document};
    MouseDispatch dispatch{view};
    qbpdf::UndoManager &undo = document->undoManager();
    // The point (150, 120) lies within the image, which covers x 100 to 200 and y 100 to 150.
    const auto clickAt = [&](int count) {
        dispatch.mouseDown(view.at(0, {150, 120}, {}, count));
        dispatch.mouseUp(view.at(0, {150, 120}, {}, count));
    };
    // The images the saved content draws.
    const auto imagesDrawn = [&] {
        // Counts in a freshly reopened copy of the written data, so the result shows what the page
        // content really draws and not what the open page's list holds.
        const auto reread = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
        const auto again = reread->pageAtIndex(0);
        again->processEmbeddedImages();
        return std::count_if(again->imprints()->cbegin(), again->imprints()->cend(),
                             [](const auto &item) { return item->kind() == ImprintKind::contentImage; });
    };
    dispatch.setPaletteItem(ToolState::edit);
    clickAt(1);
    ASSERT_EQ(page->imprints()->size(), 1);
    const auto proxy = page->imprints()->at(0);
    EXPECT_EQ(proxy->className(), u"RZPDFProxyImageImprint"_s);
    // Finding the image and selecting its proxy must not leave anything to undo, or the conversion
    // below would not be the only step.
    EXPECT_FALSE(undo.canUndo());
    clickAt(2);
    ASSERT_EQ(page->imprints()->size(), 1);
    const auto picture = page->imprints()->at(0);
    EXPECT_EQ(picture->className(), u"RZPDFImprint"_s);
    EXPECT_EQ(picture->geometry().drawnBounds(), QRectF(100, 100, 100, 50));
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{picture});
    EXPECT_EQ(undo.undoActionName(), u"FolvexMenuEditImage"_s);
    // The content no longer draws the image; undo brings image and proxy back, redo the picture.
    EXPECT_EQ(imagesDrawn(), 0);
    undo.undo();
    // The list is compared with the very proxy seen before the double click: undo has to bring
    // back that object, not a new one like it.
    EXPECT_EQ(*page->imprints(), RZPDFPage::ImprintList{proxy});
    EXPECT_EQ(imagesDrawn(), 1);
    undo.redo();
    EXPECT_EQ(*page->imprints(), RZPDFPage::ImprintList{picture});
    EXPECT_FALSE(undo.canRedo());
}

// A drag that starts on a picture selects text under the text tool and leaves the picture and the
// document as they were; the object tool moves the picture.
TEST(ObjectClicksOnImages, OnlyTheObjectToolMovesAPicture)
{
    // The matrix scales the image to 100 by 50 and puts its corner at (100, 100). The text
    // baseline is at y 300, so a drag that ends at (160, 304) finishes within the line of text.
    const QByteArray content = "q 100 0 0 50 100 100 cm /Im1 Do Q BT /F1 12 Tf 72 300 Td (Alpha Beta Gamma) Tj ET";
    const QByteArray resources = "/MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 R >> "
                                 "/Font << /F1 6 0 R >> >>";
    PdfBuilder pdf = ModelFixtures::onePage(resources, content);
    // Two pixels of one 8-bit gray sample need two bytes. The length is given explicitly because
    // the data starts with a zero byte, which would otherwise end the string at once.
    pdf.setStream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray("\x00\xff", 2));
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const int tool : {int(ToolState::selectText), int(ToolState::edit)}) {
        const auto document = ModelFixtures::opened(pdf.build());
        FakePageView view{document};
        MouseDispatch dispatch{view};
        dispatch.setPaletteItem(tool);
        dispatch.mouseDown(view.at(0, {150, 120}));
        for (const QPointF step : {QPointF(150, 200), QPointF(160, 304)})
            dispatch.mouseDragged(view.at(0, step));
        dispatch.mouseUp(view.at(0, {160, 304}));

        const auto page = document->pageAtIndex(0);
        ASSERT_EQ(page->imprints()->size(), 1) << tool;
        const QRectF bounds = page->imprints()->at(0)->geometry().drawnBounds();
        // One flag drives all the checks: under the edit tool the bounds change, an undo step
        // exists and the document counts as edited; under the text tool none of that happens and
        // there is a text selection instead. The new position itself is not compared.
        const bool moves = tool == ToolState::edit;
        EXPECT_EQ(bounds == QRectF(100, 100, 100, 50), !moves) << tool;
        EXPECT_EQ(document->undoManager().canUndo(), moves) << tool;
        EXPECT_EQ(document->isDocumentEdited(), moves) << tool;
        EXPECT_EQ(dispatch.toolState().paletteState(), tool);
        EXPECT_EQ(dispatch.hasTextSelection(), !moves) << tool;
    }
}

// A press locks the content images of the page it lands on as the setting says, once while that
// page stays the one edited: an image unlocked by hand stays so until the user comes back.
TEST(ObjectClicksOnImages, APressLocksThePagesImagesAsTheSettingSays)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    // Replaces the page the test reads at index 0 with one that has an image; the page at index 1
    // serves only as somewhere else to press.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 8 0 R >> >> "
               "/Contents 5 0 R >>");
    // A scan-sized image (72% of the page) and a small one.
    pdf.setStream(5, "", "q 500 0 0 700 50 50 cm /Im1 Do Q q 20 0 0 20 5 5 cm /Im1 Do Q");
    pdf.setStream(8, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray("\x00\xff", 2));
    // Mode 0 locks neither image, mode 1 only the large one and mode 2 both.
    for (const auto &[mode, large, small] : {std::tuple{0, false, false}, {1, true, false}, {2, true, true}}) {
        const auto document = ModelFixtures::opened(pdf.build());
        FakePageView view{document};
        view.m_settings.lockImages = mode;
        MouseDispatch dispatch{view};
        const auto pressAt = [&](qsizetype page) {
            // The point (600, 780) is outside both images, as the large one ends at (550, 750).
            // Any change of lock thus comes from pressing on the page, not on an image.
            dispatch.mouseDown(view.at(page, {600, 780}));
            dispatch.mouseUp(view.at(page, {600, 780}));
        };
        const auto page = document->pageAtIndex(0);
        page->processEmbeddedImages();
        // Images start locked for mode 0 and unlocked for the others, so the large one always
        // begins opposite to what is expected and the press has to change it.
        for (const auto &image : *page->imprints())
            image->storedForm().setLocked(mode == 0);
        pressAt(0);
        ASSERT_EQ(page->imprints()->size(), 2) << mode;
        EXPECT_EQ(page->imprints()->at(0)->storedForm().locked(), large) << mode;
        EXPECT_EQ(page->imprints()->at(1)->storedForm().locked(), small) << mode;

        page->imprints()->at(0)->storedForm().setLocked(!large);
        pressAt(0);
        EXPECT_EQ(page->imprints()->at(0)->storedForm().locked(), !large) << "the same page is left as it is";
        // Pressing on the other page makes that one the edited page, so the next press on the
        // first page counts as a new visit.
        pressAt(1);
        pressAt(0);
        EXPECT_EQ(page->imprints()->at(0)->storedForm().locked(), large) << "coming back applies the setting again";
    }
}

TEST(Highlighter, MarksTheSelectedTextAndShiftReplacesTheMarkup)
{
    const auto document = ModelFixtures::opened(PdfBuilder::withPages(
        {{612, 792, "BT /F1 12 Tf 72 700 Td (Alpha Beta Gamma) Tj ET"}, {612, 792, "BT /F1 12 Tf 72 700 Td (Eta Theta) Tj ET"}})
                                                    .build());
    FakePageView view{document};
    MouseDispatch dispatch{view};
    dispatch.setPaletteItem(ToolState::highlighter);
    qbpdf::UndoManager &undo = document->undoManager();
    // Looks the markups up afresh on each call, as the tool may replace them. The shared pointers
    // keep an earlier markup alive for comparison after it has left the page.
    const auto markups = [&](int index) {
        QList<std::shared_ptr<QBPDFAnnotationMarkup>> found;
        for (const auto &item : *document->pageAtIndex(index)->imprints())
            if (const auto markup = std::dynamic_pointer_cast<QBPDFAnnotationMarkup>(item->pdfImprint()))
                found.append(markup);
        return found;
    };
    const auto drag = [&](qsizetype fromPage, QPointF from, qsizetype toPage, QPointF to, Qt::KeyboardModifiers m = {}) {
        dispatch.mouseDown(view.at(fromPage, from, m));
        dispatch.mouseDragged(view.at(toPage, to, m));
        dispatch.mouseUp(view.at(toPage, to, m));
    };
    drag(0, {74, 704}, 0, {100, 704});
    ASSERT_EQ(markups(0).size(), 1);
    const auto first = markups(0)[0];
    EXPECT_EQ(first->subtype(), u"Highlight"_s);
    // Four corner points make one quadrilateral, since the selection lies on a single line.
    EXPECT_EQ(first->quadPoints().size(), 4);
    EXPECT_EQ(undo.undoActionName(), u"Highlight"_s);
    EXPECT_FALSE(first->pdfDataForAppearance(u"N"_s).isEmpty());

    // Shift extends the selection: its markup takes the place of the first, as one step.
    dispatch.mouseDown(view.at(0, {160, 704}, Qt::ShiftModifier));
    dispatch.mouseUp(view.at(0, {160, 704}, Qt::ShiftModifier));
    ASSERT_EQ(markups(0).size(), 1);
    // The longer markup is a new object, not the first one stretched.
    EXPECT_NE(markups(0)[0], first);
    EXPECT_GT(markups(0)[0]->rect().width(), first->rect().width());
    // A single undo leaves no markup at all: it takes back the longer one without bringing the
    // first one back.
    undo.undo();
    EXPECT_TRUE(markups(0).isEmpty());

    // A new selection across two pages marks both in one step; a plain click marks nothing.
    dispatch.setMarkupKind(TextMarkup::Kind::strikeOut);
    drag(0, {74, 704}, 1, {90, 704});
    ASSERT_EQ(markups(0).size(), 1);
    ASSERT_EQ(markups(1).size(), 1);
    EXPECT_EQ(markups(1)[0]->subtype(), u"StrikeOut"_s);
    // The click comes before the undo on purpose: had it added a step of its own, the single undo
    // below would take back that step and leave the strikeouts standing.
    dispatch.mouseDown(view.at(0, {80, 704}));
    dispatch.mouseUp(view.at(0, {80, 704}));
    undo.undo();
    EXPECT_TRUE(markups(0).isEmpty());
    EXPECT_TRUE(markups(1).isEmpty());
}

// The link tool drags out a link and hands it to its sheet; a cancelled attachment or sound
// never joins the page.
TEST(ObjectClicksNewObjects, NewLinksAttachmentsAndSoundsAskBeforeJoiningThePage)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    FakePageView view{document};
    MouseDispatch dispatch{view};
    dispatch.setPaletteItem(ToolRegistry::urlLink);
    dispatch.mouseDown(view.at(0, {100, 500}));
    dispatch.mouseDragged(view.at(0, {200, 540}));
    dispatch.mouseUp(view.at(0, {200, 540}));
    ASSERT_EQ(view.newObjects.size(), 1);
    const auto link = std::dynamic_pointer_cast<RZPDFAnnotationLink>(view.newObjects.first());
    ASSERT_TRUE(link);
    // With the view keeping new objects, the link is on the page after the sheet was asked; its
    // size follows from the drag, 200 - 100 by 540 - 500.
    EXPECT_TRUE(document->pageAtIndex(0)->imprints()->contains(link));
    EXPECT_EQ(link->geometry().drawnBounds().size().toSize(), QSize(100, 40));

    // From here on the fake view answers as if the user had cancelled the sheet.
    view.keepNewObjects = false;
    for (const int tool : {int(ToolRegistry::fileAttachment), int(ToolRegistry::sound)}) {
        dispatch.setPaletteItem(tool);
        dispatch.mouseDown(view.at(0, {300, 300}));
        dispatch.mouseUp(view.at(0, {300, 300}));
    }
    // The link from above plus one request for each of the two tools: the view is asked even
    // though the objects are then dropped.
    ASSERT_EQ(view.newObjects.size(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<RZPDFAnnotationFileAttachment>(view.newObjects[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<RZPDFAnnotationSound>(view.newObjects[2]));
    // Only the link is left on the page.
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 1);
}

// A plain click on a sound icon shows its player; Shift, Option or Command, or dragging the
// icon, does not.
TEST_F(ObjectClicks, APlainClickOnASoundIconPlaysIt)
{
    dispatch.setPaletteItem(ToolState::selectText);
    const auto page = document->pageAtIndex(0);
    page->imprints();
    const auto sound = RZPDFAnnotationSound::soundAt({400, 400}, page);
    page->insertImprint(sound);
    // Qt reports the Command key as ControlModifier on macOS, so these three cover Shift, Option
    // and Command.
    for (const Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier}) {
        dispatch.mouseDown(view.at(0, {410, 410}, modifier));
        dispatch.mouseUp(view.at(0, {410, 410}, modifier));
    }
    dispatch.mouseDown(view.at(0, {410, 410}));
    dispatch.mouseDragged(view.at(0, {430, 430}));
    // The release is further on than the last drag event, and its position counts: from (410, 410)
    // to (450, 450) the icon moves by 40 each way, so the point that was grabbed ends up under the
    // pointer.
    dispatch.mouseUp(view.at(0, {450, 450}));
    // One check covers all four gestures, the three clicks with a modifier and the drag.
    EXPECT_TRUE(view.sounds.isEmpty());
    EXPECT_TRUE(sound->geometry().bounds().contains(QPointF(450, 450)));
    // Clicks the icon where the drag left it; click() also returns to the text tool if the
    // gestures above changed it.
    click({450, 450});
    ASSERT_EQ(view.sounds.size(), 1);
    EXPECT_EQ(view.sounds.first(), sound);
}
