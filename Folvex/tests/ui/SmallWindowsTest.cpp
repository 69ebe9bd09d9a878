/*
 * Drives four small dialogs and pickers through their controls and reads back what they show and
 * return: the page range sheet, the progress sheet, the opacity picker and the problem report
 * sheet. Tables of cases cover the rules for ranges, counter texts and opacity steps. The progress
 * tests change a Progress object and watch the sheet follow it, once from a worker thread. The
 * opacity tests use a fake colour control that supplies the colours and counts completions.
 */
#include "FakeColorControl.h"
#include "platform/Progress.h"
#include "model/style/ColorPalette.h"
#include "ui/controls/RZOpacityPickerViewController.h"
#include "ui/dialogs/QBProblemReportViewController.h"
#include "ui/dialogs/RZPageRangeViewController.h"
#include "ui/dialogs/RZProgressWindowController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The second constructor argument is the sidebar's page selection, empty here. The range fields
// are filled with the whole document, though From stays disabled until a range is asked for.
TEST(RZPageRangeViewControllerTest, ANewSheetChoosesAllPages)
{
    RZPageRangeViewController sheet(10, {});
    EXPECT_EQ(sheet.fromPageField()->value(), 1);
    EXPECT_EQ(sheet.toPageField()->value(), 10);
    EXPECT_FALSE(sheet.fromPageField()->isEnabled());
    EXPECT_TRUE(sheet.allButton()->isChecked());
    EXPECT_EQ(sheet.applyToPopUpButton()->currentIndex(), 0);
    EXPECT_EQ(sheet.pagesAffectedTextField()->text(), u"10"_s);
    EXPECT_TRUE(sheet.applyButton()->isEnabled());
}

TEST(RZPageRangeViewControllerTest, ParityAndFromToChoices)
{
    // The fields count pages from 1, while the expected list holds indexes from 0. Parity 1 keeps
    // even page numbers and 2 keeps odd ones: of 5 pages, 1 gives pages 2 and 4, which is {1, 3}.
    // Out-of-range input is corrected: 0 becomes 1, and 40 in a document of 10 pages becomes 10.
    struct Case { int pageCount; int first, last; bool fromTo; int parity; QList<int> pages; int shownFirst, shownLast; };
    const Case cases[] = {
        {5, 1, 5, false, 1, {1, 3}, 1, 5},
        {5, 1, 5, false, 2, {0, 2, 4}, 1, 5},
        {10, 3, 3, true, 0, {2}, 3, 3},
        {10, 4, 2, true, 0, {3}, 4, 4},
        {10, 0, 2, true, 0, {0, 1}, 1, 2},
        {10, 8, 40, true, 1, {7, 9}, 8, 10},
    };
    for (const Case &c : cases) {
        RZPageRangeViewController sheet(c.pageCount, {});
        sheet.fromButton()->setChecked(c.fromTo);
        // From is set before To. For 4 and 2 both fields end at 4: the end is raised to the start,
        // and the range is page 4 alone.
        sheet.fromPageField()->setValue(c.first);
        sheet.toPageField()->setValue(c.last);
        sheet.applyToPopUpButton()->setCurrentIndex(c.parity);
        sheet.recomputeAffectedPages();
        EXPECT_EQ(sheet.selectedPages(), c.pages);
        EXPECT_EQ(sheet.fromPageField()->value(), c.shownFirst);
        EXPECT_EQ(sheet.toPageField()->value(), c.shownLast);
        EXPECT_EQ(sheet.fromPageField()->isEnabled(), c.fromTo);
        EXPECT_EQ(sheet.pagesAffectedTextField()->text(), QString::number(c.pages.size()));
    }
}

TEST(RZPageRangeViewControllerTest, TheSidebarSelection)
{
    // The button's title is singular for exactly one selected page and plural for none.
    RZPageRangeViewController one(5, {3});
    EXPECT_EQ(one.selectionButton()->text(), u"Selected Page"_s);
    RZPageRangeViewController none(5, {});
    EXPECT_EQ(none.selectionButton()->text(), u"Selected Pages"_s);
    // Choosing an empty selection leaves no page to work on, so Apply is disabled.
    none.selectionButton()->setChecked(true);
    EXPECT_EQ(none.pagesAffectedTextField()->text(), u"0"_s);
    EXPECT_FALSE(none.applyButton()->isEnabled());
}

// The results 1 and 0 are QDialog's Accepted and Rejected codes.
TEST(RZPageRangeViewControllerTest, ApplyEndsWithOneAndCancelWithZero)
{
    RZPageRangeViewController apply(4, {});
    apply.applyPressed();
    EXPECT_EQ(apply.result(), 1);
    RZPageRangeViewController cancel(4, {});
    cancel.cancelPressed();
    EXPECT_EQ(cancel.result(), 0);
}

TEST(RZProgressWindowControllerTest, CounterTexts)
{
    using Kind = RZProgressWindowController::ProgressDisplayKind;
    // The unit text is made from the two counts, 3 and 12. Percentages are rounded to whole
    // numbers with a half going up: 0.004 is 0.4 percent and shows 0%, 0.005 is 0.5 percent and
    // shows 1%.
    struct Case { Kind kind; double fraction; qint64 completed, total; QString text; };
    const Case cases[] = {
        {Kind::unitsOfTotal, 0.25, 3, 12, u"3/12"_s},
        {Kind::percents, 0.43, 43, 100, u"43%"_s},
        {Kind::percents, 0.004, 4, 1000, u"0%"_s},
        {Kind::percents, 0.005, 5, 1000, u"1%"_s},
        {Kind::none, 0.5, 1, 2, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RZProgressWindowController::progressDisplayText(c.kind, c.fraction, c.completed, c.total), c.text);
}

TEST(RZProgressWindowControllerTest, FollowsTheProgressAndEndsByItself)
{
    QWidget parent;
    parent.show();
    // The second argument says whether the work can be cancelled; with false the sheet hides its
    // Cancel button.
    Progress progress(12, false);
    RZProgressWindowController sheet;
    sheet.setProgress(&progress);
    sheet.setTitleText(u"Inserting Headers"_s);
    sheet.displayProgressAsCountAndTotal();
    sheet.displayWithParentWindow(&parent);
    EXPECT_FALSE(sheet.cancelButton()->isVisible());
    EXPECT_TRUE(sheet.line1Label()->isVisible());
    EXPECT_FALSE(sheet.line2Label()->isVisible());

    progress.setCompletedUnitCount(3);
    EXPECT_EQ(sheet.progressDisplay()->text(), u"3/12"_s);
    // The bar counts in thousandths: 3 of 12 is 0.25, which gives 250.
    EXPECT_EQ(sheet.progressIndicator()->value(), 250);
    // A worker thread's change reaches the sheet on this thread.
    QThread *worker = QThread::create([&progress] { progress.setCompletedUnitCount(12); });
    worker->start();
    // The thread has to end before it is deleted, as destroying a running QThread aborts the
    // program. The wait that follows runs this thread's event loop, so the sheet can take up the
    // last count and close.
    worker->wait();
    delete worker;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(progress.isCancelled());
}

TEST(RZProgressWindowControllerTest, CancelCancelsACancellableProgress)
{
    QWidget parent;
    parent.show();
    Progress progress(5, true);
    RZProgressWindowController sheet;
    sheet.setProgress(&progress);
    sheet.displayWithParentWindow(&parent);
    EXPECT_TRUE(sheet.cancelButton()->isVisible());
    // No display kind was chosen for this sheet, so it shows no counter.
    EXPECT_FALSE(sheet.progressDisplay()->isVisible());
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(progress.isCancelled());
}

// The picker keeps the picture it drew for a button in the button's "swatch" property. A button
// without that property gives a null image.
QImage swatchOf(const QToolButton *button)
{
    return button->property("swatch").value<QImage>();
}

TEST(RZOpacityPickerViewControllerTest, TheColoursAlphaSelectsItsSwatch)
{
    // The alpha goes to the nearest step of 20 percent, and a value halfway between two steps goes
    // down: 0.5 selects 40, 0.3 selects 20, but 0.51 selects 60. Having no colour counts as fully
    // opaque.
    struct Case { std::optional<QColor> fill; int opacity; };
    const Case cases[] = {
        {QColor::fromRgbF(1, 0, 0, 0.5f), 40},
        {QColor::fromRgbF(1, 0, 0, 0.51f), 60},
        {QColor::fromRgbF(1, 0, 0, 0.3f), 20},
        {QColor::fromRgbF(1, 0, 0, 1.0f), 100},
        {QColor::fromRgbF(1, 0, 0, 0.0f), 0},
        {std::nullopt, 100},
    };
    const ColorPalette &palette = ColorPalette::sharedColorPicker();
    for (const Case &c : cases) {
        FakeColorControl control;
        control.fill = c.fill;
        RZOpacityPickerViewController picker(control);
        EXPECT_EQ(picker.selectedOpacity(), c.opacity);
        ASSERT_EQ(picker.selectedButton(), picker.opacityButtons().value(c.opacity));
        // The swatch is drawn from the colour without its alpha plus the opacity as a percentage.
        // An opacity of 0, or no colour at all, gives the empty oval instead.
        const std::optional<QColor> opaque = c.fill ? std::optional<QColor>(QColor(c.fill->red(), c.fill->green(), c.fill->blue())) : std::nullopt;
        const QImage selected = c.opacity == 0 || !opaque ? palette.ovalWithFillColor(std::nullopt, std::nullopt, 100, true)
                                                          : palette.ovalWithFillColor(opaque, std::nullopt, c.opacity, true);
        EXPECT_EQ(swatchOf(picker.selectedButton()), selected);
        // Without a colour the selected picture is an empty oval, just as for 0 percent. The
        // button for 0 must still look different there, because it is not the selected one.
        EXPECT_EQ(swatchOf(picker.opacityButtons().value(0)) == selected, c.opacity == 0);
    }
}

TEST(RZOpacityPickerViewControllerTest, AClickHandsTheOpacityToTheControlOnce)
{
    FakeColorControl control;
    control.stroke = QColor(Qt::blue);
    RZOpacityPickerViewController picker(control);
    // There is no button for 50. A value set directly is not moved to a neighbouring step, unlike
    // the colour's alpha when the picker is built, so no button is selected.
    picker.setSelectedOpacity(50);
    EXPECT_EQ(picker.selectedButton(), nullptr);
    QSignalSpy dismissed(&picker, &RZOpacityPickerViewController::dismissRequested);
    QTest::mouseClick(picker.opacityButtons().value(60), Qt::LeftButton);
    EXPECT_EQ(control.completions, 1);
    EXPECT_DOUBLE_EQ(picker.selectedAlpha(), 0.6);
    // wait() counts signals that arrive after it starts, so the request to close must come from
    // the event loop once the click has been handled.
    EXPECT_TRUE(dismissed.wait(1000));
}

TEST(QBProblemReportViewControllerTest, ShowsExactlyWhatSendPosts)
{
    QBProblemReport report;
    QBProblemReportViewController sheet(QUrl(u"https://reports.invalid/cgi-bin/problem_report.pl"_s), report);
    QTest::keyClicks(sheet.nameField(), u"Ada"_s);
    sheet.userDetails()->setPlainText(u"It froze"_s);
    // The preview is compared byte for byte with the body built from the same entries; the empty
    // string stands for the field left blank.
    EXPECT_EQ(sheet.preview()->toPlainText().toUtf8(), QBProblemReport::body({u"Ada"_s, u""_s, u"It froze"_s}));
    EXPECT_TRUE(sheet.sendButton()->isEnabled());
}

TEST(QBProblemReportViewControllerTest, NothingCanBeSentWithoutAnHttpsAddress)
{
    QBProblemReport report;
    QSignalSpy sent(&report, &QBProblemReport::sent);
    // An empty address and a plain http one are both refused. send() is called directly as well,
    // so the refusal does not rest on the disabled button.
    for (const QUrl &address : {QUrl(), QUrl(u"http://reports.invalid/"_s)}) {
        QBProblemReportViewController sheet(address, report);
        EXPECT_FALSE(sheet.sendButton()->isEnabled());
        sheet.send();
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    QBProblemReportViewController cancelled(QUrl(u"https://reports.invalid/"_s), report);
    cancelled.cancel();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // The three sheets share one report object, so a single count covers them all.
    EXPECT_EQ(sent.count(), 0);
}

} // namespace
