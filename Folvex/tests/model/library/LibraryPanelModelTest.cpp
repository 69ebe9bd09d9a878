#include "model/library/LibraryPanelModel.h"

#include "model/ModelFixtures.h"
#include "model/editing/FakePageView.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/library/LibraryStore.h"
#include "model/library/StampStore.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/ToolState.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LibraryPanelModel, LayoutOfEachCategoryAndRowSize)
{
    struct Case
    {
        int category;
        bool large;
        int columns, rowHeight, width;
    };
    const Case cases[] = {
        {0, false, 1, 24, 150}, {1, false, 1, 24, 150}, {2, false, 3, 24, 414}, {3, false, 1, 24, 282},
        {0, true, 1, 48, 216},  {1, true, 1, 48, 216},  {2, true, 3, 48, 414},  {3, true, 1, 48, 414},
    };
    for (const Case &c : cases) {
        const auto layout = LibraryPanelModel::layout(c.category, c.large);
        EXPECT_EQ(layout.columns, c.columns) << c.category << c.large;
        EXPECT_EQ(layout.rowHeight, c.rowHeight) << c.category << c.large;
        EXPECT_EQ(layout.width, c.width) << c.category << c.large;
    }
}

TEST(LibraryPanelModel, StoredCategoryOutsideTheRangeIsTheFirst)
{
    const std::pair<QString, int> cases[] = {{u""_s, 0}, {u"2"_s, 2}, {u"3"_s, 3}, {u"4"_s, 0}, {u"-1"_s, 0},
                                             {u"x"_s, 0}};
    for (const auto &[stored, expected] : cases)
        EXPECT_EQ(LibraryPanelModel::validCategory(stored), expected) << stored.toStdString();
}

namespace {

struct PanelDesk
{
    PanelDesk()
        : library(dir.filePath(u"library"_s)), stamps(dir.filePath(u"stamps"_s)),
          model(library, stamps, QStringLiteral(FOLVEX_DATA_DIR))
    {
        document = ModelFixtures::opened(ModelFixtures::onePage("/MediaBox [0 0 612 792]", "").build());
        page = document->pageAtIndex(0);
        view = std::make_unique<FakePageView>(document);
        commands = std::make_unique<ObjectEditCommands>(*view, selection, tool);
    }
    qsizetype objects() const { return page->imprints()->size(); }

    QTemporaryDir dir;
    LibraryStore library;
    StampStore stamps;
    LibraryPanelModel model;
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFPage> page;
    std::unique_ptr<FakePageView> view;
    ObjectSelection selection;
    ToolState tool;
    std::unique_ptr<ObjectEditCommands> commands;
};

} // namespace

TEST(LibraryPanelModel, ShapeIsPlacedAsOneUndoStepAndPastTheEndPlacesNothing)
{
    PanelDesk desk;
    ASSERT_EQ(desk.model.rowCount(LibraryPanelModel::shapes, 0), 4);
    EXPECT_FALSE(desk.model.picture(LibraryPanelModel::shapes, 0, 0, 0, 1).isNull());
    EXPECT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::shapes, 0, 0, 0, {}));
    ASSERT_EQ(desk.objects(), 1);
    const QRectF bounds = desk.page->imprints()->first()->geometry().bounds();
    EXPECT_NEAR(bounds.width(), 72, 1.5);
    EXPECT_NEAR(bounds.height(), 72, 1.5);
    desk.document->undoManager().undo();
    EXPECT_EQ(desk.objects(), 0);

    EXPECT_TRUE(desk.model.insert(*desk.commands, LibraryPanelModel::shapes, 4, 0, 0, {}));
    EXPECT_TRUE(desk.model.insert(*desk.commands, LibraryPanelModel::items, 0, 0, 0, {}));
    EXPECT_EQ(desk.objects(), 0);
}

TEST(LibraryPanelModel, MarksFillThreeColumnsAndAnEmptyCellPlacesNothing)
{
    PanelDesk desk;
    const qsizetype rows = desk.model.rowCount(LibraryPanelModel::marks, 0);
    ASSERT_GT(rows, 0);
    EXPECT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::marks, 0, 0, 0, {}));
    EXPECT_EQ(desk.objects(), 1);
    EXPECT_TRUE(desk.model.insert(*desk.commands, LibraryPanelModel::marks, 0, 3, 0, {}));
    EXPECT_FALSE(desk.model.toolTip(LibraryPanelModel::marks, 0).isEmpty());
}

TEST(LibraryPanelModel, SelectionAddedBecomesAnItemThatPlacesAndRemoves)
{
    PanelDesk desk;
    QString error;
    EXPECT_FALSE(desk.model.addSelection({}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::shapes, 1, 0, 0, {}));
    ASSERT_TRUE(desk.model.addSelection(*desk.page->imprints(), &error)) << error.toStdString();
    ASSERT_EQ(desk.model.rowCount(LibraryPanelModel::items, 0), 1);
    EXPECT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::items, 0, 0, 0, {}));
    EXPECT_EQ(desk.objects(), 2);

    EXPECT_FALSE(desk.model.remove(LibraryPanelModel::shapes, 0, 0));
    EXPECT_FALSE(desk.model.remove(LibraryPanelModel::stamps, 0, LibraryPanelModel::kStandardBusinessFamily));
    EXPECT_FALSE(desk.model.remove(LibraryPanelModel::items, 1, 0));
    EXPECT_TRUE(desk.model.remove(LibraryPanelModel::items, 0, 0));
    EXPECT_EQ(desk.model.rowCount(LibraryPanelModel::items, 0), 0);
}

TEST(LibraryPanelModel, OnlyTheUsersOwnRowsMoveAndOnlyWithinTheList)
{
    PanelDesk desk;
    QString error;
    ASSERT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::shapes, 0, 0, 0, {}));
    ASSERT_TRUE(desk.model.addSelection(*desk.page->imprints(), &error)) << error.toStdString();
    ASSERT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::shapes, 1, 0, 0, {}));
    ASSERT_TRUE(desk.model.addSelection({desk.page->imprints()->last()}, &error)) << error.toStdString();
    ASSERT_EQ(desk.model.rowCount(LibraryPanelModel::items, 0), 2);
    const QString first = desk.library.itemPathAtIndex(0);

    EXPECT_FALSE(desk.model.move(LibraryPanelModel::shapes, 0, 1, 0));
    EXPECT_FALSE(desk.model.move(LibraryPanelModel::stamps, 0, 1, LibraryPanelModel::kStandardBusinessFamily));
    EXPECT_FALSE(desk.model.move(LibraryPanelModel::items, 0, 2, 0));
    EXPECT_FALSE(desk.model.move(LibraryPanelModel::items, -1, 0, 0));
    EXPECT_EQ(desk.library.itemPathAtIndex(0), first);
    EXPECT_TRUE(desk.model.move(LibraryPanelModel::items, 0, 1, 0));
    EXPECT_EQ(desk.library.itemPathAtIndex(1), first);
}
