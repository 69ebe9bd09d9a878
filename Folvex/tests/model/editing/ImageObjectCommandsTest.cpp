/*
 * Checks that changing, filtering and expanding a picture object go onto the document's undo stack
 * and can be taken back, and that navigation selects objects and opens text for editing. The
 * fixture puts one picture on the first page of an opened document and hands that document's own
 * undo manager to the commands; the tests then read the picture's centre colour and drawn bounds
 * after a change, an undo and a redo. The last test runs the command line driver on files in a
 * temporary folder and compares its printed text and exit status.
 */
#include "FakePageView.h"
#include "model/ModelFixtures.h"

#include "model/commands/ImageObjectCommands.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectNavigation.h"
#include "model/view/editing/ToolState.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Colours of more than two byte values, which stay colour when the picture is read back.
const QColor kRed(200, 40, 90);
const QColor kBlue(30, 60, 220);

std::shared_ptr<const RZImageRep> solid(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return RZImageRep::fromImage(image);
}

QColor centreColour(const RZPDFImprint &imprint)
{
    // The middle pixel stands for the whole picture, which works because the test pictures have
    // one colour. toRgb matters since QColor compares the colour model as well as the values, and
    // the constants above are RGB.
    const QImage image = imprint.content().computeImageRep();
    return image.pixelColor(image.width() / 2, image.height() / 2).toRgb();
}

// A red picture of 100 x 50 at (10, 10) on the first of two blank US Letter pages.
class ImageObjectCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = document->pageAtIndex(0);
        picture = RZPDFImprint::imprintWithImageRep(solid({100, 50}, kRed), page);
        picture->geometry().setRectControlPointsOrigin({10, 10}, {110, 60}, 0);
        page->imprints();
        page->insertImprint(picture);
    }

    // Must stay declared before undo, which is a reference into this document: members are
    // initialised in the order of their declaration, so swapping the two would use a pointer that
    // is not set yet.
    std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(ModelFixtures::pages(2));
    qbpdf::UndoManager &undo = document->undoManager();
    std::shared_ptr<RZPDFPage> page;
    std::shared_ptr<RZPDFImprint> picture;
};

TEST_F(ImageObjectCommandsTest, ANewPictureIsUndoneAndRedoneUnderEditImage)
{
    const RZControlPoints before = picture->geometry().controlPoints();
    // Passing the picture's own bounds keeps it in place, so the 20 x 10 source fills the same 100
    // x 50 frame and the control points stay equal to those taken before.
    ImageObjectCommands::changeImageRepForImprint(undo, picture, solid({20, 10}, kBlue),
                                                  picture->geometry().bounds(), std::nullopt);
    EXPECT_EQ(centreColour(*picture), kBlue);
    EXPECT_EQ(picture->geometry().controlPoints(), before);
    EXPECT_EQ(undo.undoActionName(), ImageObjectCommands::actionName());
    undo.undo();
    EXPECT_EQ(centreColour(*picture), kRed);
    undo.redo();
    EXPECT_EQ(centreColour(*picture), kBlue);
}

TEST_F(ImageObjectCommandsTest, NewBoundsMakeAnUnturnedRectangleThatUndoPutsBack)
{
    ImageObjectCommands::changeImageRepForImprint(undo, picture, solid({20, 10}, kBlue), QRectF(50, 100, 40, 20),
                                                  std::nullopt);
    EXPECT_EQ(picture->geometry().drawnBounds(), QRectF(50, 100, 40, 20));
    undo.undo();
    EXPECT_EQ(picture->geometry().drawnBounds(), QRectF(10, 10, 100, 50));
}

TEST_F(ImageObjectCommandsTest, AFilterRunsOnApplyAndRedoButUndoRestoresTheOriginal)
{
    // No new picture is given, so the filter works on the one already there. Grey shows as three
    // equal channels, whatever its brightness.
    ImageObjectCommands::changeImageRepForImprint(undo, picture, nullptr, picture->geometry().bounds(),
                                                  ImageObjectCommands::Filter{RZImageEditing::Filter::Grey});
    const QColor grey = centreColour(*picture);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    undo.undo();
    EXPECT_EQ(centreColour(*picture), kRed);
    undo.redo();
    EXPECT_EQ(centreColour(*picture), grey);
}

TEST_F(ImageObjectCommandsTest, ExpandFillsThePageWidthPushedInsideAndUndoPutsItBack)
{
    ObjectSelection selection;
    // Nothing is selected yet, so there is no picture to expand and the command answers false.
    EXPECT_FALSE(ImageObjectCommands::expandImage(undo, selection, page->bounds(), QStringLiteral("Expand")));
    selection.select({picture});
    ASSERT_TRUE(ImageObjectCommands::expandImage(undo, selection, page->bounds(), QStringLiteral("Expand")));
    // 612 / 100 is the smaller ratio; the centre at (60, 35) would put the left and bottom
    // edges outside, so the picture is pushed to the corner.
    const QRectF expanded = picture->geometry().drawnBounds();
    // The width allows a factor of 612 / 100 = 6.12, the height 792 / 50 = 15.84, so both sides
    // grow by 6.12, to 612 x 306. Around the old centre the left edge would fall at 60 - 306 =
    // -246 and the bottom one at 35 - 153 = -118, which is why both end at 0.
    EXPECT_NEAR(expanded.width(), 612, 0.5);
    EXPECT_NEAR(expanded.height(), 306, 0.5);
    EXPECT_NEAR(expanded.x(), 0, 0.5);
    EXPECT_NEAR(expanded.y(), 0, 0.5);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Expand"));
    undo.undo();
    EXPECT_EQ(picture->geometry().drawnBounds(), QRectF(10, 10, 100, 50));
    undo.redo();
    EXPECT_NEAR(picture->geometry().drawnBounds().width(), 612, 0.5);
}

TEST_F(ImageObjectCommandsTest, GoingToObjectsSelectsThemAndOpensATextBoxOnItsRange)
{
    FakePageView view(document);
    MouseDispatch dispatch(view);
    const auto second = document->pageAtIndex(1);
    auto text = std::make_unique<QTextDocument>(QStringLiteral("Corrected line"));
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), second);
    second->imprints();
    second->insertImprint(box);

    ObjectNavigation(dispatch).goToObject(0, picture);
    EXPECT_EQ(view.pagesShown, QList<qsizetype>{0});
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{picture});
    EXPECT_TRUE(dispatch.toolState().paletteItemSelects());

    ObjectNavigation(dispatch).goToText(1, {3, 4}, box, true);
    EXPECT_EQ(view.pagesShown.last(), 1);
    EXPECT_EQ(dispatch.selection().items(), ObjectSelection::Items{box});
    EXPECT_TRUE(dispatch.toolState().paletteItemSelects());
    EXPECT_EQ(view.editing, box);
    ASSERT_EQ(view.editorRanges.size(), 1);
    EXPECT_EQ(view.editorRanges.first().location, 3);

    // A picture has no editor: selected, with the text tool when opened.
    ObjectNavigation(dispatch).goToText(0, {0, 1}, picture, true);
    EXPECT_EQ(view.editing, nullptr);
    // Still the one range recorded for the text box, so going to the picture opened no second
    // editor.
    EXPECT_EQ(view.editorRanges.size(), 1);
    EXPECT_TRUE(dispatch.toolState().paletteItemFillsFormAndSelectsText());
}

// The driver on an image of the page content: it becomes a picture object for a filter, and
// Expand Image is undone to the image's own place.
TEST(ImageObjectCommand, FolvexdocFiltersAndExpandsAContentImage)
{
    QTemporaryDir dir;
    const QString in = ModelFixtures::writeFile(dir, QStringLiteral("in.pdf"), ModelFixtures::pageDrawingOneImage());
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    // Each run below reads the input file again and overwrites the output, so the filter, the
    // expansion and the undo do not build on one another.
    const QStringList common{QStringLiteral("image-object"), in, QStringLiteral("-o"), out, QStringLiteral("--page"),
                             QStringLiteral("1"), QStringLiteral("--index"), QStringLiteral("1")};
    const ToolRun filtered = folvexdoc(common + QStringList{QStringLiteral("--filter"), QStringLiteral("bw")});
    ASSERT_EQ(filtered.status, 0) << qPrintable(filtered.err);
    EXPECT_EQ(filtered.out, QStringLiteral("image 100 100 200 150 1\nundo Edit Image\n"));
    const ToolRun expanded = folvexdoc(common + QStringList{QStringLiteral("--expand")});
    // The four numbers are corners, not a size: 100 100 200 150 is a picture 100 wide and 50 high,
    // which times 612 / 100 gives 612 x 306, pushed to the page's corner.
    EXPECT_EQ(expanded.out, QStringLiteral("image 0 0 612 306 1\nundo Expand Image…\n"));
    const ToolRun undone = folvexdoc(common + QStringList{QStringLiteral("--expand"), QStringLiteral("--undo")});
    EXPECT_TRUE(undone.out.startsWith(QStringLiteral("image 100 100 200 150 1\n"))) << qPrintable(undone.out);
    // With neither a filter nor an expansion asked for, the driver ends with status 2.
    EXPECT_EQ(folvexdoc(common).status, 2);
}

} // namespace
