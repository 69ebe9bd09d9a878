/*
 * Checks which commands are enabled, checked, titled and visible for a described state of the
 * view, then the labels and geometry of measurements. Command tests mostly start from editing(),
 * change a few snapshot fields and ask by action name through stateOf() or enabled(), which look
 * the command up and validate it. The toolbar test instead fills one view state and derives both
 * the buttons and the snapshot from it. Tests share no state, since each builds its own snapshot
 * or measurement, so their order does not matter.
 */
#include "model/view/CommandValidation.h"
#include "model/view/ContextMenuRows.h"
#include "model/view/ToolbarValidation.h"
#include "model/view/editing/RZPDFMeasurement.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An unknown action name fails the test but does not stop it: EXPECT_TRUE records the failure, and
// a default State is returned so that the empty result is not dereferenced.
CommandValidation::State stateOf(const char *action, const CommandSnapshot &snapshot)
{
    const auto command = CommandValidation::commandNamed(QString::fromLatin1(action));
    EXPECT_TRUE(command) << action;
    return command ? CommandValidation::validate(*command, snapshot) : CommandValidation::State{};
}

bool enabled(const char *action, const CommandSnapshot &snapshot)
{
    return stateOf(action, snapshot).enabled;
}

// A page being edited in a changeable document of a few pages, a picture selected with the
// edit tool, a rectangle band drawn.
CommandSnapshot editing()
{
    // Fields not set here keep their defaults, and tests depend on that: the artifact flags stay
    // unset, and three pages fall under the 15-page limit, so removing a watermark starts out
    // refused.
    CommandSnapshot s;
    s.page = true;
    s.pageCount = 3;
    s.modifiable = s.canAssemble = true;
    s.objects = s.hasSelection = s.selectionBeyondForms = true;
    s.singleImage = s.singleImageOrContainsImages = true;
    s.text = s.plainText = s.rect = true;
    s.pasteboardOffers = true;
    s.combinedSelectedPages = 1;
    return s;
}

} // namespace

// The second view of a split window never changes page content, yet may remove watermarks,
// headers and footers; the main view in the same state may do all of it.
TEST(CommandValidationTest, TheSecondViewOfASplitEditsNoContent)
{
    const char *edits[] = {"cut:", "delete:", "paste:", "cropPageToSelection:", "cropDocumentToSelection:",
                           "correctText:", "redactBlock:", "redactErase:", "cropImage:", "adjustImage:",
                           "makeTransparent:", "expandImage:", "resampleImage:", "deskewAndAdjustImage:",
                           "mergeImprintIntoPage:"};
    const char *removals[] = {"removeWatermark:", "removePageHeader:", "removePageFooter:"};
    CommandSnapshot main = editing();
    // The child snapshot is a copy that differs in one flag, so any difference between the two
    // views' results comes from that flag and not from the selection or the document.
    CommandSnapshot child = main;
    child.child = true;
    for (const char *action : edits) {
        EXPECT_TRUE(enabled(action, main)) << action;
        EXPECT_FALSE(enabled(action, child)) << action;
    }
    // Here the results are reversed: the main view refuses because no artifact was found on the
    // page, while the second view offers the removal with the same artifact flags unset.
    for (const char *action : removals) {
        EXPECT_FALSE(enabled(action, main)) << action << ": no such artifact on the page";
        EXPECT_TRUE(enabled(action, child)) << action;
    }
    EXPECT_TRUE(enabled("copy:", child));
    EXPECT_TRUE(enabled("newFromSelection:", child));
}

TEST(CommandValidationTest, ADocumentThatForbidsChangesOffersNoEdits)
{
    CommandSnapshot locked = editing();
    // canAssemble stays true, so the refusals below show that permission to assemble pages does
    // not make up for a document that cannot be modified.
    locked.modifiable = false;
    for (const char *action : {"cut:", "delete:", "moveToFront:", "lockSelection:", "redactBlock:", "cropImage:"})
        EXPECT_FALSE(enabled(action, locked)) << action;
    EXPECT_TRUE(enabled("copy:", locked));
}

TEST(CommandValidationTest, ASignedDocumentIsSavedOnlyUnderANewName)
{
    CommandSnapshot s = editing();
    // Saving is checked before the signature flag is set, so the refusal after it can be put down
    // to the signatures alone.
    EXPECT_TRUE(enabled("saveDocument:", s));
    s.validSignatures = true;
    EXPECT_FALSE(enabled("saveDocument:", s));
    EXPECT_TRUE(enabled("saveDocumentAs:", s));
    EXPECT_FALSE(enabled("share:", s)) << "the menu item never shares";
}

// Only documents of up to 15 pages are searched for artifacts; longer ones always offer removal.
TEST(CommandValidationTest, ArtifactsAreLookedForInShortDocumentsOnly)
{
    CommandSnapshot s = editing();
    // 15 is the last page count for which the artifact flags decide. With them unset both removals
    // are refused, and setting them turns both on, one flag for the selected pages and one for the
    // whole document.
    s.pageCount = 15;
    EXPECT_FALSE(enabled("removeWatermark:", s));
    EXPECT_FALSE(enabled("removeDocumentHeader:", s));
    s.watermarkInSelectedPages = s.headerInDocument = true;
    EXPECT_TRUE(enabled("removeWatermark:", s));
    EXPECT_TRUE(enabled("removeDocumentHeader:", s));
    // A fresh snapshot is needed because s now has artifact flags set. Here they are unset, so the
    // commands are enabled by the count of 16 alone.
    CommandSnapshot longer = editing();
    longer.pageCount = 16;
    for (const char *action : {"removeWatermark:", "removePageHeader:", "removePageFooter:", "removeDocumentHeader:",
                               "removeDocumentFooter:"})
        EXPECT_TRUE(enabled(action, longer)) << action;
}

TEST(CommandValidationTest, ChecksAndTitlesFollowTheView)
{
    CommandSnapshot s = editing();
    s.snapToGuides = true;
    EXPECT_TRUE(stateOf("toggleSnapToGuides:", s).checked);
    EXPECT_TRUE(enabled("toggleSnapToGuides:", s));
    // snapToGuides is still true at this point. The guides item loses its check mark through the
    // grid flag, not because its own setting was cleared.
    s.snapToGrid = true;
    const auto guides = stateOf("toggleSnapToGuides:", s);
    EXPECT_FALSE(guides.enabled) << "grid snapping overrides the guides";
    EXPECT_FALSE(guides.checked);
    EXPECT_TRUE(stateOf("toggleSnapToGrid:", s).checked);

    s.layout = 1;
    // The flag reads the other way round from the menu item: facingPageOne false is what checks
    // the item that starts with a cover.
    s.facingPageOne = false;
    EXPECT_TRUE(stateOf("setFacingPagesView:", s).checked);
    EXPECT_FALSE(stateOf("setPageView:", s).checked);
    EXPECT_TRUE(stateOf("setFacingPagesStartWithCover:", s).checked);

    s.combinedSelectedPages = 1;
    EXPECT_EQ(stateOf("rotateAndDeskewSelectedPages:", s).title, u"Deskew Page"_s);
    s.combinedSelectedPages = 2;
    EXPECT_EQ(stateOf("rotateAndDeskewSelectedPages:", s).title, u"Deskew Pages"_s);

    s.paletteState = 6;
    EXPECT_TRUE(stateOf("toolMeasurement:", s).checked);
    EXPECT_FALSE(stateOf("toolEdit:", s).checked);
}

// The text tool's objects test is false, so copying depends on the text and the band only.
TEST(CommandValidationTest, WithTheTextToolCopyFollowsTheTextOnly)
{
    // Starts from an empty snapshot rather than editing(), whose selected picture and rectangle
    // band would hide whether the text alone enables copying.
    CommandSnapshot s;
    s.page = true;
    s.pageCount = 1;
    s.textToolActive = true;
    EXPECT_FALSE(enabled("copy:", s));
    s.text = true;
    EXPECT_TRUE(enabled("copy:", s));
    s.typing = true;
    s.text = false;
    EXPECT_TRUE(enabled("cut:", s)) << "a text field typed in takes the edit commands";
}

// The toolbar's buttons and the menu items of the same commands read one rule.
TEST(CommandValidationTest, TheToolbarAndTheMenuAgree)
{
    for (const bool continuous : {false, true})
        for (const bool before : {false, true})
            for (const bool after : {false, true}) {
                ToolbarValidation::ViewState view;
                view.present = true;
                view.continuous = continuous;
                // The scroll range describes the same place as the page flags, whether or not the
                // view is continuous. With something before but nothing after, the value is 10 and
                // the maximum 10, the end of the range; with neither, both are 0.
                view.scrollValue = before ? 10 : 0;
                view.scrollMaximum = after ? 20 : view.scrollValue;
                view.pageBefore = before;
                view.pageAfter = after;
                // The two zoom flags follow opposite loop variables, so in the cases where before
                // and after differ, reading the wrong one on one side only would break the
                // zoomOut: comparison.
                view.canGoBack = view.zoomInOK = before;
                view.canGoForward = view.zoomOutOK = after;
                CommandSnapshot snapshot;
                ToolbarValidation::takeViewState(snapshot, view);
                // Both sides come from the same view and are compared with each other, not with
                // fixed answers. A changed rule therefore passes as long as the toolbar and the
                // menu change together.
                const auto buttons = ToolbarValidation::enabled(view);
                EXPECT_EQ(buttons[ToolbarValidation::pageUp], enabled("pageUp:", snapshot));
                EXPECT_EQ(buttons[ToolbarValidation::pageDown], enabled("pageDown:", snapshot));
                EXPECT_EQ(buttons[ToolbarValidation::back], enabled("navigateBack:", snapshot));
                EXPECT_EQ(buttons[ToolbarValidation::zoomOut], enabled("zoomOut:", snapshot));
            }
}

TEST(CommandValidationTest, ContextSubmenusHideWithoutTheirSelection)
{
    CommandSnapshot s;
    EXPECT_FALSE(CommandValidation::submenuVisible(u"highlight"_s, s));
    EXPECT_FALSE(CommandValidation::submenuVisible(u"image"_s, s));
    EXPECT_TRUE(CommandValidation::submenuVisible(u"arrange"_s, s));
    s = editing();
    EXPECT_TRUE(CommandValidation::submenuVisible(u"highlight"_s, s));
    EXPECT_TRUE(CommandValidation::submenuVisible(u"image"_s, s));
    // Only singleImage is cleared; singleImageOrContainsImages stays true. This stands for a
    // selection with pictures in it that is not one single picture, which hides cropping but keeps
    // resampling.
    s.singleImage = false;
    EXPECT_FALSE(stateOf("cropImage:", s).visible);
    EXPECT_TRUE(stateOf("resampleImage:", s).visible) << "the selection holds pictures";
    EXPECT_FALSE(CommandValidation::commandNamed(u"noSuchCommand:"_s));
}

TEST(CommandValidationTest, TheContextMenusRowsAreInOrder)
{
    QStringList main;
    for (const ContextMenuRow &row : ContextMenuRows::rows(false))
        main.append(row.line());
    // The count covers every row, including separators and the marks that open and close a
    // submenu, so adding any of these changes it and shifts the positions used below.
    EXPECT_EQ(main.size(), 38) << "the 40 rows without Services and its separator";
    EXPECT_EQ(main.first(), u"cut: FolvexContextMenuCut"_s);
    // Nine rows from index 14 make up the whole Arrange submenu: a ">" row opens it, six commands
    // with a "-" separator among them follow, and "<" closes it.
    EXPECT_EQ(main.mid(14, 9).join(u'|'),
              u">FolvexContextMenuArrange|moveForward: FolvexContextMenuMoveForward|moveToFront: "
              "FolvexContextMenuMoveToFront|moveBackward: FolvexContextMenuMoveBackward|moveToBack: "
              "FolvexContextMenuMoveToBack|-|lockSelection: FolvexContextMenuLock|unlockAll: "
              "FolvexContextMenuUnlockAll|<"_s);
    EXPECT_EQ(main.last(), u"goToPage: FolvexContextMenuGoToPage"_s);
    QStringList child;
    for (const ContextMenuRow &row : ContextMenuRows::rows(true))
        child.append(row.line());
    EXPECT_EQ(child, (QStringList{u"copy: FolvexContextMenuCopy"_s, u"-"_s,
                                  u"newFromSelection: FolvexContextMenuNewFromSelection"_s, u"-"_s,
                                  u"goToPage: FolvexContextMenuGoToPage"_s}));
    // Submenu marks and separators are skipped because only item rows name a command. The check
    // catches a menu row whose action the validation does not know.
    for (const ContextMenuRow &row : ContextMenuRows::rows(false))
        if (row.kind == ContextMenuRow::Kind::item)
            EXPECT_TRUE(CommandValidation::commandNamed(QString::fromLatin1(row.action))) << row.action;
}

TEST(MeasurementTest, TheLabelIsInTheUsersUnits)
{
    RZPDFMeasurement level(0, {100, 100});
    EXPECT_FALSE(level.hasEndPoint());
    // The segment is 72 points long, and a point is 1/72 inch, which gives 1.00 in and 25.4 mm.
    // Inches are shown with two decimals, the other units with one.
    level.setEndPoint({172, 100});
    EXPECT_EQ(level.labelString(RZPDFMeasurement::inches), u"1.00 in"_s);
    EXPECT_EQ(level.labelString(RZPDFMeasurement::millimetres), u"25.4 mm"_s);
    EXPECT_EQ(level.labelString(RZPDFMeasurement::points), u"72.0 pts"_s);
    EXPECT_EQ(level.labelString(7), QString()) << "no such units";
    RZPDFMeasurement none(0, {10, 10});
    none.setEndPoint({10, 10});
    // A segment of no length has no direction; its angle is given as 360, not 0, and its label is
    // still formatted.
    EXPECT_EQ(none.angleDegrees(), 360);
    EXPECT_EQ(none.labelString(RZPDFMeasurement::points), u"0.0 pts"_s);
}

// The dimension line runs 12 screen points above a level segment; arrowheads and label are
// sized in screen points and the label goes to the side of the end point that has room.
TEST(MeasurementTest, TheDrawingIsSizedInScreenPoints)
{
    RZPDFMeasurement level(0, {100, 100});
    level.setEndPoint({172, 100});
    const QRectF page(0, 0, 612, 792);
    // Sizes in page units are screen points divided by the scale of 2: the offset of 12 becomes 6,
    // so the line lies at 100 + 6 = 106. The label starts at 172 + 8 = 180.
    const auto atTwo = level.drawing(2, {30, 8}, page);
    EXPECT_NEAR(atTwo.dimension.y1(), 106, 1e-9);
    EXPECT_NEAR(atTwo.dimension.y2(), 106, 1e-9);
    EXPECT_NEAR(atTwo.startWitness.length(), 8, 1e-9);
    EXPECT_NEAR(atTwo.fontSize, 6, 1e-9);
    EXPECT_NEAR(atTwo.lineWidth, 0.5, 1e-9);
    EXPECT_NEAR(atTwo.labelAt.x(), 180, 1e-9) << "right of the end point in the left half";
    // Arrowheads point outwards: the start's tip is left of its arms.
    EXPECT_LT(atTwo.startArrow.at(1).x(), atTwo.startArrow.at(0).x());
    // In an arrow's points, index 1 is the tip and index 0 the end of an arm, so the tip at the
    // end lies further right.
    EXPECT_GT(atTwo.endArrow.at(1).x(), atTwo.endArrow.at(0).x());

    RZPDFMeasurement right(0, {400, 100});
    right.setEndPoint({500, 785});
    const auto inRightHalf = right.drawing(4, {40, 10}, page);
    // The end point at 500 is past the middle of the page, 306, so the label goes left by its own
    // width of 40 and a gap. The gap is 4 at scale 4 and 8 at scale 2, 16 screen points in both.
    EXPECT_NEAR(inRightHalf.labelAt.x(), 500 - 40 - 4, 1e-9);
    // 775 is 785 less the label's height of 10. Placed above the point, the label would reach 795,
    // past the page's top at 792.
    EXPECT_NEAR(inRightHalf.labelAt.y(), 775, 1e-9) << "below the end point near the top";
}

TEST(CommandValidationTest, ToolsAreNamedByTheirPaletteNumbers)
{
    EXPECT_EQ(CommandValidation::toolActionName(6), u"toolMeasurement:"_s);
    EXPECT_EQ(CommandValidation::toolActionName(1), u"toolEdit:"_s);
    EXPECT_EQ(CommandValidation::toolActionName(100), u"toolShapeItem:"_s);
    EXPECT_EQ(CommandValidation::toolActionName(102), u"toolShapeItem:"_s);
    EXPECT_EQ(CommandValidation::toolActionName(16), u"toolFormItem:"_s);
}

// Shapes share one command and form fields another: the item whose tag is the current tool is
// checked, the family's other items not; every item is off without a page.
TEST(CommandValidationTest, ShapeAndFormFieldItemsAreCheckedByTheirTag)
{
    CommandSnapshot s = editing();
    s.paletteState = 101;
    // Captures the snapshot by reference, so the changes to s further down reach later calls. The
    // command is dereferenced unchecked, so the name passed must be a known one.
    const auto state = [&s](const char *action, int tag) {
        return CommandValidation::validate(*CommandValidation::commandNamed(QString::fromLatin1(action)), s, tag);
    };
    // The third case has a tag equal to the current tool, 101, but asks for the form field
    // command: a matching number is not enough, the tool must belong to that command's family.
    const struct
    {
        const char *action;
        int tag;
        bool checked;
    } cases[] = {{"toolShapeItem:", 101, true}, {"toolShapeItem:", 100, false}, {"toolFormItem:", 101, false},
                 {"toolFormItem:", 11, false}};
    for (const auto &each : cases) {
        EXPECT_TRUE(state(each.action, each.tag).enabled) << each.action << each.tag;
        EXPECT_EQ(state(each.action, each.tag).checked, each.checked) << each.action << each.tag;
    }
    s.paletteState = 11;
    EXPECT_TRUE(state("toolFormItem:", 11).checked);
    // The tag still equals the current tool, so losing the page removes the check mark as well as
    // disabling the item.
    s.page = false;
    EXPECT_FALSE(state("toolFormItem:", 11).enabled);
    EXPECT_FALSE(state("toolFormItem:", 11).checked);
}
