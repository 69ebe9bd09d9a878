/*
 * Tests the ways to make new pages: choosing a paper in the stationery window, adding a page to an
 * open document, and scanning. The commands object belongs to a document opener; it shows the
 * windows, and what they accept becomes a document window or a page in an existing one. The tests
 * then look at the opener's windows and the pages' sizes and order. The last test runs a real scan
 * through SANE's test backend and is skipped where that is not installed.
 */
#include "OpenWindowsCleanup.h"
#include "core/LogCapture.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/scan/ScanWindow.h"
#include "ui/stationery/NewDocumentCommands.h"
#include "ui/stationery/StationeryWindow.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters: the defaults file lies in the temporary folder, the
// preferences read those defaults and the opener uses the preferences. They are destroyed in
// reverse, after TearDown() has closed the windows while the opener still exists.
class StationeryWindowTest : public ::testing::Test
{
protected:
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(StationeryWindowTest, ShowsThirtyFivePapersAndConfirmsWithReturnOrADoubleClick)
{
    StationeryWindow window;
    // The size is taller than wide, so the window starts with portrait checked.
    window.setPaperSize({612, 792});
    window.show();
    EXPECT_EQ(window.windowTitle(), u"Stationery"_s);
    QListView *grid = window.grid();
    ASSERT_EQ(grid->model()->rowCount(), 35);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // The icons are sized from the grid's width, so they follow the window instead of having a
    // fixed side.
    EXPECT_EQ(grid->iconSize().width(), StationeryChoice::itemSide(grid->width()));
    EXPECT_TRUE(window.portraitButton()->isChecked());

    // Arrows move the selection inside the grid.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(window.choice().selectedIndex(), 1);
    // One spy covers all three showings of the window: Return makes the count 1, the double click
    // 2, and Escape must leave it at 2.
    QSignalSpy accepted(&window, &QDialog::accepted);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(window.selectedPaperType().color, PaperColor::yellow);

    window.show();
    // The item's rectangle is needed for the clicks, so the window has to be on screen and laid
    // out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect item = grid->visualRect(grid->model()->index(17, 0));
    // An item view takes mouse events on its viewport, and visualRect() is in the viewport's
    // coordinates, so the clicks go there and not to the grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(accepted.count(), 2);
    EXPECT_EQ(window.selectedPaperType().kind.name, u"Lined, Regular, Margin"_s);

    window.show();
    QSignalSpy rejected(&window, &QDialog::rejected);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(accepted.count(), 2);

    window.landscapeButton()->click();
    EXPECT_TRUE(window.choice().landscape());
    EXPECT_FALSE(window.portraitButton()->isChecked());
}

TEST_F(StationeryWindowTest, NewMakesAnUntitledDocumentOfThePaperAndCancelMakesNothing)
{
    NewDocumentCommands &commands = NewDocumentCommands::of(m_opener);
    // Asking again for the same opener gives the same commands object, and so the same stationery
    // window.
    EXPECT_EQ(&NewDocumentCommands::of(m_opener), &commands);
    commands.newDocument();
    StationeryWindow *stationery = commands.stationeryWindow();
    ASSERT_TRUE(stationery && stationery->isVisible());
    // Cancelling must leave the opener without a window.
    stationery->reject();
    EXPECT_TRUE(m_opener.windows().isEmpty());

    commands.newDocument();
    // The pointer from the first call is still used, as the second call shows the same window
    // again.
    stationery->grid()->setCurrentIndex(stationery->grid()->model()->index(6, 0));
    stationery->accept();
    ASSERT_EQ(m_opener.windows().size(), 1);
    DocumentWindow *window = m_opener.windows().first();
    EXPECT_TRUE(window->windowTitle().startsWith(u"Untitled"_s)) << qPrintable(window->windowTitle());
    ASSERT_EQ(window->document()->pageCount(), 1);
    EXPECT_EQ(window->document()->pageAtIndex(0)->bounds().size(), QSizeF(612, 792));
}

TEST_F(StationeryWindowTest, NewPageFromStationeryGoesAfterThePageShownInItsOrientation)
{
    const QString path = ModelFixtures::writeFile(m_dir, u"pages.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}, {792, 612}, {612, 792}}));
    DocumentWindow *window = openInWindow(m_opener, path);
    ASSERT_TRUE(window);
    // Pages are counted from 0, so this shows the second page, the one that is wider than tall.
    // The sheet takes its landscape setting from it.
    window->pageView()->goToPage(1);
    NewDocumentCommands::newPageFromStationery(*window);
    auto *sheet = window->findChild<StationeryWindow *>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(sheet->choice().landscape());
    sheet->accept();
    const auto document = window->document();
    ASSERT_EQ(document->pageCount(), 4);
    // The page that stood at index 2 was 612 by 792, so finding 792 by 612 there shows that the
    // new page went in right after the one shown.
    EXPECT_EQ(document->pageAtIndex(2)->bounds().size(), QSizeF(792, 612));
    EXPECT_EQ(NewDocumentCommands::pageShown(*window->pageView()), 2) << "the new page is shown";
    // The same sheet comes back.
    NewDocumentCommands::newPageFromStationery(*window);
    EXPECT_EQ(window->findChildren<StationeryWindow *>().size(), 1);
    window->findChild<StationeryWindow *>()->reject();
    EXPECT_EQ(document->pageCount(), 4);
}

TEST_F(StationeryWindowTest, ScanWindowSaysWhenThereIsNoScannerAndRemembersTheLastOne)
{
    NewDocumentCommands &commands = NewDocumentCommands::of(m_opener);
    ScanWindow window(commands, nullptr, m_dir.path());
    window.showDevices({});
    EXPECT_EQ(window.status()->text(), u"No scanners found"_s);
    EXPECT_EQ(window.deviceList()->topLevelItem(0)->text(0), u"Devices"_s);
    EXPECT_EQ(window.deviceList()->topLevelItem(1)->text(0), u"Shared"_s);

    // The remembered name has to be stored before the devices are shown, as the list then selects
    // the device with that name.
    UserDefaults::standard().setObject(ScanWindow::lastUsedDeviceNameKey, u"net:localhost:scanner"_s);
    // Devices are sorted by their names: "usb:1" goes under Devices, and the one starting with
    // "net:" goes under Shared.
    window.showDevices({{u"usb:1"_s, {}, {}, {}}, {u"net:localhost:scanner"_s, {}, {}, {}}});
    EXPECT_EQ(window.deviceList()->topLevelItem(0)->childCount(), 1);
    ASSERT_EQ(window.deviceList()->topLevelItem(1)->childCount(), 1);
    EXPECT_TRUE(window.deviceList()->topLevelItem(1)->child(0)->isSelected());
    // Headers are never chosen.
    EXPECT_FALSE(window.deviceList()->topLevelItem(0)->flags() & Qt::ItemIsSelectable);

    // A scan file that cannot be read: a message naming it, a log line while "ScanLog" is on,
    // nothing made and the file kept.
    UserDefaults::standard().setObject(ScannerBackend::scanLogKey, true);
    // The capture has to exist before the scan result is handed over, or the log line would be
    // missed.
    const LogCapture log;
    const QString broken = ModelFixtures::writeFile(m_dir, u"scan-broken.png"_s, "no picture");
    window.scanFinished({broken, {}, {}, false});
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.findChild<QMessageBox *>() != nullptr; }, 20'000));
    EXPECT_TRUE(window.findChild<QMessageBox *>()->text().contains(u"scan-broken.png"_s));
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"[Scan] scan error: no data"_s));
    // The standard defaults are shared by the whole process, unlike the fixture's own file, so
    // logging is switched off again for the tests that follow.
    UserDefaults::standard().setObject(ScannerBackend::scanLogKey, false);
    EXPECT_TRUE(m_opener.windows().isEmpty());
    EXPECT_TRUE(QFile::exists(broken));
}

TEST_F(StationeryWindowTest, ScansFromSanesTestBackendOpenADocumentAndThenJoinIt)
{
    if (!QFile::exists(u"/etc/sane.d/test.conf"_s))
        GTEST_SKIP() << "SANE's test backend is not installed";
    // SANE reads its configuration once per process: this test's folder holds only the test backend.
    const QString config = m_dir.filePath(u"sane"_s);
    QDir().mkpath(config);
    QFile dll(config + u"/dll.conf"_s);
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    // Closing writes out the buffered line, so that the configuration is complete when SANE reads
    // it.
    dll.close();
    QFile::copy(u"/etc/sane.d/test.conf"_s, config + u"/test.conf"_s);
    // This has to be set before SANE starts in this process. The value has no trailing colon, so
    // SANE does not search its default folders as well.
    qputenv("SANE_CONFIG_DIR", config.toLocal8Bit());

    NewDocumentCommands &commands = NewDocumentCommands::of(m_opener);
    commands.importFromScanner(nullptr);
    ScanWindow *window = commands.scanWindow();
    ASSERT_TRUE(window);
    // The search for devices runs in the background, so the list fills some time after the window
    // opens.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->deviceList()->topLevelItem(0)->childCount() > 0; }, 20'000));
    window->deviceList()->setCurrentItem(window->deviceList()->topLevelItem(0)->child(0));
    QSignalSpy imported(window, &ScanWindow::scanImported);
    // Presses the window's button by its caption; both scans use it.
    const auto scan = [window] {
        for (auto *button : window->findChildren<QPushButton *>()) {
            if (button->text() == u"Scan"_s)
                button->click();
        }
    };
    scan();
    EXPECT_TRUE(window->backend().isScanning());
    // The device cannot be changed while a scan is running.
    EXPECT_FALSE(window->deviceList()->isEnabled());
    ASSERT_TRUE(imported.wait(90'000));
    ASSERT_EQ(m_opener.windows().size(), 1);
    DocumentWindow *document = m_opener.windows().first();
    // The document made by the first scan becomes the window's target, which is why the second
    // scan adds a page to it and opens no further window.
    EXPECT_EQ(window->target(), document);
    EXPECT_TRUE(document->document()->isDocumentEdited());
    scan();
    // The spy is used again: wait() needs a new signal, so the first import cannot satisfy it.
    ASSERT_TRUE(imported.wait(90'000));
    EXPECT_EQ(m_opener.windows().size(), 1);
    EXPECT_EQ(document->document()->pageCount(), 2);
    EXPECT_EQ(document->document()->pageAtIndex(1)->ocrCandidateStatus(), 1);
    qunsetenv("SANE_CONFIG_DIR");
    window->close();
}

} // namespace
