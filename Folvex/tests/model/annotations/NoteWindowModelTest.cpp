/*
 * Exercises the model behind a note's window: opening, typing, dragging, closing and deleting, and
 * what each leaves in the PDF. Most tests load a page with one note, obtain its controller with a
 * fixed author and clock, play the user's steps and then compare the window with the stored
 * annotation and its pop-up. A central rule is that text counts as an edit of the document while
 * the window's place and open state do not. The geometry tests call static functions and need no
 * document.
 */
#include "model/ModelFixtures.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/notes/NoteWindowModel.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A fixed time lets the modification date be compared exactly.
const QDateTime kNow(QDate(2026, 5, 4), QTime(13, 2, 11), Qt::UTC);

// Keeps everything a test needs alive together. Members are destroyed in reverse order, so the
// window is released first and the document last.
struct Note
{
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFAnnotation> annotation;
    std::shared_ptr<NoteWindowModel> window;

    std::shared_ptr<QBPDFAnnotation> engine() const { return annotation->pdfAnnotation(); }
    // An empty rectangle stands for a missing pop-up, so comparing this with a window's frame also
    // proves that the pop-up exists.
    QRectF popupRect() const
    {
        const auto popup = engine()->popup();
        return popup ? QRectF(popup->location(), popup->size()) : QRectF();
    }
};

Note noteOf(const QByteArray &dictionary, const QString &author = u"Ada"_s)
{
    Note note;
    note.document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations({dictionary}));
    note.annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(note.document->pageAtIndex(0)->imprints()->at(0));
    NoteWindowModel::Options options;
    options.author = author;
    // The model asks this function for the time, so edits are stamped with kNow.
    options.clock = [] { return kNow; };
    note.window = NoteWindowModel::controllerFor(note.annotation, options);
    return note;
}

// The author and date differ from the Ada and kNow used by the tests, so overwriting either one is
// visible.
const QByteArray kSticky = "<< /Type /Annot /Subtype /Text /Rect [300 400 324 420] /Contents (old) /T (Bo) /M (D:20200102030405Z) >>";

TEST(NoteWindowModelTest, TypingMovingAndClosingWriteTheNote)
{
    const Note note = noteOf(kSticky);
    note.window->toggleByClick();
    ASSERT_TRUE(note.window->isShown());
    EXPECT_EQ(note.annotation->noteController(), note.window);
    // First placement: centred under the icon, stored in the pop-up.
    const QRectF first = note.window->frame();
    // The icon spans 300 to 324, so its middle is 312.
    EXPECT_EQ(first.center().x(), 312);
    // Page coordinates grow upwards, so bottom(), the larger y, is the window's upper edge. It
    // touches the icon's lower edge at 400.
    EXPECT_EQ(first.bottom(), 400);
    EXPECT_EQ(note.popupRect(), first);
    EXPECT_EQ(note.window->noteText(), u"old"_s);

    note.window->setText(u"hello"_s);
    EXPECT_EQ(note.annotation->displayStringRep(), u"hello"_s);
    // The target lies inside the allowed area, so nothing is clamped and the window moves by
    // exactly (40, -30), to the right and down.
    note.window->setFrameByUser(NoteWindowModel::movedFrame(first, {40, -30}, note.window->allowedArea()));
    note.window->close();
    EXPECT_FALSE(note.window->isShown());
    EXPECT_EQ(note.engine()->contents(), u"hello"_s);
    // Typing replaces both the author Bo and the old date, since the text now belongs to the
    // current user.
    EXPECT_EQ(note.engine()->title(), u"Ada"_s);
    EXPECT_EQ(note.engine()->modified(), kNow);
    EXPECT_EQ(note.popupRect(), first.translated(40, -30));
    EXPECT_FALSE(note.engine()->popup()->isOpen());
    // Only the text is an edit: opening, moving and closing kept the window's state alone.
    EXPECT_EQ(note.window->changeCount(), 1);
    EXPECT_TRUE(note.document->isDocumentEdited());
    // Reopened where it was left.
    note.window->toggleByClick();
    EXPECT_EQ(note.window->frame(), first.translated(40, -30));
}

// Reading a note changes nothing: opened, moved and closed without typing, it leaves the
// document unedited (autosave has nothing to write), though the pop-up keeps where it was.
TEST(NoteWindowModelTest, ReadingANoteLeavesTheDocumentUnedited)
{
    // The empty author stands for names being switched off, which matters at the end of the test,
    // where text is finally typed.
    const Note note = noteOf(kSticky, QString());
    const QDateTime stored = note.engine()->modified();
    note.window->toggleByClick();
    // The move goes through the same function as a real drag, and its result is kept to compare
    // with the pop-up after closing.
    const QRectF moved = NoteWindowModel::movedFrame(note.window->frame(), {25, 10}, note.window->allowedArea());
    note.window->setFrameByUser(moved);
    note.window->close();
    EXPECT_EQ(note.engine()->title(), u"Bo"_s);
    EXPECT_EQ(note.engine()->modified(), stored);
    EXPECT_EQ(note.popupRect(), moved);
    EXPECT_FALSE(note.engine()->popup()->isOpen());
    EXPECT_EQ(note.window->changeCount(), 0);
    EXPECT_FALSE(note.document->isDocumentEdited());
    // A double click on the open note closes it as reading too.
    note.window->toggleByClick();
    // The first toggle reopened the window, so this second one closes it, again without any text
    // having changed.
    note.window->toggleByClick();
    EXPECT_FALSE(note.window->isShown());
    EXPECT_FALSE(note.document->isDocumentEdited());
    // Without names, committed text clears the author.
    note.window->toggleByClick();
    note.window->setText(u"new"_s);
    note.window->close();
    EXPECT_EQ(note.engine()->title(), QString());
    EXPECT_TRUE(note.document->isDocumentEdited());
}

TEST(NoteWindowModelTest, DragsStayInTheWidenedPageAndSizesAtLeastTheMinimum)
{
    // The page of 612 by 792 with 150 units of room on both sides: -150 + 912 = 762 is the right
    // limit.
    const QRectF allowed(-150, 0, 912, 792);
    const QRectF start(100, 100, 212, 163);
    EXPECT_EQ(NoteWindowModel::movedFrame(start, {5000, 0}, allowed).right(), 762);
    // Pushed too far left and up, the window stops at x -150 and at y 792 - 163 = 629, where its
    // upper edge meets the top of the page.
    EXPECT_EQ(NoteWindowModel::movedFrame(start, {-5000, 5000}, allowed).topLeft(), QPointF(-150, 629));
    // Wider than the area: the left edge wins.
    EXPECT_EQ(NoteWindowModel::movedFrame(QRectF(0, 0, 1000, 50), {0, 0}, allowed).x(), -150);
    // The size box keeps the top edge and stops at 80 × 60.
    const QRectF smallest = NoteWindowModel::resizedFrame(start, {-900, 900}, allowed);
    EXPECT_EQ(smallest.size(), QSizeF(80, 60));
    EXPECT_EQ(smallest.bottom(), start.bottom());
    // The opposite drag grows it until the right edge reaches 762 and the lower edge reaches 0.
    const QRectF larger = NoteWindowModel::resizedFrame(start, {5000, -5000}, allowed);
    EXPECT_EQ(larger.right(), 762);
    EXPECT_EQ(larger.y(), 0);
    EXPECT_EQ(larger.bottom(), start.bottom());
}

TEST(NoteWindowModelTest, HitAreasOfTheControls)
{
    // Points are measured from the lower left corner with y upwards. At a height of 163, y 150 is
    // in the title bar, with close at its left end and remove at its right, and y 15 is near the
    // bottom.
    const QSizeF size(212, 163);
    const struct
    {
        QPointF at;
        NoteWindowModel::Region region;
    } cases[] = {
        {{10, 150}, NoteWindowModel::Region::close},
        {{185, 150}, NoteWindowModel::Region::remove},
        {{190, 15}, NoteWindowModel::Region::sizeBox},
        {{100, 150}, NoteWindowModel::Region::title},
        {{100, 80}, NoteWindowModel::Region::body},
    };
    for (const auto &[at, region] : cases)
        EXPECT_EQ(NoteWindowModel::regionAt(size, at), region);
}

TEST(NoteWindowModelTest, FirstPlacementIsKeptInsideThePage)
{
    // The icon sits in the lower right corner with its lower edge at y 5. A window hung beneath it
    // would leave the page, so it has to be pushed up.
    const Note note = noteOf("<< /Type /Annot /Subtype /Text /Rect [600 5 624 25] >>");
    note.window->toggleByClick();
    const QRectF frame = note.window->frame();
    EXPECT_LE(frame.right(), 612 + NoteWindowModel::kSideRoom);
    EXPECT_GE(frame.y(), 0);
}

TEST(NoteWindowModelTest, ReadOnlyNoteOpensWithoutWriting)
{
    // /F 64 is the ReadOnly flag. The note has no pop-up, so one created merely by opening the
    // window would show up in the check below.
    const Note note = noteOf("<< /Type /Annot /Subtype /Text /F 64 /Rect [300 400 324 420] /Contents (old) >>");
    note.window->toggleByClick();
    EXPECT_TRUE(note.window->isShown());
    EXPECT_FALSE(note.window->isEditable());
    // The call is accepted but has no effect: the old contents survive closing and no change is
    // counted.
    note.window->setText(u"changed"_s);
    note.window->close();
    EXPECT_EQ(note.engine()->contents(), u"old"_s);
    EXPECT_FALSE(note.engine()->popup());
    EXPECT_EQ(note.window->changeCount(), 0);
}

TEST(NoteWindowModelTest, DeletingAStickyNoteRemovesIt)
{
    const Note note = noteOf(kSticky);
    note.window->toggleByClick();
    note.window->deleteNote();
    EXPECT_TRUE(note.document->pageAtIndex(0)->imprints()->isEmpty());
    // The test still holds the annotation after it has left the page, so it can check that the
    // controller was detached from it.
    EXPECT_FALSE(note.annotation->noteController());
}

// A sticky note without text keeps its pop-up on the page: deleted, it takes the pop-up along,
// and one undo brings both back.
TEST(NoteWindowModelTest, ADeletedStickyNoteTakesItsPopupAlong)
{
    // Built by hand because noteOf takes a single dictionary. Here the note is object 20 and the
    // pop-up 21, and each refers to the other.
    Note note;
    note.document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Text /Rect [300 400 324 420] /Popup 21 0 R >>",
         "<< /Type /Annot /Subtype /Popup /Rect [330 300 480 400] /Parent 20 0 R >>"}));
    const auto page = note.document->pageAtIndex(0);
    // A copy of the list, so that the deletion does not change it and it can be compared after the
    // undo.
    const auto before = *page->imprints();
    ASSERT_EQ(before.size(), 2);
    note.annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(before.first());
    note.window = NoteWindowModel::controllerFor(note.annotation, {});
    note.window->toggleByClick();
    note.window->deleteNote();
    EXPECT_TRUE(page->imprints()->isEmpty());
    note.document->undoManager().undo();
    // Both imprints must return in their former order.
    EXPECT_EQ(*page->imprints(), before);
    EXPECT_FALSE(note.document->undoManager().canUndo()) << "one step";
}

TEST(NoteWindowModelTest, ScriptContentsGoThroughAShownWindow)
{
    const Note note = noteOf(kSticky);
    // The window is closed at this point, so the text goes straight to the annotation.
    note.window->setContentsFromScript(u"direct"_s);
    EXPECT_EQ(note.engine()->contents(), u"direct"_s);
    note.window->toggleByClick();
    note.window->setContentsFromScript(u"through"_s);
    EXPECT_EQ(note.window->noteText(), u"through"_s);
    // There is no close() before this check: text set by a script reaches the annotation at once,
    // even while the window is shown.
    EXPECT_EQ(note.engine()->contents(), u"through"_s);
}

} // namespace
