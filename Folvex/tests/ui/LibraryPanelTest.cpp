#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/library/LibraryPanelModel.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/library/LibraryPanel.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LibraryPanel, OpensOnTheStoredCategoryWithoutTakingTheKeyboard)
{
    UserDefaults::standard().setObject(LibraryPanelModel::categoryKey, u"2"_s);
    LibraryPanel panel;
    panel.setIsVisible(true);
    EXPECT_EQ(panel.windowTitle(), u"Library"_s);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(panel.category(), LibraryPanelModel::marks);
    EXPECT_EQ(panel.width(), 414);
    EXPECT_EQ(panel.table().model()->columnCount(), 3);

    panel.setCategory(7);
    EXPECT_EQ(panel.category(), LibraryPanelModel::shapes);
    EXPECT_EQ(panel.width(), 150);
    EXPECT_EQ(panel.table().model()->rowCount(), 4);
    EXPECT_EQ(UserDefaults::standard().objectForKey(LibraryPanelModel::categoryKey).toString(), u"0"_s);
}

TEST(LibraryPanel, DoubleClickPlacesTheShapeOnTheViewThatReportedASelection)
{
    const auto document = ModelFixtures::opened(ModelFixtures::onePage("/MediaBox [0 0 612 792]", "").build());
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    display.setDocument(document);
    LibraryPanel panel;
    panel.setIsVisible(true);
    panel.setCategory(LibraryPanelModel::shapes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTableView &table = panel.table();
    const QPoint cell = table.visualRect(table.model()->index(0, 0)).center();

    // No page view has spoken yet: nothing goes anywhere.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell);
    const auto page = document->pageAtIndex(0);
    EXPECT_TRUE(page->imprints()->isEmpty());

    Q_EMIT NotificationCenter::shared().docSelectionChanged(&display, {});
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(page->imprints()->size(), 1);
    document->undoManager().undo();
    EXPECT_TRUE(page->imprints()->isEmpty());

    // A closed view is let go.
    Q_EMIT NotificationCenter::shared().docDisplayDocumentClosed(&display);
    EXPECT_FALSE(panel.insertCell(0, 0));
}
