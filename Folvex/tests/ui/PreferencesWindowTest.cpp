/*
 * Tests the preferences window and its General, Editing and Updates panes on settings kept in a
 * temporary directory. The fixture puts the three panes into one tabbed window and gives that
 * window the preferences' change notifier. The tests act on a pane and then compare what the
 * preferences hold and how often they announced a change. The update controller is used without a
 * real check: results are passed to the pane directly or emitted as its signal.
 */
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "services/updates/QBUpdateController.h"
#include "ui/preferences/QBPreferencesEditingViewController.h"
#include "ui/preferences/QBPreferencesGeneralViewController.h"
#include "ui/preferences/QBPreferencesTabViewController.h"
#include "ui/preferences/QBPreferencesUpdateViewController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

class PreferencesWindowTest : public ::testing::Test
{
protected:
    PreferencesWindowTest()
    {
        window.insertTabViewItem(general = new QBPreferencesGeneralViewController(preferences), 0);
        window.insertTabViewItem(editing = new QBPreferencesEditingViewController(preferences), 1);
        window.insertTabViewItem(updates = new QBPreferencesUpdateViewController(defaults, updateController), 2);
        window.setChangeNotifier(&preferences.changeNotifier());
    }

    // Later members are built from earlier ones, so the order must stay: directory, defaults,
    // preferences. The window comes after them and is destroyed before them.
    QTemporaryDir config;
    UserDefaults defaults{config.filePath(u"prefs.conf"_s)};
    QBPreferencesManager preferences{defaults};
    QBUpdateController updateController;
    QBPreferencesTabViewController window;
    QBPreferencesGeneralViewController *general = nullptr;
    QBPreferencesEditingViewController *editing = nullptr;
    QBPreferencesUpdateViewController *updates = nullptr;
};

TEST_F(PreferencesWindowTest, PanesAreEquallyWideAndTheTitleFollowsTheTab)
{
    window.show();
    QTabWidget *tabs = window.tabView();
    // Every pane is measured against the first one. The loop ends on the last tab, which is why
    // the title afterwards is "Updates".
    for (int index = 0; index < tabs->count(); ++index) {
        tabs->setCurrentIndex(index);
        EXPECT_EQ(window.windowTitle(), tabs->widget(index)->windowTitle());
        EXPECT_EQ(tabs->widget(index)->width(), tabs->widget(0)->width());
    }
    EXPECT_EQ(window.windowTitle(), u"Updates"_s);
}

TEST_F(PreferencesWindowTest, ThePageDisplayChoiceStoresTheLayoutTheWindowsRead)
{
    QComboBox *display = nullptr;
    // The box is recognised by one of its entries, so it may move within the pane without breaking
    // the test.
    for (QComboBox *each : general->findChildren<QComboBox *>())
        if (each->findText(u"Two pages"_s) >= 0)
            display = each;
    ASSERT_NE(display, nullptr);
    // Scrolling is a box of its own, not a layout.
    EXPECT_EQ(display->count(), 2);
    display->setCurrentIndex(display->findText(u"Two pages"_s));
    // Setting the index in code does not emit activated, the signal for a user's choice, so it is
    // sent separately.
    Q_EMIT display->activated(display->currentIndex());
    // The stored number is the layout's and not the position in the box: with two entries the
    // index could only be 0 or 1.
    EXPECT_EQ(preferences.defaultView(), 2);
}

TEST_F(PreferencesWindowTest, ChoosingAFontStoresItAndAnnouncesItOnce)
{
    QSignalSpy spy(&preferences, &QBPreferencesManager::preferencesDidChange);
    editing->changeFont(QFont(u"Courier"_s, 72));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(preferences.defaultFont().pointSize(), 72);
    // The example keeps the words of the real size and shrinks only its display.
    EXPECT_TRUE(editing->fontExample()->text().endsWith(u" 72.00"_s));
    // A 72 point font is stored at its full size, while the example is drawn smaller to fit its
    // fixed height, though not below 1 point.
    EXPECT_LT(editing->fontExample()->font().pointSizeF(), 72);
    EXPECT_GE(editing->fontExample()->font().pointSizeF(), 1);
    EXPECT_LE(editing->fontExample()->height(), QBPreferencesEditingViewController::initialFontExampleHeight);
}

TEST_F(PreferencesWindowTest, HighlightColoursAreStoredTranslucent)
{
    QSignalSpy spy(&preferences, &QBPreferencesManager::preferencesDidChange);
    editing->changeCustomHighlightColor(editing->highlightColorWell(1), QColor(10, 20, 30, 255));
    // The colour goes in opaque, with alpha 255, and is stored with alpha 0.4. The tolerance
    // allows for QColor keeping its channels as integers. Wells are counted from 0, so well 1 sets
    // the second colour.
    EXPECT_NEAR(preferences.customHighlightColor2().alphaF(), 0.4, 1e-3);
    EXPECT_EQ(preferences.customHighlightColor2().red(), 10);
    // A null well matches neither colour, so red must not end up in the first one.
    editing->changeCustomHighlightColor(nullptr, Qt::red);
    EXPECT_EQ(preferences.customHighlightColor(), QColor::fromRgbF(1, 0.7647f, 0.004f, 0.784f));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(PreferencesWindowTest, RestoringAlertsShowsThemAgainQuietly)
{
    preferences.setShowAutoFormAlert(false);
    preferences.setShowLockPDFArchiveDocumentsAlert(false);
    // The spy is made after the two setters, so it counts only what the restoring announces, which
    // is nothing.
    QSignalSpy spy(&preferences, &QBPreferencesManager::preferencesDidChange);
    general->restoreDisplayOfAllAlerts();
    EXPECT_TRUE(preferences.showAutoFormAlert());
    EXPECT_TRUE(preferences.showLockPDFArchiveDocumentsAlert());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(PreferencesWindowTest, UpdatesPaneShowsTheLastCheck)
{
    // The result is a QVariant because "no result yet" must differ from 0. Turned into a number,
    // an invalid variant would give 0 as well and read as "Using latest version".
    struct Case { QVariant result; QString status; };
    const Case cases[] = {
        {QVariant(), u"Never Checked"_s},
        {0, u"Last check: Using latest version"_s},
        {5, u"Last check: Newer version available"_s},
        {7, u"Last check: Unable to determine latest version"_s},
    };
    for (const Case &c : cases) {
        updates->updateStatusResult(c.result, QDateTime());
        EXPECT_EQ(updates->lastCheckStatus(), c.status);
        // An invalid date gives an empty time and not a made-up one.
        EXPECT_EQ(updates->lastCheckTime(), u""_s);
    }
    updates->updateStatusResult(5, QDateTime(QDate(2030, 1, 2), QTime(3, 4)));
    EXPECT_FALSE(updates->lastCheckTime().isEmpty());
}

// A check may be reported from any thread: the pane shows it on its own, in a later turn.
TEST_F(PreferencesWindowTest, UpdatesPaneShowsWhatTheControllerReports)
{
    // After join() the signal has been emitted for certain. The pane lives in the main thread, so
    // its update is still waiting in the queue and the old text shows until events are processed.
    std::thread([this] { Q_EMIT updateController.updateStatus(0, QDateTime(QDate(2030, 1, 2), QTime(3, 4))); }).join();
    EXPECT_EQ(updates->lastCheckStatus(), u"Never Checked"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(updates->lastCheckStatus(), u"Last check: Using latest version"_s);
    EXPECT_FALSE(updates->lastCheckTime().isEmpty());
}

} // namespace
