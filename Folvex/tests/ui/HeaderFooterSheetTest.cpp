/*
 * Checks the header and footer sheet and the optimized-save sheet by working their controls.
 * Setting a combo box or line edit from code does not send the signals of a user's action, so the
 * tests emit activated, textEdited or editingFinished themselves after the change. What follows is
 * read from labels, enabled states, the preview and the stored preferences. One test also runs a
 * whole page view, to see the stamps arrive in the document.
 */
#include "model/ModelFixtures.h"
#include "ui/EditingView.h"
#include "model/commands/PageStamps.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/pagenumbers/HeaderFooterKeys.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/editing/PageMenuActions.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pagenumbers/HeaderFooterSheet.h"
#include "ui/pagenumbers/PageNumberingPreview.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/SaveOptimizedSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Preferences in a folder of their own. The members depend on each other in this order: the file
// needs the folder, and the manager needs the file.
struct Preferences
{
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"prefs.ini"_s)};
    QBPreferencesManager manager{defaults};
};

} // namespace

// The controls follow the model: the number's place disables its field and renames the left
// one, the preview shows facing pages, and emptied range fields are corrected.
TEST(HeaderFooterSheet, ControlsFollowTheNumbersPlaceAndTheRange)
{
    Preferences preferences;
    HeaderFooterSheet sheet(preferences.manager);
    sheet.setPageCount(10);
    EXPECT_EQ(sheet.lineLabel()->text(), u"Footer Text"_s);
    // At the start the page number takes the place of the first field, so no text can be typed
    // there.
    EXPECT_FALSE(sheet.textField(0)->isEnabled());
    // Choice 3 frees field 0, gives the place of field 2 to the number and turns the left label
    // into "Outside Text:".
    sheet.alignmentPopUp()->setCurrentIndex(3);
    Q_EMIT sheet.alignmentPopUp()->activated(3);
    EXPECT_TRUE(sheet.textField(0)->isEnabled());
    EXPECT_FALSE(sheet.textField(2)->isEnabled());
    EXPECT_EQ(sheet.leftOrOtherLabel()->text(), u"Outside Text:"_s);
    EXPECT_EQ(sheet.preview()->state().pageNumberAlignment, 3);
    // Facing pages are previewed, so there are two markers, one for each page.
    EXPECT_EQ(PageNumberingPreview::markers(sheet.preview()->state()).size(), 2);
    QTest::keyClicks(sheet.textField(0), u"Report"_s);
    EXPECT_TRUE(sheet.preview()->state().hasLeftOtherText);

    sheet.positionPopUp()->setCurrentIndex(0);
    Q_EMIT sheet.positionPopUp()->activated(0);
    EXPECT_EQ(sheet.lineLabel()->text(), u"Header Text"_s);

    sheet.formatPopUp()->setCurrentIndex(5);
    Q_EMIT sheet.formatPopUp()->activated(5);
    // The sheet is never shown here, so isVisible would be false either way; isHidden tells
    // whether the options themselves were hidden.
    EXPECT_FALSE(sheet.batesOptions()->isHidden());

    sheet.fromPageField()->setText(u"4"_s);
    sheet.toPageField()->setText(QString());
    Q_EMIT sheet.toPageField()->editingFinished();
    // The emptied end of the range takes the start, 4, and not the page count of 10.
    EXPECT_EQ(sheet.toPageField()->text(), u"4"_s);
    // The text is set in the model, and the page token is added behind it: "Page " becomes "Page
    // &[Page]" in the combo box.
    sheet.model().setTemplateString(u"Page "_s);
    sheet.insertPageNumber();
    EXPECT_EQ(sheet.templateComboBox()->currentText(), u"Page &[Page]"_s);

    // With the number off and the only typed text removed nothing is left to stamp, so Insert is
    // disabled.
    sheet.pageNumberingCheckBox()->setChecked(false);
    sheet.textField(0)->clear();
    Q_EMIT sheet.textField(0)->textEdited(QString());
    EXPECT_FALSE(sheet.insertButton()->isEnabled());
}

// Ctrl+Alt+H's action opens the view's sheet with the document's pages as its range; Insert
// remembers the settings and stamps a footer on every page.
TEST(HeaderFooterSheet, InsertStampsFootersOnTheRange)
{
    auto document = RZPDFDocument::create();
    ASSERT_TRUE(OpenPipeline(document)
                    .readFromData(ModelFixtures::pagesOfSizes({{300, 500}, {300, 500}, {300, 500}}), DocumentType::pdf)
                    .opened);
    EditingView view(document);
    RZPDFDocDisplay &display = view.display;
    PageViewEditing &editing = view.editing;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    QAction *action = editing.pageActions().headerFooterAction();
    EXPECT_EQ(action->shortcut(), QKeySequence(u"Ctrl+Alt+H"_s));
    action->trigger();
    auto *sheet = display.findChild<HeaderFooterSheet *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->isVisible());
    // The range ends at the document's page count by default, here 3.
    EXPECT_EQ(sheet->toPageField()->text(), u"3"_s);
    QTest::mouseClick(sheet->insertButton(), Qt::LeftButton);
    // Stamping may go on after the click, so the pages are polled for up to ten seconds. Exactly
    // one footer is expected on each, so a doubled stamp fails as well.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (qsizetype index = 0; index < 3; ++index)
            if (PageStamps::artifactCount(*document->pageAtIndex(index), PageStamps::footer) != 1)
                return false;
        return true;
    }, 10000));
    // The sheet opened from the page view stores its settings with the shared preferences manager.
    EXPECT_TRUE(QBPreferencesManager::sharedManager().userDefaults().hasStoredValue(HeaderFooterKeys::templateString));
    // The same sheet comes back, with the range kept.
    action->trigger();
    EXPECT_EQ(display.findChildren<HeaderFooterSheet *>().size(), 1);
    sheet->reject();
}

// Every change is stored at once, so Cancel keeps it; lossless turns the quality off and Reset
// to Defaults brings the defaults back into the controls.
TEST(SaveOptimizedSheet, ChangesAreKeptAndResetShowsTheDefaults)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.ini"_s));
    {
        // The inner scope destroys this sheet, so the second one can know the changes only from
        // the defaults.
        SaveOptimizedSheet sheet(defaults);
        EXPECT_TRUE(sheet.color().resample->isChecked());
        EXPECT_EQ(sheet.color().quality->currentIndex(), 2);
        sheet.color().format->setCurrentIndex(1);
        Q_EMIT sheet.color().format->activated(1);
        EXPECT_FALSE(sheet.color().quality->isEnabled());
        // Without resampling the target resolution means nothing, so its field is disabled.
        sheet.monochrome().resample->setChecked(false);
        EXPECT_FALSE(sheet.monochrome().toDPI->isEnabled());
        sheet.gray().aboveDPI->setValue(300);
        // Cancel comes after three changes, and the second sheet must still show them.
        sheet.reject();
    }
    SaveOptimizedSheet again(defaults);
    EXPECT_EQ(again.color().format->currentIndex(), 1);
    // Resampling turned off is expressed as an empty target resolution, not as zero.
    EXPECT_EQ(again.settings().monochromeToDPI, std::nullopt);
    EXPECT_EQ(again.settings().grayAboveDPI, 300);
    again.resetToDefaults();
    EXPECT_TRUE(again.color().quality->isEnabled());
    EXPECT_TRUE(again.monochrome().resample->isChecked());
    // The changed threshold of 300 goes back to the default of 200.
    EXPECT_EQ(again.gray().aboveDPI->value(), 200);
}
