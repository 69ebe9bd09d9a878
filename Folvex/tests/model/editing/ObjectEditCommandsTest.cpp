/*
 * Tests how selected page objects are restacked, deleted, duplicated, styled, locked, merged,
 * placed, aligned and nudged, plus the geometry rules behind these edits. Most tests build a
 * one-page Desk, whose commands work on the current selection, change the page's imprint list and
 * record steps in the document's undo manager. The usual course is to snapshot the list, select,
 * run a command, check the step's name and its effect, then undo and compare with the snapshot.
 * Lists run from the bottom of the stacking order to the top. Comparing them compares shared
 * pointers, so undo must bring back the same objects, not equal copies.
 */
#include "model/ModelFixtures.h"
#include "model/editing/FakePageView.h"
#include "support/PdfBuilder.h"

#include "model/commands/ObjectArrangement.h"
#include "model/annotations/RZPDFAnnotation.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/ObjectPlacement.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/view/editing/SnapEngine.h"
#include "model/view/editing/ToolState.h"
#include "model/view/tools/StrokeTools.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Items = ObjectEditCommands::Items;

// A page of 612 x 792 with a picture of the page content, a circle annotation carrying a note
// pop-up, a square annotation, and the rectangles the test adds.
struct Desk
{
    // Leaves four objects in the page's list: the content image at 0, the circle at 1, its pop-up
    // at 2 and the square at 3. Tests pick them by these indexes, and what addRectangle appends
    // starts at 4, so a change to /Annots or to the content stream moves the objects they rely on.
    Desk()
    {
        PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 R >> >> "
                                                "/Annots [6 0 R 7 0 R 8 0 R]",
                                                "q 100 0 0 50 100 100 cm /Im1 Do Q");
        // Two pixels of 8-bit grey need exactly two bytes. The length is passed explicitly because
        // the first byte is zero and would otherwise end the string.
        pdf.setStream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8",
                      QByteArray("\x00\xff", 2));
        pdf.set(6, "<< /Type /Annot /Subtype /Circle /Rect [300 600 320 620] /Contents (hello) /Popup 7 0 R >>");
        pdf.set(7, "<< /Type /Annot /Subtype /Popup /Rect [320 600 420 700] /Parent 6 0 R >>");
        pdf.set(8, "<< /Type /Annot /Subtype /Square /Rect [300 300 400 350] >>");
        document = ModelFixtures::opened(pdf.build());
        page = document->pageAtIndex(0);
        page->processEmbeddedImages();
        view = std::make_unique<FakePageView>(document);
        // The commands are built on the desk's own selection and tool, so a test steers the next
        // command just by changing desk.selection or desk.tool.
        commands = std::make_unique<ObjectEditCommands>(*view, selection, tool);
    }

    // Inserts straight into the page at the end of the list, which is the top, without going
    // through the commands under test. The second corner is the origin plus the size: {100, 100}
    // with the default size spans 100 to 150 across and 100 to 130 up. The nudge and alignment
    // tests count on these edges.
    std::shared_ptr<RZPDFImprint> addRectangle(QPointF origin, QSizeF size = {50, 30})
    {
        auto item = StrokeTools::rectangle(page, origin);
        item->geometry().setRectControlPointsOrigin(origin, origin + QPointF(size.width(), size.height()), 0);
        item->setBeingCreated(false);
        page->insertImprint(item, page->imprints()->size());
        return item;
    }
    // Returns a copy, so a list taken before a command stays as it was while the page's own list
    // changes. The before and after comparisons depend on that.
    Items list() const { return *page->imprints(); }
    qbpdf::UndoManager &undo() { return document->undoManager(); }

    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFPage> page;
    std::unique_ptr<FakePageView> view;
    ObjectSelection selection;
    ToolState tool;
    // Declared last so that it is destroyed first, while the view, selection and tool it was built
    // on still exist.
    std::unique_ptr<ObjectEditCommands> commands;
};

// Plain stand-ins for the stacking rules: only their identities and layers count.
Items fiveRectangles(Desk &desk)
{
    // Left edges fall at 20, 80, 140, 200 and 260; with a width of 50 that leaves gaps of 10, so
    // none overlap. The result runs from the lowest, made[0], to the topmost, made[4].
    Items made;
    for (int i = 0; i < 5; ++i)
        made.append(desk.addRectangle(QPointF(20 + 60 * i, 20)));
    return made;
}

} // namespace

TEST(ObjectArrangement, RulesMoveWithinTheListKeepingRelativeOrder)
{
    Desk desk;
    const Items o = fiveRectangles(desk);
    const Items l = o;
    const auto [a, b, c, d, e] = std::tuple(l[0], l[1], l[2], l[3], l[4]);
    struct Case
    {
        const char *what;
        Items got;
        Items expected;
    };
    // The list decides the order, not the argument: toFront is given {d, b} and still puts b below
    // d. Neighbours move as a block, so forward on {b, c} lifts both over d and a b c d e becomes
    // a d b c e. An object already at the end it is sent towards leaves the list unchanged.
    const Case cases[] = {
        {"front on 2nd and 4th", ObjectArrangement::toFront(l, {d, b}), {a, c, e, b, d}},
        {"back on 2nd and 4th", ObjectArrangement::toBack(l, {b, d}), {b, d, a, c, e}},
        {"forward on neighbours", ObjectArrangement::forward(l, {b, c}), {a, d, b, c, e}},
        {"forward on the top one", ObjectArrangement::forward(l, {e}), l},
        {"backward on the bottom one", ObjectArrangement::backward(l, {a}), l},
        {"backward on neighbours", ObjectArrangement::backward(l, {c, d}), {a, c, d, b, e}},
        {"document order", ObjectArrangement::documentOrder(l, {e, a, c}), {a, c, e}},
    };
    for (const Case &test : cases) {
        // Both lists are turned into positions in l, so a failure prints something like 0, 2, 4
        // instead of pointers. An object that is not in l would show as -1.
        QStringList got, expected;
        for (const auto &item : test.got)
            got.append(QString::number(l.indexOf(item)));
        for (const auto &item : test.expected)
            expected.append(QString::number(l.indexOf(item)));
        EXPECT_EQ(got, expected) << test.what;
    }
}

TEST(ObjectEditCommands, BringToFrontIsOneNamedStepThatUndoRestores)
{
    Desk desk;
    fiveRectangles(desk);
    const Items before = desk.list();
    const qsizetype n = before.size();
    // Counting from the end picks the first and third rectangle whatever lies below them. With 9
    // objects these are 4 and 6, which must end at 7 and 8 in the same relative order.
    desk.selection.select({before.at(n - 5), before.at(n - 3)});
    desk.commands->arrangeSelection(ObjectEditCommands::Arrangement::toFront);
    EXPECT_EQ(desk.undo().undoActionName(), u"MenuMoveToFront"_s);
    EXPECT_EQ(desk.list().at(n - 2), before.at(n - 5));
    EXPECT_EQ(desk.list().at(n - 1), before.at(n - 3));
    desk.undo().undo();
    EXPECT_EQ(desk.list(), before);
    desk.undo().redo();
    // Redo has to give the stacking the command gave, with the third rectangle on top again.
    EXPECT_EQ(desk.list().last(), before.at(n - 3));
}

// One object goes directly under another of its page, or to the top of its layer; an object of
// another page is no place to go, and an order that stays leaves no step.
TEST(ObjectEditCommands, MoveImprintGoesUnderAnotherObjectOfItsPage)
{
    Desk desk;
    const Items made = fiveRectangles(desk);
    const Items before = desk.list();
    ASSERT_TRUE(desk.commands->moveImprint(made[4], made[1]));
    // The target's index is looked up after the removal, because taking an object out can shift
    // it. Inserting at that index pushes made[1] up by one, so made[4] lands directly beneath it:
    // r0 r4 r1 r2 r3.
    Items expected = before;
    expected.removeAll(made[4]);
    expected.insert(expected.indexOf(made[1]), made[4]);
    EXPECT_EQ(desk.list(), expected);
    EXPECT_EQ(desk.undo().undoActionName(), u"FolvexContextMenuArrange"_s);
    EXPECT_FALSE(desk.commands->moveImprint(made[4], made[1])) << "already there";
    // A null target means the top of the layer, here the end of the list.
    ASSERT_TRUE(desk.commands->moveImprint(made[0], nullptr));
    EXPECT_EQ(desk.list().last(), made[0]);
    // The first undo takes back the move to the top, the second the move under made[1]. Had the
    // call that returned false recorded a step, the first undo would not reach the expected order.
    desk.undo().undo();
    EXPECT_EQ(desk.list(), expected);
    desk.undo().undo();
    EXPECT_EQ(desk.list(), before);
    desk.undo().redo();
    EXPECT_EQ(desk.list(), expected);

    const auto other = ModelFixtures::opened(ModelFixtures::pages(1))->pageAtIndex(0);
    auto elsewhere = StrokeTools::rectangle(other, QPointF(10, 10));
    other->insertImprint(elsewhere, 0);
    EXPECT_FALSE(desk.commands->moveImprint(made[2], elsewhere));
    EXPECT_EQ(desk.list(), expected);
}

// Removed objects come back at their places however often undo and redo alternate, the note
// with its pop-up right above it, the image of the page content drawn again.
TEST(ObjectEditCommands, DeleteAndUndoPutEveryObjectBackInPlace)
{
    Desk desk;
    fiveRectangles(desk);
    const Items before = desk.list();
    const auto note = before.at(1);
    // The indexes used below hold only if the pop-up follows its note and the image lies at the
    // bottom, so this is asserted before anything is deleted.
    ASSERT_EQ(before.at(2)->kind(), ImprintKind::popup);
    const auto image = before.first();
    ASSERT_EQ(image->kind(), ImprintKind::contentImage);
    // Given out of stacking order on purpose.
    desk.selection.select({before.last(), note, before.at(before.size() - 3), image});
    // Four objects are selected: the top rectangle, the circle, the third rectangle and the image.
    // The circle's pop-up goes too, so 5 of 9 leave and 4 stay.
    desk.commands->deleteSelection();
    EXPECT_EQ(desk.undo().undoActionName(), u"FolvexMenuDelete"_s);
    EXPECT_EQ(desk.list().size(), before.size() - 5) << "the note's pop-up goes with it";
    // Fifty rounds catch an error that builds up, such as an object put back one place off or
    // added twice. Each undo is checked for order and identity, each redo for the count.
    for (int i = 0; i < 50; ++i) {
        desk.undo().undo();
        ASSERT_EQ(desk.list(), before) << "after undo " << i;
        desk.undo().redo();
        ASSERT_EQ(desk.list().size(), before.size() - 5) << "after redo " << i;
    }
    desk.undo().undo();
    EXPECT_EQ(desk.list(), before);
}

TEST(ObjectEditCommands, ObjectsNoLongerOnThePageAreSkipped)
{
    Desk desk;
    const auto gone = desk.addRectangle({10, 10});
    const auto kept = desk.addRectangle({100, 10});
    // Taken off the page directly, so the commands are handed an object that its page no longer
    // lists.
    desk.page->removeImprint(gone);
    // The snapshot is taken after the removal and holds only the kept rectangle of the two. If the
    // step also recorded the other one, undo would add it and the lists would differ.
    const Items before = desk.list();
    desk.commands->deleteItems({gone, kept});
    desk.undo().undo();
    EXPECT_EQ(desk.list(), before) << "undo adds back only what the step took";
}

TEST(ObjectEditCommands, TwinsMoveOnUntilNoneIsLeft)
{
    Desk desk;
    const auto first = desk.addRectangle({100, 400});
    desk.selection.select({first});
    desk.commands->duplicateSelection();
    EXPECT_EQ(desk.undo().undoActionName(), u"FolvexMenuDuplicate"_s);
    // Duplicating selects the copy, which is how the test gets hold of it and why the next call
    // copies the copy. value(0) gives a null pointer on an empty selection, which the assertion
    // then reports.
    const auto second = desk.selection.items().value(0);
    ASSERT_TRUE(second);
    desk.commands->duplicateSelection();
    const auto third = desk.selection.items().value(0);
    // Each twin sits 8 to the right of and 8 below the one it was made from, so the third is off
    // the first by (16, -16). Landing at (8, -8) again would hide it behind the second.
    EXPECT_EQ(second->geometry().drawnBounds().topLeft() - first->geometry().drawnBounds().topLeft(), QPointF(8, -8));
    EXPECT_EQ(third->geometry().drawnBounds().topLeft() - first->geometry().drawnBounds().topLeft(), QPointF(16, -16));
}

TEST(ObjectPlacement, TwinStepOfATextObjectIsItsHeightButAtLeastEight)
{
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R]", "");
    // The rectangle runs from 100 to 100 vertically, so its height is 0. A step equal to that
    // height would leave a copy on its twin for good, hence the minimum of 8; the next one is 30
    // high and steps by 30.
    pdf.set(5, "<< /Type /Annot /Subtype /FreeText /Rect [100 100 200 100] /DA (/Helv 12 Tf) >>");
    pdf.set(6, "<< /Type /Annot /Subtype /FreeText /Rect [100 100 200 130] /DA (/Helv 12 Tf) >>");
    const auto document = ModelFixtures::opened(pdf.build());
    const auto list = *document->pageAtIndex(0)->imprints();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(ObjectPlacement::twinStep(*list.at(0)), QPointF(0, -8)) << "a text object without height escapes";
    EXPECT_EQ(ObjectPlacement::twinStep(*list.at(1)), QPointF(0, -30));
    // The copy starts exactly on its original. One step of 8 down clears it, and x plays no part
    // because a text object's step is purely vertical.
    const auto copy = list.at(0)->copy();
    ObjectPlacement::moveOffTwins(*copy, list);
    EXPECT_EQ(copy->geometry().drawnBounds().y(), list.at(0)->geometry().drawnBounds().y() - 8);
}

// The scale is the smaller of the two page-to-item ratios and never exceeds 1 here, so small items
// keep their size. For 700 x 1584 the ratios are 0.874 and 0.5, so 0.5 wins and the width becomes
// 350. The space left over is cut to a whole number before it is halved, and the half is cut
// again, as in 741 to 370.
TEST(ObjectPlacement, FittingShrinksLargeItemsAndCentresAll)
{
    struct Case
    {
        QSizeF size;
        double scale;
        QPointF offset;
    };
    const QRectF page(0, 0, 612, 792);
    const Case cases[] = {
        {{1000, 400}, 0.612, {0, 273}},   // 792 - 244.8 = 547.2, truncated 547, halved 273
        {{100, 51}, 1, {256, 370}},       // (792 - 51) = 741, halved 370
        {{612, 792}, 1, {0, 0}},
        {{700, 1584}, 0.5, {131, 0}},     // height decides: 612 - 350 = 262
    };
    for (const Case &test : cases) {
        const auto fit = ObjectPlacement::fitting(test.size, page);
        EXPECT_NEAR(fit.scale, test.scale, 1e-6) << test.size.width();
        EXPECT_EQ(fit.offset, test.offset) << test.size.width();
    }
}

TEST(ObjectPlacement, GridSnapMovesTheGroupByItsTopmostObject)
{
    // Snaps to multiples of 18: 10 goes to 18, 130 to 126, 40 to 36. The point snapped is an
    // object's upper left corner, and since y grows upwards, its top is y plus height.
    const auto snap = [](QPointF p) { return SnapEngine::gridSnap(p, 18); };
    struct Case
    {
        QList<QRectF> bounds;
        std::optional<QPointF> offset;
    };
    // The offset is that of one leading object and serves the whole group, so distances within the
    // group are kept. With no bounds, or a top at -30, there is no leader and therefore no offset.
    // In the last case a plain comparison of tops would choose 130 and give (8, -4).
    const Case cases[] = {
        {{}, std::nullopt},
        {{QRectF(10, -50, 20, 20)}, std::nullopt},                                  // top not above 0
        {{QRectF(10, 100, 20, 30)}, QPointF(8, -4)},                                // (10, 130) to (18, 126)
        {{QRectF(10, 100, 20, 30), QRectF(40, 10, 20, 20)}, QPointF(8, -4)},        // the higher one leads
        // A top of 127 beats the 126 that the later 130 snapped to: (40, 127) to (36, 126).
        {{QRectF(40, 10, 20, 117), QRectF(10, 100, 20, 30)}, QPointF(-4, -1)},
    };
    for (const Case &test : cases)
        EXPECT_EQ(ObjectPlacement::gridSnapOffset(test.bounds, snap), test.offset) << test.bounds.size();
}

TEST(ObjectEditCommands, FillColourChangesOnlyObjectsWithAFillAndUndoRestoresIt)
{
    Desk desk;
    const auto shape = desk.addRectangle({50, 500});
    // The cast relies on addRectangle making a stroke imprint. The reference stays valid because
    // shape keeps the object alive.
    auto &stroke = static_cast<RZPDFStrokeImprint &>(*shape);
    stroke.setFillColor(QBPDFColor::colorWithRed(0, 0, 1, 1));
    const auto image = desk.list().first();
    const auto oldImageColor = image->storedForm().color();
    QList<QVariant> announced;
    // Each announcement appends two entries, the key and then the value, so a size of 2 further
    // down means exactly one announcement.
    QObject::connect(desk.commands.get(), &ObjectEditCommands::styleAnnounced, desk.commands.get(),
                     [&](const Items &, const QString &key, const QVariant &value) {
                         announced.append(key);
                         announced.append(value);
                     });
    // The image comes first in the selection and has no fill, so it must neither take the colour
    // nor keep the shape from getting it.
    desk.selection.select({image, shape});
    const auto red = QBPDFColor::colorWithRed(1, 0, 0, 1);
    desk.commands->setStyleOfSelection(StyleProperties::fillColor(), std::optional(red));
    EXPECT_EQ(desk.undo().undoActionName(), u"FolvexMenuSetColor"_s);
    EXPECT_EQ(stroke.fillColor(), red);
    EXPECT_EQ(image->storedForm().color(), oldImageColor);
    EXPECT_EQ(desk.commands->shownValue(StyleProperties::fillColor()), red);
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced.at(0).toString(), u"fillColor"_s);
    desk.undo().undo();
    EXPECT_EQ(stroke.fillColor(), QBPDFColor::colorWithRed(0, 0, 1, 1));

    // An empty optional is a value of its own here: it removes the fill and is announced as an
    // invalid QVariant.
    desk.commands->setStyleOfSelection(StyleProperties::fillColor(), std::optional<QBPDFColor>());
    EXPECT_EQ(stroke.fillColor(), std::nullopt) << "no fill";
    EXPECT_FALSE(announced.last().isValid());
    // With only the image selected there is no object with a stroke width, so there is no value to
    // show.
    desk.selection.select({image});
    EXPECT_EQ(desk.commands->shownValue(StyleProperties::strokeWidth()), std::nullopt);
}

TEST(ObjectEditCommands, LockingAMixedSelectionInvertsEachFlag)
{
    Desk desk;
    const auto open = desk.addRectangle({10, 10});
    const auto shut = desk.addRectangle({100, 10});
    // Set on the object itself, so that the selection holds one unlocked and one locked object
    // before the command runs.
    shut->storedForm().setLocked(true);
    desk.selection.select({open, shut});
    desk.commands->lockSelection();
    EXPECT_EQ(desk.undo().undoActionName(), u"MenuLock"_s);
    // Each flag is flipped on its own rather than all being set to one value, and undo must
    // therefore restore two different states. The command also clears the selection.
    EXPECT_TRUE(open->storedForm().locked());
    EXPECT_FALSE(shut->storedForm().locked());
    EXPECT_FALSE(desk.selection.hasSelection());
    desk.undo().undo();
    EXPECT_FALSE(open->storedForm().locked());
    EXPECT_TRUE(shut->storedForm().locked());
}

TEST(ObjectEditCommands, MergingLeavesAnnotationsAloneAndUndoTakesObjectsOut)
{
    Desk desk;
    const auto rectangle = desk.addRectangle({10, 10});
    const Items list = desk.list();
    const auto note = list.at(1);
    ASSERT_TRUE(note->storedForm().isAnnotation());
    desk.selection.select({note, rectangle});
    desk.commands->mergeSelection(u"Merge"_s);
    // Merging moves the rectangle from layer 0 to layer -1, while the annotation keeps layer 0
    // although it was selected too.
    EXPECT_EQ(rectangle->layer(), -1);
    EXPECT_EQ(note->layer(), 0);
    EXPECT_FALSE(desk.selection.hasSelection());
    desk.undo().undo();
    EXPECT_EQ(rectangle->layer(), 0);
    // Merging emptied the selection. Undo restores it along with the layer, in the order in which
    // the objects were selected.
    EXPECT_EQ(desk.selection.items(), (Items{note, rectangle}));
}

TEST(ObjectEditCommands, PlacingAnUnreadableItemChangesNothing)
{
    Desk desk;
    QTemporaryDir folder;
    const QString junk = ModelFixtures::writeFile(folder, u"junk.pdf"_s, "not a PDF");
    const QString locked = ModelFixtures::writeFile(
        folder, u"locked.pdf"_s, ModelFixtures::encrypted(ModelFixtures::pages(1), u"u"_s, u"o"_s, 0xFFFFFFFC));
    const Items before = desk.list();
    // Three ways to fail: no such file, a file that is no PDF, and an encrypted one. Both placing
    // commands return an optional that holds a value on failure, so has_value() is expected to be
    // true here and false when placing succeeds.
    for (const QString &path : {folder.filePath(u"missing.pdf"_s), junk, locked}) {
        EXPECT_TRUE(desk.commands->placeLibraryItem(path).has_value()) << path.toStdString();
        EXPECT_TRUE(desk.commands->placeStamp(path, QString()).has_value()) << path.toStdString();
    }
    EXPECT_EQ(desk.list(), before);
    // The desk's own setup leaves no undo step either, so a step found here could only come from a
    // failed placing.
    EXPECT_FALSE(desk.undo().canUndo());
}

TEST(ObjectEditCommands, PlacedShapeIsFittedCentredAndUndone)
{
    Desk desk;
    const Items before = desk.list();
    EXPECT_FALSE(desk.commands->placeShape(ObjectEditCommands::Shape::rectangle).has_value());
    EXPECT_EQ(desk.undo().undoActionName(), u"FolvexMenuPaste"_s);
    const Items after = desk.list();
    ASSERT_EQ(after.size(), before.size() + 1);
    // The shape goes into the page content, so below the page's annotations.
    const auto added = std::find_if(after.cbegin(), after.cend(), [&](const auto &item) { return !before.contains(item); });
    ASSERT_NE(added, after.cend());
    // The range ends just before the added object, so it covers what lies beneath it; no
    // annotation may be there.
    EXPECT_FALSE(std::any_of(after.cbegin(), added, [](const auto &item) { return item->storedForm().isAnnotation(); }));
    const QRectF placed = (*added)->geometry().drawnBounds();
    // The page's centre is 612 / 2 = 306 by 792 / 2 = 396. The tolerance of 1 allows for rounding
    // in the placement.
    EXPECT_NEAR(placed.center().x(), 306, 1);
    EXPECT_NEAR(placed.center().y(), 396, 1);
    desk.undo().undo();
    EXPECT_EQ(desk.list(), before);
}

// A removal over two pages is one step; undo puts every object back in its place on its page.
TEST(ObjectEditCommands, DeletingOnTwoPagesIsOneStep)
{
    // Built by hand because a Desk has a single page. The commands are declared after the view,
    // selection and tool, so they are destroyed before them.
    const auto document = ModelFixtures::opened(ModelFixtures::pages(2));
    FakePageView view(document);
    ObjectSelection selection;
    ToolState tool;
    ObjectEditCommands commands(view, selection, tool);
    QList<Items> before;
    Items doomed;
    for (qsizetype p = 0; p < 2; ++p) {
        const auto page = document->pageAtIndex(p);
        page->imprints();
        for (int i = 0; i < 3; ++i) {
            auto item = StrokeTools::rectangle(page, QPointF(20 + 60 * i, 20));
            item->geometry().setRectControlPointsOrigin(QPointF(20 + 60 * i, 20), QPointF(60 + 60 * i, 60), 0);
            item->setBeingCreated(false);
            page->insertImprint(item, page->imprints()->size());
        }
        before.append(*page->imprints());
        // Takes the third and the first of the rectangles just added, top one first, and leaves
        // the middle one. Each page thus loses 2 objects with a gap between them, and undo has to
        // find two separate places on each.
        doomed += {before.last().at(before.last().size() - 1), before.last().at(before.last().size() - 3)};
    }
    commands.deleteItems(doomed);
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), before.at(0).size() - 2);
    EXPECT_EQ(document->pageAtIndex(1)->imprints()->size(), before.at(1).size() - 2);
    // A single undo has to restore both pages; one step per page would leave one of them short.
    document->undoManager().undo();
    EXPECT_EQ(*document->pageAtIndex(0)->imprints(), before.at(0));
    EXPECT_EQ(*document->pageAtIndex(1)->imprints(), before.at(1));
    EXPECT_FALSE(selection.hasSelection()) << "undo selects nothing it put back";
    document->undoManager().redo();
    EXPECT_EQ(document->pageAtIndex(1)->imprints()->size(), before.at(1).size() - 2);
}

// Restacked, an image of the page content becomes a picture object on top; undo brings the
// image back into the content, under everything, in one step.
TEST(ObjectEditCommands, AContentImageIsRestackedAsAPicture)
{
    Desk desk;
    const Items before = desk.list();
    ASSERT_EQ(before.first()->kind(), ImprintKind::contentImage);
    desk.selection.select({before.first()});
    desk.commands->arrangeSelection(ObjectEditCommands::Arrangement::toFront);
    // The picture takes the image's place in the count, so the size is unchanged, but it is a
    // different object. The selection must follow to it, as the image selected before is no longer
    // in the list.
    EXPECT_EQ(desk.list().last()->kind(), ImprintKind::picture);
    EXPECT_EQ(desk.list().size(), before.size());
    EXPECT_EQ(desk.selection.items(), (Items{desk.list().last()}));
    desk.undo().undo();
    // Compares identities, so the original content image itself has to return to the bottom, not a
    // new one with the same pixels.
    EXPECT_EQ(desk.list(), before);
    EXPECT_FALSE(desk.undo().canUndo()) << "one step";
}

// The document's history outlives a closed view: its steps then do nothing.
TEST(ObjectEditCommands, AStepOfCommandsThatAreGoneDoesNothing)
{
    Desk desk;
    const auto item = desk.addRectangle({10, 10});
    desk.selection.select({item});
    desk.commands->lockSelection();
    // Destroys the commands while the document and its undo manager live on with the lock step
    // still recorded.
    desk.commands.reset();
    desk.undo().undo();
    // Still locked means the undo ran without effect and without reaching into the destroyed
    // commands.
    EXPECT_TRUE(item->storedForm().locked());
}

TEST(ObjectEditCommands, AligningIsOneStepThatUndoAndRedoAlternate)
{
    Desk desk;
    const auto a = desk.addRectangle({10, 500});
    const auto b = desk.addRectangle({40, 400});
    desk.selection.select({a, b});
    desk.commands->alignSelection(Arrangers::Alignment::left);
    // The leftmost edge of the selection sets the line: a is already at 10 and stays, b moves from
    // 40 to 10.
    EXPECT_EQ(b->geometry().drawnBounds().left(), 10);
    EXPECT_EQ(desk.undo().undoActionName(), u"MenuAlign"_s);
    EXPECT_TRUE(desk.document->isDocumentEdited());
    desk.undo().undo();
    EXPECT_EQ(b->geometry().drawnBounds().left(), 40);
    EXPECT_EQ(a->geometry().drawnBounds().left(), 10);
    desk.undo().redo();
    EXPECT_EQ(b->geometry().drawnBounds().left(), 10);

    // Two objects are not distributed, and nothing is recorded without a selection.
    desk.undo().removeAllActions();
    desk.commands->distributeSelection(Arrangers::Axis::horizontal);
    desk.selection.selectNone();
    desk.commands->alignSelection(Arrangers::Alignment::top);
    EXPECT_FALSE(desk.undo().canUndo());
}

TEST(ObjectEditCommands, NudgesMoveByTheIncrementOrTheGridEachItsOwnStep)
{
    Desk desk;
    const auto a = desk.addRectangle({100, 100});
    desk.tool.setPaletteState(ToolState::edit);
    desk.selection.select({a});
    const auto nudgeRight = [&](float times) { return desk.commands->nudgeSelection(times, 0, u"KeyNudgeRight"_s); };
    struct Case
    {
        bool grid;
        double gridlineEvery;
        float increment;
        float times;
        double moved;
    };
    // With the grid on, a nudge moves by the grid spacing times the count, 18 * 10 = 180; with it
    // off, by the keyboard increment times the count. Zero settings fall back: an increment of 0
    // counts as 1 and a spacing of 0 as 18.
    const Case cases[] = {
        {false, 18, 1, 1, 1},   {false, 18, 1, 10, 10}, {true, 18, 1, 1, 18}, {true, 18, 1, 10, 180},
        {false, 18, 0, 1, 1},   {true, 0, 1, 1, 18},    {false, 0, 2.5, 1, 2.5},
    };
    for (const Case &c : cases) {
        desk.view->m_settings.snapToGrid = c.grid;
        desk.view->m_settings.gridlineEvery = c.gridlineEvery;
        desk.view->m_settings.keyboardIncrement = c.increment;
        // The rectangle is not put back between cases, so each distance is measured from where the
        // previous case left it.
        const double before = a->geometry().drawnBounds().left();
        EXPECT_EQ(nudgeRight(c.times), ObjectEditCommands::Nudge::moved);
        EXPECT_DOUBLE_EQ(a->geometry().drawnBounds().left() - before, c.moved) << c.grid << ' ' << c.increment;
    }
    // Back to the default settings, under which one nudge moves by 1.
    desk.view->m_settings = {};
    desk.undo().removeAllActions();
    for (int i = 0; i < 5; ++i)
        nudgeRight(1);
    EXPECT_EQ(desk.undo().undoActionName(), u"KeyNudgeRight"_s);
    const double moved = a->geometry().drawnBounds().left();
    // Equal nudges in a row are not joined into one step: five undos bring the object back by 5
    // and leave the history empty.
    for (int i = 0; i < 5; ++i)
        desk.undo().undo();
    EXPECT_DOUBLE_EQ(a->geometry().drawnBounds().left(), moved - 5);
    EXPECT_FALSE(desk.undo().canUndo());

    // The text tool's arrows scroll; nothing selected, nothing moves.
    desk.tool.setPaletteState(ToolState::selectText);
    EXPECT_EQ(nudgeRight(1), ObjectEditCommands::Nudge::nothingToMove);
    desk.tool.setPaletteState(ToolState::edit);
    desk.selection.selectNone();
    EXPECT_EQ(nudgeRight(1), ObjectEditCommands::Nudge::nothingToMove);
    EXPECT_FALSE(desk.undo().canUndo());
}

TEST(ObjectEditCommands, ANudgeInADocumentThatMayNotChangeIsRefused)
{
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R]", "");
    pdf.set(5, "<< /Type /Annot /Subtype /Square /Rect [300 300 400 350] >>");
    // Opened without the owner password; changing the document is not allowed.
    const auto document = ModelFixtures::opened(ModelFixtures::encrypted(pdf.build(), QString(), u"o"_s, 0xFFFFFFF4));
    ASSERT_TRUE(document);
    ASSERT_FALSE(document->permissions().canModify());
    FakePageView view{document};
    ObjectSelection selection;
    ToolState tool;
    tool.setPaletteState(ToolState::edit);
    ObjectEditCommands commands{view, selection, tool};
    // The page has no content, so the square is the first entry in its list.
    const auto square = document->pageAtIndex(0)->imprints()->first();
    selection.select({square});
    const QRectF before = square->geometry().drawnBounds();
    // A refusal is reported apart from nothingToMove: there is a selected object and a suitable
    // tool, but the permissions forbid the change. Neither the position nor the history may be
    // touched.
    EXPECT_EQ(commands.nudgeSelection(1, 0, u"KeyNudgeRight"_s), ObjectEditCommands::Nudge::refused);
    EXPECT_EQ(square->geometry().drawnBounds(), before);
    EXPECT_FALSE(document->undoManager().canUndo());
}

// A run of nudges keeps the other objects' edges, but a move of another object is seen: the
// next nudge's guide is at its new edge.
TEST(ObjectEditCommands, NudgeGuidesFollowOtherObjectsThatMove)
{
    Desk desk;
    const auto a = desk.addRectangle({100, 100});
    const auto b = desk.addRectangle({200, 200});
    desk.tool.setPaletteState(ToolState::edit);
    SnapEngine snap;
    const auto nudgeRight = [&] {
        // Selects a again on every call because the test selects b in between. The guides are
        // asked for after the nudge, so they are worked out from a's new bounds.
        desk.selection.select({a});
        EXPECT_EQ(desk.commands->nudgeSelection(1, 0, u"KeyNudgeRight"_s), ObjectEditCommands::Nudge::moved);
        snap.flashGuides({a}, desk.selection.selectionBoundsRectanglePrecise(), *desk.view, 0);
        return snap.shownGuides().vertical;
    };
    // a's right edge goes from 150 to 151; b's left edge is 200: nothing meets.
    EXPECT_FALSE(nudgeRight());
    // b moves so its left edge is where a's right edge will be after the next nudge (152).
    desk.selection.select({b});
    // 48 steps of 1 to the left take b's left edge from 200 to 152. If the edges kept from the
    // first nudge were reused, b would still count as being at 200 and no guide would show.
    desk.commands->nudgeSelection(-48, 0, u"KeyNudgeLeft"_s);
    const auto met = nudgeRight();
    ASSERT_TRUE(met);
    EXPECT_NEAR(*met, 152, 1e-6);
}

// The circle's note goes as one named step: its pop-up leaves the page and the circle its text;
// undo brings both back. A selection whose first object has no pop-up changes nothing.
TEST(ObjectEditCommands, DeletingANoteRemovesItsPopupAndTextAsOneStep)
{
    Desk desk;
    const Items before = desk.list();
    const auto circle = std::dynamic_pointer_cast<RZPDFAnnotation>(before.at(1));
    ASSERT_TRUE(circle && circle->popup());
    // Reads the annotation afresh on each call, so the same lambda shows the text before the
    // deletion and after the undo.
    const auto text = [&] { return circle->pdfAnnotation()->contents(); };

    // The square has no pop-up, so the call must return false and leave no step.
    desk.selection.select({before.at(3)});
    EXPECT_FALSE(desk.commands->deleteNoteOfSelection(u"Delete Note"_s));
    EXPECT_FALSE(desk.undo().canUndo());

    // The circle comes first and decides; the square selected with it must stay on the page.
    desk.selection.select({circle, before.at(3)});
    ASSERT_TRUE(desk.commands->deleteNoteOfSelection(u"Delete Note"_s));
    EXPECT_EQ(desk.list(), Items({before.at(0), circle, before.at(3)}));
    EXPECT_FALSE(circle->popup());
    EXPECT_TRUE(text().isEmpty());
    EXPECT_EQ(desk.undo().undoActionName(), u"Delete Note"_s);
    desk.undo().undo();
    EXPECT_EQ(desk.list(), before);
    // The circle must point to the same pop-up object that is back in the list, not to a new one.
    EXPECT_EQ(circle->popup(), before.at(2));
    EXPECT_EQ(text(), u"hello"_s);
    EXPECT_FALSE(desk.undo().canUndo()) << "one step";
}
