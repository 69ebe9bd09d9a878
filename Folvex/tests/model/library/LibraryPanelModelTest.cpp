/*
 * Checks the model behind the library panel: its layout, and the cells it lists, draws, inserts,
 * adds, moves and removes. PanelDesk joins the model to two stores in a temporary folder and to a
 * one-page document, so an insertion goes from the model through ObjectEditCommands onto the page
 * and can be counted there. Additions go the other way, from page objects or files into
 * LibraryStore, whose newest item is row 0.
 */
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

#include <QSignalSpy>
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
    // Small rows come first, then large. Row height doubles from 24 to 48 in every category, but
    // the width of the three-column category stays at 414 while the single-column ones widen.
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
    // The value is stored as text. Empty, non-numeric, negative and too large values all fall back
    // to 0, while "2" and "3" are kept.
    const std::pair<QString, int> cases[] = {{u""_s, 0}, {u"2"_s, 2}, {u"3"_s, 3}, {u"4"_s, 0}, {u"-1"_s, 0},
                                             {u"x"_s, 0}};
    for (const auto &[stored, expected] : cases)
        EXPECT_EQ(LibraryPanelModel::validCategory(stored), expected) << stored.toStdString();
}

namespace {

// Members are built in the order of their declaration, so `dir` must stay ahead of the stores that
// use its path, and the stores ahead of the model. Destruction runs in reverse, so `commands` goes
// before the selection, tool and view it was given.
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
    // Counts the objects on the page itself, which shows whether an insertion really took place,
    // whatever insert returned.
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
    // The result of insert tests true when nothing was placed and false on success, the reverse of
    // remove and move.
    EXPECT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::shapes, 0, 0, 0, {}));
    ASSERT_EQ(desk.objects(), 1);
    // The tolerance lets the bounds reach slightly past the 72 by 72 of the shape.
    const QRectF bounds = desk.page->imprints()->first()->geometry().bounds();
    EXPECT_NEAR(bounds.width(), 72, 1.5);
    EXPECT_NEAR(bounds.height(), 72, 1.5);
    // A single undo must empty the page again, so the whole insertion has to be one undo step.
    desk.document->undoManager().undo();
    EXPECT_EQ(desk.objects(), 0);

    // There are four shapes, so row 4 is the first past the end. The next call asks for row 0 of a
    // library that is still empty.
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
    // Columns run from 0 to 2, so column 3 lies outside the row even though row 0 exists.
    EXPECT_TRUE(desk.model.insert(*desk.commands, LibraryPanelModel::marks, 0, 3, 0, {}));
    EXPECT_FALSE(desk.model.toolTip(LibraryPanelModel::marks, 0).isEmpty());
}

TEST(LibraryPanelModel, SelectionAddedBecomesAnItemThatPlacesAndRemoves)
{
    PanelDesk desk;
    QString error;
    // An empty selection is refused with a message, and no item is made from it.
    EXPECT_FALSE(desk.model.addSelection({}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::shapes, 1, 0, 0, {}));
    // The page holds one shape here. It becomes one item, and inserting that item puts a second
    // object beside the original, hence the count of 2 below.
    ASSERT_TRUE(desk.model.addSelection(*desk.page->imprints(), &error)) << error.toStdString();
    ASSERT_EQ(desk.model.rowCount(LibraryPanelModel::items, 0), 1);
    EXPECT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::items, 0, 0, 0, {}));
    EXPECT_EQ(desk.objects(), 2);

    // Shapes and the standard business stamps cannot be removed, and row 1 is past the only item.
    // The three refusals come first so that the last call can show the item was still there.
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
    // Only the object inserted last goes into the second item. As the newest it takes row 0, so
    // `first` is its path.
    ASSERT_TRUE(desk.model.addSelection({desk.page->imprints()->last()}, &error)) << error.toStdString();
    ASSERT_EQ(desk.model.rowCount(LibraryPanelModel::items, 0), 2);
    const QString first = desk.library.itemPathAtIndex(0);

    EXPECT_FALSE(desk.model.move(LibraryPanelModel::shapes, 0, 1, 0));
    EXPECT_FALSE(desk.model.move(LibraryPanelModel::stamps, 0, 1, LibraryPanelModel::kStandardBusinessFamily));
    // With two items the valid rows are 0 and 1, so both a target of 2 and a source of -1 are
    // refused.
    EXPECT_FALSE(desk.model.move(LibraryPanelModel::items, 0, 2, 0));
    EXPECT_FALSE(desk.model.move(LibraryPanelModel::items, -1, 0, 0));
    // Comparing the path shows that the refused moves left the order alone. The accepted one then
    // puts the same file on row 1, the target being the row where it ends up.
    EXPECT_EQ(desk.library.itemPathAtIndex(0), first);
    EXPECT_TRUE(desk.model.move(LibraryPanelModel::items, 0, 1, 0));
    EXPECT_EQ(desk.library.itemPathAtIndex(1), first);
}

namespace {

// Compares the written size as well, so a short write is reported here and not as a puzzling
// import failure. EXPECT is used because ASSERT returns without a value and would not compile in a
// function that returns one.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return file.fileName();
}

// QImage picks the file format from the suffix of the name. The solid red lets a later test
// recognise the picture by one pixel.
QString writePicture(const QTemporaryDir &dir, const QString &name, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_TRUE(picture.save(dir.filePath(name)));
    return dir.filePath(name);
}

} // namespace

TEST(LibraryPanelModel, FilesAreAddedInOrderAndTheRefusedListedInOneMessage)
{
    PanelDesk desk;
    QTemporaryDir files;
    const QString first = writePicture(files, u"first.png"_s, {40, 20});
    const QString second = writePicture(files, u"second.png"_s, {10, 30});
    // The page is 200 by 100 but its drawing covers just 50 by 50, so the size expected later
    // shows that the item takes the page's size, not the extent of its content.
    const QString pdf = writeFile(files, u"page.pdf"_s, ModelFixtures::onePage("/MediaBox [0 0 200 100]", "0 0 1 rg 0 0 50 50 re f").build());
    const QString eps = writeFile(files, u"mark.eps"_s, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
    const QString garbage = writeFile(files, u"garbage.png"_s, "not a picture");
    // A valid picture that is refused for its width of 30001 pixels. The height of 2 keeps it
    // cheap to create.
    const QString huge = writePicture(files, u"huge.png"_s, {30001, 2});

    // The spy has to be connected before addFiles runs, or it would miss the signal it is meant to
    // count.
    QSignalSpy listWrites(&desk.library, &LibraryStore::libraryDidUpdate);
    // Good and bad files alternate, so a refusal must not stop the ones after it. Of the seven,
    // three are added and four refused, the last because it does not exist.
    const auto result = desk.model.addFiles({first, eps, second, garbage, pdf, huge, files.filePath(u"gone.png"_s)});
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(listWrites.count(), 1) << "the list is written once for the whole batch";
    ASSERT_EQ(result.refused.size(), 4);
    // Each refused file must have exactly one entry containing its name followed by a colon.
    for (const QString name : {u"mark.eps"_s, u"garbage.png"_s, u"huge.png"_s, u"gone.png"_s})
        EXPECT_EQ(result.refused.filter(name + u':').size(), 1) << name.toStdString();
    const QString message = LibraryPanelModel::refusalMessage(result.refused);
    EXPECT_TRUE(message.contains(u"mark.eps"_s) && message.contains(u"huge.png"_s));
    EXPECT_TRUE(LibraryPanelModel::refusalMessage({}).isEmpty());

    // The first file chosen is on top, each item one picture object of the file's size.
    ASSERT_EQ(desk.model.rowCount(LibraryPanelModel::items, 0), 3);
    const QSizeF sizes[] = {{40, 20}, {10, 30}, {200, 100}};
    for (int row = 0; row < 3; ++row) {
        QString error;
        const auto items = desk.library.imprintsAtIndex(row, &error);
        ASSERT_TRUE(items && items->size() == 1) << error.toStdString();
        // Rounding to whole units hides small fractions in the stored bounds.
        EXPECT_EQ(items->first()->geometry().bounds().size().toSize(), sizes[row].toSize()) << row;
    }
    EXPECT_FALSE(desk.model.insert(*desk.commands, LibraryPanelModel::items, 0, 0, 0, {}));
    EXPECT_EQ(desk.objects(), 1);

    // A batch with nothing usable must leave the three items as they were.
    EXPECT_EQ(desk.model.addFiles({eps}).added, 0);
    EXPECT_EQ(desk.model.rowCount(LibraryPanelModel::items, 0), 3);
}

TEST(LibraryPanelModel, PreviewDrawsTheCellLargerAndNothingForAnEmptyCell)
{
    PanelDesk desk;
    const QImage shape = desk.model.preview(LibraryPanelModel::shapes, 0, 0, 0, 240);
    EXPECT_EQ(shape.height(), 240);
    const qsizetype marks = desk.model.rowCount(LibraryPanelModel::marks, 0);
    EXPECT_FALSE(desk.model.preview(LibraryPanelModel::marks, 0, 0, 0, 240).isNull());
    // `marks` is the number of rows, so as an index it is one past the last. The next call asks
    // for an item while the library is still empty.
    EXPECT_TRUE(desk.model.preview(LibraryPanelModel::marks, marks, 0, 0, 240).isNull());
    EXPECT_TRUE(desk.model.preview(LibraryPanelModel::items, 0, 0, 0, 240).isNull());

    QTemporaryDir files;
    ASSERT_EQ(desk.model.addFiles({writePicture(files, u"wide.png"_s, {80, 20})}).added, 1);
    const QImage item = desk.model.preview(LibraryPanelModel::items, 0, 0, 0, 240);
    // The last argument is the height, and the width follows the proportions: 240 / 20 = 12, and
    // 80 x 12 = 960. The pixel checked next is the centre of that picture.
    EXPECT_EQ(item.size(), QSize(960, 240));
    EXPECT_EQ(item.pixelColor(480, 120).red(), 255);
}
