/*
 * Checks the picture tools (crop, resample, adjust and make transparent) from the commands down to
 * the saved files. The fixture tests place picture objects on blank pages and follow a run from
 * choosing its targets, through an operation on their pixels, to a single undo step. The content
 * image tests build small PDFs by hand, let a page turn its drawn images into objects the tools
 * can replace, then undo and redo, in part with saves between. The driver tests run folvexdoc on
 * such files and judge the output with pdfimages, qpdf and pdftoppm, skipping when a tool they
 * need is absent.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/commands/ImageToolCommands.h"
#include "model/commands/ImageToolRun.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>

namespace {

// A picture whose left half is red and right half blue.
std::shared_ptr<const RZImageRep> halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The whole picture starts blue and the loop paints the left half over it. For a width of 100
    // the red columns are 0 to 49; an odd width would leave the middle column blue.
    image.fill(QColor(30, 60, 220));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(200, 40, 90));
    return RZImageRep::fromImage(image);
}

// Two pictures on the first page of two blank ones, one on the second.
class ImageToolCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One pixel to a point in all three, so a length on the page is also a length in pixels in
        // the tests that crop them. The two on the first page lie apart, at 10 to 110 and 200 to
        // 300 across.
        first = place(0, {10, 10, 100, 50});
        second = place(0, {200, 200, 100, 50});
        third = place(1, {10, 10, 100, 50});
    }

    // The frame on the page and the size in pixels are independent. QRectF's corners are exact, so
    // {10, 10, 100, 50} runs from (10, 10) to (110, 60). The insertion does not go through the
    // undo manager's stack: tests rely on canUndo being false before a tool has run.
    std::shared_ptr<RZPDFImprint> place(qint64 pageIndex, const QRectF &at, QSize size = {100, 50})
    {
        const auto page = document->pageAtIndex(pageIndex);
        auto picture = RZPDFImprint::imprintWithImageRep(halves(size), page);
        picture->geometry().setRectControlPointsOrigin(at.topLeft(), at.bottomRight(), 0);
        page->imprints();
        page->insertImprint(picture);
        return picture;
    }

    // Reads the picture as other users of it do, under their size limit, so it suits the small
    // pictures here; the test of a 4200 x 4200 one needs pixelsOf instead.
    static QSize pixels(const RZPDFImprint &picture) { return picture.content().computeImageRep().size(); }

    // Comes before undo for the sake of initialisation order, since undo refers to a manager the
    // document holds.
    std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(ModelFixtures::pages(2));
    qbpdf::UndoManager &undo = document->undoManager();
    std::shared_ptr<RZPDFImprint> first, second, third;
};

TEST_F(ImageToolCommandsTest, CropKeepsTheKeptPartInPlaceAndUndoPutsThePictureBack)
{
    // The crop rectangle is in page points. It covers 10 to 60 of a picture that spans 10 to 110
    // across and its full height, so 50 of the 100 pixel columns stay.
    const auto cropped = ImageToolCommands::crop(undo, first, QRectF(10, 10, 50, 50), false);
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->geometry().drawnBounds(), QRectF(10, 10, 50, 50));
    EXPECT_EQ(pixels(*cropped), QSize(50, 50));
    const QImage kept = cropped->content().computeImageRep();
    // The kept part is the red left half; had the crop taken the wrong side, red would read 30
    // here.
    EXPECT_EQ(kept.pixelColor(25, 25).red(), 200);
    EXPECT_EQ(undo.undoActionName(), ImageToolCommands::cropName());
    undo.undo();
    // Read through first, not through the returned picture: the object the test began with has to
    // carry its old frame and pixels again.
    EXPECT_EQ(first->geometry().drawnBounds(), QRectF(10, 10, 100, 50));
    EXPECT_EQ(pixels(*first), QSize(100, 50));
}

TEST_F(ImageToolCommandsTest, CropAndScaleToFitCentresThePartInTheOldFrame)
{
    const auto cropped = ImageToolCommands::crop(undo, first, QRectF(10, 10, 50, 50), true);
    ASSERT_TRUE(cropped);
    // The kept part is 50 x 50 and the old frame 100 x 50, so the largest factor that fits is 1,
    // set by the height. Centred across, the part starts at 10 + (100 - 50) / 2 = 35.
    EXPECT_EQ(cropped->geometry().drawnBounds(), QRectF(35, 10, 50, 50));
}

TEST_F(ImageToolCommandsTest, ACropThatMissesThePictureChangesNothing)
{
    EXPECT_FALSE(ImageToolCommands::crop(undo, first, QRectF(400, 400, 20, 20), false));
    // A tool that does nothing must not leave an empty step behind, or the user's next undo would
    // seem to have no effect.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(pixels(*first), QSize(100, 50));
}

TEST_F(ImageToolCommandsTest, ScopesReachThePictureItsPageOrItsDocumentAsOneUndoStep)
{
    // The reach grows with the scope: first alone, then with second on its page, then with third
    // on the other page.
    EXPECT_EQ(ImageToolCommands::targets(first, ImageToolCommands::Scope::Image).size(), 1);
    EXPECT_EQ(ImageToolCommands::targets(first, ImageToolCommands::Scope::Page).size(), 2);
    const auto all = ImageToolCommands::targets(first, ImageToolCommands::Scope::Document);
    ASSERT_EQ(all.size(), 3);
    // An operation is a function from pixels to pixels and knows nothing of pages or undo; apply
    // does that part. Half of 100 x 50 is 50 x 25.
    const auto halve = [](const QImage &image) { return ImageOps::resample(image, 0.5, ImageOps::Colour::Grey); };
    EXPECT_EQ(ImageToolCommands::apply(undo, all, halve, ImageToolCommands::resampleName()).size(), 3);
    for (const auto &picture : {first, second, third})
        EXPECT_EQ(pixels(*picture), QSize(50, 25));
    EXPECT_EQ(undo.undoActionName(), ImageToolCommands::resampleName());
    undo.undo();
    // One undo empties the stack, which shows that the three changes were grouped; separate steps
    // would leave two behind.
    EXPECT_FALSE(undo.canUndo());
    for (const auto &picture : {first, second, third})
        EXPECT_EQ(pixels(*picture), QSize(100, 50));
}

TEST_F(ImageToolCommandsTest, AnOperationWithoutResultLeavesThePictureAlone)
{
    // The point to take the colour from lies at x = 500, beyond the 100 columns of the picture, so
    // the operation has no pixels to give. The picture then must not appear in apply's result.
    const auto outside = [](const QImage &image) { return ImageOps::makeTransparent(image, {500, 0}, 0.5); };
    EXPECT_TRUE(ImageToolCommands::apply(undo, {first}, outside, ImageToolCommands::makeTransparentName()).isEmpty());
    EXPECT_FALSE(undo.canUndo());
}

// A run a picture a step: cancelled, nothing has changed and no step is left; pictures over
// the pixel budget stay and are counted; finished, the rest is one step.
TEST_F(ImageToolCommandsTest, ARunStepsThroughThePicturesAndCancelTakesItBack)
{
    const auto halve = [](const QImage &image) { return ImageOps::resample(image, 0.5, ImageOps::Colour::Keep); };
    const auto all = ImageToolCommands::targets(first, ImageToolCommands::Scope::Document);
    // Clears the edited mark that placing the pictures may have left, so that the check after the
    // cancelled run tells something about the run itself.
    document->setDocumentEdited(false); // as saved
    {
        ImageToolRun run(undo, all, halve, ImageToolCommands::resampleName(), nullptr, 100,
                         ImageToolCommands::kDefaultPixelBudget);
        run.step();
        run.step();
        // Two of the three pictures have been worked on when the run is cancelled, so there are
        // real changes to take back.
        EXPECT_EQ(run.done(), 2);
        EXPECT_FALSE(run.atEnd());
        run.cancel();
        // finish is still called after a cancel and names no changed picture. The block then ends
        // the run's life before the undo stack is looked at.
        EXPECT_TRUE(run.finish().isEmpty());
    }
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(document->isDocumentEdited());
    for (const auto &picture : {first, second, third})
        EXPECT_EQ(pixels(*picture), QSize(100, 50));

    // 100 x 50 = 5,000 pixels: over a budget of 4,999, within one of 5,000.
    EXPECT_FALSE(ImageToolCommands::withinBudget(first, 4999));
    EXPECT_TRUE(ImageToolCommands::withinBudget(first, 5000));
    // Has 200 x 100 = 20,000 pixels, four times the run's budget of 5,000, while third has exactly
    // 5,000 and so still passes.
    const auto larger = place(1, {300, 300, 200, 100}, {200, 100});
    ImageToolRun run(undo, {third, larger}, halve, ImageToolCommands::resampleName(), nullptr, 100, 5000);
    while (!run.atEnd())
        run.step();
    // The result lists what was changed, so the skipped picture is missing from it and shows up in
    // tooLarge instead. The loop still reaches its end, as a picture over the budget does not stop
    // the run.
    EXPECT_EQ(run.finish(), ImageToolRun::Items{third});
    EXPECT_EQ(run.tooLarge(), 1);
    EXPECT_EQ(pixels(*larger), QSize(200, 100));
    EXPECT_EQ(undo.undoActionName(), ImageToolCommands::resampleName());
    undo.undo();
    EXPECT_EQ(pixels(*third), QSize(100, 50));
}

// A picture whose left half is transparent keeps it through one tool after another before any
// save; undo brings the original back.
TEST_F(ImageToolCommandsTest, TransparencyLastsThroughSeveralToolsAndUndo)
{
    // This format has an alpha channel, unlike the one halves uses. The left 50 columns become
    // fully clear and the rest stays opaque.
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(qRgba(200, 40, 90, 255));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    const auto page = document->pageAtIndex(1);
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), page);
    picture->geometry().setRectControlPointsOrigin({10, 100}, {110, 150}, 0);
    page->insertImprint(picture);
    // Reads the pixels afresh at each call, so the same lambda sees the picture as it is after a
    // crop, a resample or an undo. It holds picture by reference and is used within this test
    // alone.
    const auto alphaAt = [&picture](int x, int y) { return qAlpha(ImageToolCommands::pixelsOf(picture).pixel(x, y)); };
    EXPECT_EQ(alphaAt(10, 10), 0);
    EXPECT_EQ(alphaAt(90, 10), 255);

    // Keeps 10 to 85 across, that is 75 columns, of which the first 50 are clear. Column 70
    // therefore checks the opaque rest, and column 10 the clear part.
    ASSERT_TRUE(ImageToolCommands::crop(undo, picture, QRectF(10, 100, 75, 50), false));
    EXPECT_EQ(ImageToolCommands::pixelsOf(picture).size(), QSize(75, 50));
    EXPECT_EQ(alphaAt(10, 10), 0);
    EXPECT_EQ(alphaAt(70, 10), 255);
    const auto halve = [](const QImage &pixels) { return ImageOps::resample(pixels, 0.5, ImageOps::Colour::Grey); };
    ASSERT_EQ(ImageToolCommands::apply(undo, {picture}, halve, ImageToolCommands::resampleName(), nullptr, 60).size(), 1);
    // Half of 75 is 37.5, rounded up to 38. The edge between clear and opaque moves from column 50
    // to 25, so columns 5 and 35 lie well to either side of any blending there.
    EXPECT_EQ(ImageToolCommands::pixelsOf(picture).size(), QSize(38, 25));
    EXPECT_EQ(alphaAt(5, 5), 0);
    EXPECT_EQ(alphaAt(35, 5), 255);

    // Crop and resample were two commands and so two steps; one undo alone would stop at the
    // cropped 75 x 50 picture.
    undo.undo();
    undo.undo();
    EXPECT_EQ(ImageToolCommands::pixelsOf(picture).size(), QSize(100, 50));
    EXPECT_EQ(alphaAt(10, 10), 0);
}

// Within the budget a picture is read at its own size, even one larger than a bitmap made for
// the screen (4096 x 4096).
TEST_F(ImageToolCommandsTest, PicturesAreReadWholeUpToTheBudget)
{
    // 4200 x 4200 is 17,640,000 pixels, with each side just beyond 4096. Its frame of 400 x 400
    // points has no say in how many pixels are read.
    const auto big = place(1, {0, 0, 400, 400}, {4200, 4200});
    EXPECT_EQ(ImageToolCommands::pixelsOf(big).size(), QSize(4200, 4200));
    EXPECT_LT(big->content().computeImageRep().width(), 4200) << "other uses keep their limit";
}

// A 100 x 100 RGB image of 300 dpi: drawn 24 points wide.
QByteArray pageWithColourImage()
{
    // Three bytes a pixel, row by row from the top, with red rising to the right and green falling
    // downwards. The values stay within a byte: red goes up to 198 and green down to 57.
    QByteArray pixels;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            for (const int value : {x * 2, 255 - y * 2, 100})
                pixels.append(char(value));
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    // An image is drawn into the unit square, and cm scales that to 24 x 24 points with its lower
    // left corner at (100, 100). At 72 points to the inch, 100 pixels over 24 points make 300 to
    // the inch.
    pdf.setStream(5, "", "q 24 0 0 24 100 100 cm /Im1 Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8", pixels);
    return pdf.build();
}

// Pages 4 and 6 each draw an image of their own (objects 20 and 21, 100 x 100 RGB at 300 dpi)
// in their content.
QByteArray twoPagesWithContentImages()
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    for (const quint32 page : {4u, 6u}) {
        // Gives 20 for page object 4 and 21 for page object 6. The page's content stream is the
        // object after the page, 5 or 7.
        const quint32 image = 20 + (page - 4) / 2;
        QByteArray pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                for (const int value : {x * 2, 255 - y * 2, int(page) * 20})
                    pixels.append(char(value));
        pdf.set(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 "
                          + QByteArray::number(image) + " 0 R >> >> /Contents " + QByteArray::number(page + 1)
                          + " 0 R >>");
        pdf.setStream(page + 1, "", "q 24 0 0 24 100 100 cm /Im1 Do Q");
        pdf.setStream(image, "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB "
                             "/BitsPerComponent 8", pixels);
    }
    return pdf.build();
}

// The page's one picture: its kind and, for an image of the page content, its stored bytes.
std::pair<ImprintKind, QByteArray> pictureOn(RZPDFPage &page)
{
    // Has to run before the imprints are read, since it is what brings images of the page content
    // in among them.
    page.processEmbeddedImages();
    for (const auto &item : *page.imprints())
        if (RZImprintKinds::isPicture(item->kind())) {
            // A picture of another kind is not a proxy and gives empty bytes, so a comparison with
            // an image's original bytes fails for it even if the kind were overlooked.
            const auto *proxy = dynamic_cast<const RZPDFProxyImageImprint *>(item.get());
            return {item->kind(), proxy ? proxy->pdfImage()->xObject()->storedBytes() : QByteArray()};
        }
    return {};
}

// A document run over images of the page content replaces each by a picture; undo brings back
// each image with its very bytes, after a redo too.
TEST(ImageToolContentImages, ADocumentRunOverContentImagesUndoesToTheOriginalBytes)
{
    const auto document = ModelFixtures::opened(twoPagesWithContentImages());
    qbpdf::UndoManager &undo = document->undoManager();
    QList<QByteArray> original;
    for (qint64 i = 0; i < 2; ++i) {
        const auto [kind, bytes] = pictureOn(*document->pageAtIndex(i));
        ASSERT_EQ(kind, ImprintKind::contentImage);
        original.append(bytes);
    }
    // Guards the test itself: with equal bytes, the checks after undo could not tell one page's
    // image from the other's.
    ASSERT_NE(original[0], original[1]);
    const auto halve = [](const QImage &image) { return ImageOps::resample(image, 0.5, ImageOps::Colour::Grey); };
    // The run needs one picture to start from. The document scope then has to find the image on
    // the second page by itself.
    document->pageAtIndex(0)->processEmbeddedImages();
    const auto all = ImageToolCommands::targets(document->pageAtIndex(0)->imprints()->first(),
                                                ImageToolCommands::Scope::Document);
    ASSERT_EQ(all.size(), 2);
    document->setDocumentEdited(false); // as saved
    const auto changed = ImageToolCommands::apply(undo, all, halve, ImageToolCommands::resampleName(), nullptr, 60);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_TRUE(document->isDocumentEdited());
    // Works on the list apply returns and not on the targets, because a content image is replaced
    // by a new object of another kind instead of being changed in place.
    for (const auto &picture : changed) {
        EXPECT_NE(picture->kind(), ImprintKind::contentImage);
        EXPECT_EQ(picture->content().computeImageRep().size(), QSize(50, 50));
    }
    // The second round undoes what a redo did, which has to find the original bytes just as the
    // first undo did. The empty stack after a single undo shows that both pages belong to one
    // step.
    for (int round = 0; round < 2; ++round) {
        undo.undo();
        EXPECT_FALSE(undo.canUndo());
        for (qint64 i = 0; i < 2; ++i)
            EXPECT_EQ(pictureOn(*document->pageAtIndex(i)), std::make_pair(ImprintKind::contentImage, original[i]))
                << "page " << i << ", round " << round;
        undo.redo();
        for (qint64 i = 0; i < 2; ++i)
            EXPECT_NE(pictureOn(*document->pageAtIndex(i)).first, ImprintKind::contentImage);
    }
}

// Declared ahead of its definition because the save test below already uses it.
QStringList imageRows(const QString &pdf);

// Pages 4 and 6 both draw image 20 (100 x 100 RGB, soft mask 21) as /Im1, each from resources of
// its own, both from resources their parent holds, each from resources of its own reached by
// reference (30 and 31), or both from the same resources reached by reference (30).
enum class ResourcesKind { PerPage, Inherited, PerPageByReference, SharedByReference };
QByteArray twoPagesDrawingOneImage(ResourcesKind kind)
{
    // The same dictionary serves all four kinds; they differ in where it is written and in how
    // many pages share it. Editing a shared one for a single page would change the other page as
    // well, which is what the one-page cases look for.
    const QByteArray entries = "<< /XObject << /Im1 20 0 R >> >>";
    const bool inherited = kind == ResourcesKind::Inherited;
    PdfBuilder pdf = PdfBuilder::withPages(2);
    for (const quint32 page : {4u, 6u}) {
        QByteArray resources = "/Resources " + entries;
        if (kind == ResourcesKind::PerPageByReference)
            resources = page == 4 ? "/Resources 30 0 R" : "/Resources 31 0 R";
        else if (kind == ResourcesKind::SharedByReference)
            resources = "/Resources 30 0 R";
        // In the inherited kind the page has no /Resources of its own, so a reader looks for them
        // in the parent, object 2, which is written further down.
        pdf.set(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                          + (inherited ? QByteArray() : resources) + " /Contents "
                          + QByteArray::number(page + 1) + " 0 R >>");
        pdf.setStream(page + 1, "", "q 24 0 0 24 100 100 cm /Im1 Do Q");
    }
    // Written in each kind, even where no page refers to them. Such a leftover still names image
    // 20 but cannot be reached from a page, so it must not keep the image in the saved file.
    pdf.set(30, entries);
    pdf.set(31, entries);
    const QByteArray resources = "/Resources " + entries;
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 " + (inherited ? resources : QByteArray()) + " >>");
    QByteArray pixels;
    // The data is stored without a filter: 30,000 bytes for the image, and 10,000 more for its
    // mask. The size check in the save test builds on these amounts.
    for (int i = 0; i < 100 * 100; ++i)
        pixels.append(char(i % 251)).append(char(i % 83)).append(char(i % 17));
    pdf.setStream(20, "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /SMask 21 0 R", pixels);
    pdf.setStream(21, "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8", QByteArray(100 * 100, '\xc0'));
    return pdf.build();
}

// An image the tools replaced is left out of the saved file once no page draws it (with its
// mask; the new picture has a mask of its own size), also when the pages reach their resources by
// reference; a page still drawing it keeps it. Undo after the save brings it back into the next
// save, and redo leaves it out again.
TEST(ImageToolContentImages, ASaveLeavesOutTheImagesTheToolsReplacedAndUndoAfterItBringsThemBack)
{
    struct Case
    {
        // Shown in a failure's trace, so that it can be told which of the eight cases failed.
        const char *name;
        ResourcesKind resources;
        ImageToolCommands::Scope scope;
        bool originalKept;
    };
    // Pairs each way of holding resources with both scopes. Changing one page leaves the other
    // drawing the original, so the file must keep it; changing the whole document leaves no page
    // that draws it.
    const Case cases[] = {
        {"one page's image", ResourcesKind::PerPage, ImageToolCommands::Scope::Image, true},
        {"every page's image", ResourcesKind::PerPage, ImageToolCommands::Scope::Document, false},
        {"shared resources, one page", ResourcesKind::Inherited, ImageToolCommands::Scope::Image, true},
        {"shared resources, every page", ResourcesKind::Inherited, ImageToolCommands::Scope::Document, false},
        {"resources by reference, one page", ResourcesKind::PerPageByReference, ImageToolCommands::Scope::Image, true},
        {"resources by reference, every page", ResourcesKind::PerPageByReference, ImageToolCommands::Scope::Document,
         false},
        {"shared resources by reference, one page", ResourcesKind::SharedByReference, ImageToolCommands::Scope::Image,
         true},
        {"shared resources by reference, every page", ResourcesKind::SharedByReference,
         ImageToolCommands::Scope::Document, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir dir;
        const QString path = ModelFixtures::writeFile(dir, QStringLiteral("in.pdf"),
                                                      twoPagesDrawingOneImage(test.resources));
        // Opened from a file on disk instead of from bytes, since each save goes back to this same
        // path.
        const auto document = RZPDFDocument::create();
        ASSERT_TRUE(OpenPipeline(document).readFromURL(path).opened);
        qbpdf::UndoManager &undo = document->undoManager();
        // Taken now because the first save overwrites the file.
        const qint64 originalSize = QFileInfo(path).size();
        // Each save: the images pdfimages lists, whether the file holds the original, its size.
        const auto save = [&](const QString &step) {
            SCOPED_TRACE(step.toStdString());
            EXPECT_TRUE(document->writeSafelyToURL(path, SaveOperation::save, {}));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            // The original image and its mask are 100 wide and the new ones 50, so this text is
            // found just when an original is still there. PDF does not allow stream objects inside
            // compressed object streams, so an image's dictionary stays readable in the raw bytes.
            const QByteArray bytes = file.readAll();
            if (have(QStringLiteral("qpdf")))
                EXPECT_TRUE(qpdfFindsNoErrors(path));
            // Without pdfimages the rows are empty, which is why the callers ask for the tool
            // again before they compare them.
            return std::make_pair(have(QStringLiteral("pdfimages")) ? imageRows(path) : QStringList(),
                                  bytes.contains("/Width 100"));
        };
        const auto page = document->pageAtIndex(0);
        page->processEmbeddedImages();
        const auto targets = ImageToolCommands::targets(page->imprints()->first(), test.scope);
        // The run's changes go out as they stand: the document's bytes are rebuilt only by the save.
        const int rewrites = document->pdfDocument()->wholeFileRewrites();
        const auto halve = [](const QImage &image) { return ImageOps::resample(image, 0.5, ImageOps::Colour::Grey); };
        ASSERT_FALSE(ImageToolCommands::apply(undo, targets, halve, ImageToolCommands::resampleName()).isEmpty());

        const QString original = QStringLiteral("image 100 100 rgb 8"), mask = QStringLiteral("smask 100 100 gray 8"),
                      halved = QStringLiteral("image 50 50 gray 8"), halvedMask = QStringLiteral("smask 50 50 gray 8");
        // pdfimages lists an image for each page that draws it, so the single stored original and
        // its mask appear twice, giving four rows.
        const QStringList bothOriginal{original, mask, original, mask};
        // With the image scope the first page's picture alone is halved, and its rows come first
        // because the list follows the pages.
        const QStringList afterTool = test.scope == ImageToolCommands::Scope::Document
            ? QStringList{halved, halvedMask, halved, halvedMask}
            : QStringList{halved, halvedMask, original, mask};
        for (int round = 0; round < 2; ++round) {
            const auto [rows, holdsOriginal] = save(QStringLiteral("after the tool, round %1").arg(round));
            if (round == 0)
                EXPECT_EQ(document->pdfDocument()->wholeFileRewrites(), rewrites + 1);
            if (have(QStringLiteral("pdfimages")))
                EXPECT_EQ(rows, afterTool);
            EXPECT_EQ(holdsOriginal, test.originalKept);
            // Two halved grey pictures with their masks take at most 4 x 2,500 = 10,000 bytes
            // before compression, against more than 40,000 in the input, so half the old size is a
            // limit passed only if the original is really gone.
            if (!test.originalKept)
                EXPECT_LT(QFileInfo(path).size(), originalSize / 2);
            undo.undo();
            const auto [back, holdsBack] = save(QStringLiteral("undone, round %1").arg(round));
            if (have(QStringLiteral("pdfimages")))
                EXPECT_EQ(back, bothOriginal);
            // The original was absent from the file just written in the document cases, so the
            // document must have kept it for undo and must write it out again.
            EXPECT_TRUE(holdsBack);
            undo.redo();
        }
    }
}

// pdfimages' rows of the file: type, width, height, colour and bits per component of each image.
QStringList imageRows(const QString &pdf)
{
    QStringList rows;
    const QStringList lines = toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
    // The list starts with two heading lines, a row of names and a row of dashes, so the images
    // begin at index 2.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].simplified().split(u' ');
        // Lines with fewer than eight fields, such as the empty one after the last line break, are
        // passed over, which also keeps fields[7] in range. A line beginning 1 0 image 100 100 rgb
        // 3 8 becomes image 100 100 rgb 8: page, number and component count are dropped.
        if (fields.size() > 7)
            rows.append(QStringList{fields[2], fields[3], fields[4], fields[5], fields[7]}.join(u' '));
    }
    return rows;
}

TEST(ImageOpCommand, FolvexdocResamplesCropsAndMakesTransparentAsOneUndoStep)
{
    if (!have(QStringLiteral("pdfimages")) || !have(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdfimages and qpdf are needed to read the images written";
    QTemporaryDir dir;
    const QString in = ModelFixtures::writeFile(dir, QStringLiteral("in.pdf"), pageWithColourImage());
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    const QStringList common{QStringLiteral("image-op"), in, QStringLiteral("-o"), out, QStringLiteral("--page"),
                             QStringLiteral("1"), QStringLiteral("--index"), QStringLiteral("1")};
    // Splits at single spaces, so no argument given this way may itself contain a space. Each run
    // starts from the untouched input and overwrites the output.
    const auto run = [&](const QString &arguments) {
        return folvexdoc(common + arguments.split(u' '));
    };

    // The image is drawn at 300 pixels to the inch, so asking for 150 halves it to 50 x 50.
    const ToolRun resampled = run(QStringLiteral("resample --ppi 150 --gray --jpeg 60"));
    ASSERT_EQ(resampled.status, 0) << qPrintable(resampled.err);
    EXPECT_EQ(resampled.out, QStringLiteral("image 1 1 50 50 8 gray jpeg\nundo Resample Image\n"));
    EXPECT_EQ(imageRows(out), QStringList{QStringLiteral("image 50 50 gray 8")});
    EXPECT_TRUE(toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out}).contains(QStringLiteral(" jpeg ")));
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    // Here the tool runs and is undone before the file is written, so the output holds the
    // original size and colours again.
    ASSERT_EQ(run(QStringLiteral("resample --ppi 150 --gray --undo")).status, 0);
    EXPECT_EQ(imageRows(out), QStringList{QStringLiteral("image 100 100 rgb 8")});

    const ToolRun transparent = run(QStringLiteral("transparent 0 0 --tolerance 0.2"));
    ASSERT_EQ(transparent.status, 0) << qPrintable(transparent.err);
    // The picture keeps its 100 x 100 pixels and gains a mask of the same size, although the input
    // had none.
    EXPECT_TRUE(imageRows(out).contains(QStringLiteral("smask 100 100 gray 8"))) << qPrintable(imageRows(out).join(u'|'));

    // The arguments are two corners in page points. 100 to 112 is half of the 24 points across and
    // 100 to 124 the full height, which leaves 50 x 100 pixels.
    const ToolRun cropped = run(QStringLiteral("crop 100 100 112 124"));
    EXPECT_EQ(cropped.out, QStringLiteral("image 1 1 50 100 8 rgb flate\nundo Crop Image\n"));
    // This rectangle misses the picture, which ends at 124, so the driver must report a failure.
    // An operation it does not know ends with status 2 instead.
    EXPECT_NE(run(QStringLiteral("crop 400 400 410 410")).status, 0);
    EXPECT_EQ(run(QStringLiteral("spin 1")).status, 2);

    // With a budget of 1 million pixels a 1200 x 1000 picture is refused and nothing is written.
    const QByteArray config = dir.filePath(QStringLiteral("config")).toUtf8();
    // The folder has to exist before the settings file can be written into it.
    QDir().mkpath(dir.filePath(QStringLiteral("config/Folvex")));
    ModelFixtures::writeFile(dir, QStringLiteral("config/Folvex/Folvex.conf"), "[General]\nimageToolMegapixels=1\n");
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "q 240 0 0 200 100 100 cm /Im1 Do Q");
    // 1200 x 1000 gives 1,200,000 pixels, over the 1,000,000 that the settings file allows.
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 1200 /Height 1000 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8", QByteArray(1200 * 1000, '\x80'));
    const QString large = ModelFixtures::writeFile(dir, QStringLiteral("large.pdf"), pdf.build());
    const QString refusedOut = dir.filePath(QStringLiteral("refused.pdf"));
    const ToolRun refused = folvexdoc({QStringLiteral("image-op"), large, QStringLiteral("-o"), refusedOut,
                                       QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--index"),
                                       QStringLiteral("1"), QStringLiteral("adjust"), QStringLiteral("0"),
                                       QStringLiteral("0"), QStringLiteral("1")},
                                      [config] { setenv("XDG_CONFIG_HOME", config.constData(), 1); });
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("more than 1 million pixels"))) << qPrintable(refused.err);
    EXPECT_FALSE(QFile::exists(refusedOut));
}

// A page filled blue drawing a 100 x 100 red picture (its bottom ten rows yellow) over
// (100, 100)-(300, 300) whose left half lets the page show through: by a soft mask, a stencil
// mask or a colour key on its green left half. `placement` may turn or flip it in that square.
enum class MaskKind { Soft, Stencil, ColourKey };
QByteArray bluePageWithHalfTransparentPicture(MaskKind kind, const QByteArray &placement = "200 0 0 200 100 100")
{
    QByteArray pixels;
    // Row 0 is the top of the picture, so rows 90 to 99 are the bottom ten. With a colour key the
    // green test comes first and wins in those rows too. The explicit length of 3 is needed
    // because the zero bytes would otherwise end the string early.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            pixels.append(x < 50 && kind == MaskKind::ColourKey ? QByteArray("\x00\xff\x00", 3)
                          : y >= 90                           ? QByteArray("\xff\xff\x00", 3)
                                                              : QByteArray("\xdc\x14\x14", 3));
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    // The blue is painted over the whole page first, so it is what shows wherever the picture is
    // clear. placement is a full cm matrix of six numbers.
    pdf.setStream(5, "", "0 0 1 rg 0 0 612 792 re f q " + placement + " cm /Im1 Do Q");
    // Mask object 7: 100 rows of `row`.
    const auto maskOf = [&pdf](const QByteArray &entries, const QByteArray &row) {
        pdf.setStream(7, "/Type /XObject /Subtype /Image /Width 100 /Height 100 " + entries, row.repeated(100));
    };
    QByteArray maskEntries;
    switch (kind) {
    case MaskKind::Soft:
        maskEntries = " /SMask 7 0 R";
        // In a soft mask 0 is clear and 255 opaque, so columns 0 to 49 let the page through.
        maskOf("/ColorSpace /DeviceGray /BitsPerComponent 8", QByteArray(50, '\0') + QByteArray(50, '\xff'));
        break;
    case MaskKind::Stencil:
        // Samples of 1 keep the page: the left 48 columns of each 13-byte row.
        maskEntries = " /Mask 7 0 R";
        // At one bit a sample, 100 columns need 13 bytes, as each row is filled up to a whole
        // byte. Six bytes of ones make 48 columns, and the seven zero bytes cover the other 52 and
        // the four filler bits.
        maskOf("/ImageMask true /BitsPerComponent 1", QByteArray(6, '\xff') + QByteArray(7, '\0'));
        break;
    case MaskKind::ColourKey:
        // The pairs are the lowest and highest value for red, green and blue. Green (0, 255, 0)
        // lies within all three and is hidden; red (220, 20, 20) and yellow (255, 255, 0) already
        // fail on the first pair and stay visible.
        maskEntries = " /Mask [0 10 245 255 0 10]";
        break;
    }
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8" + maskEntries, pixels);
    return pdf.build();
}

// Resample and crop keep what a picture lets show through: the saved picture has a soft mask of
// its new size and the page's blue shows through its left part; undo brings the original back.
// Adjust and Make Transparent keep the mask too.
TEST(ImageOpCommand, TheToolsKeepThePicturesTransparency)
{
    if (!have(QStringLiteral("pdfimages")) || !have(QStringLiteral("qpdf")) || !have(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdfimages, qpdf and pdftoppm are needed to read the files written";
    struct Operation
    {
        const char *arguments;
        QStringList rows;
        int opaqueRight; // the right edge of the picture's opaque part, in points
    };
    const QStringList rgbWithMask{QStringLiteral("image 100 100 rgb 8"), QStringLiteral("smask 100 100 gray 8")};
    // 100 pixels over 200 points make 36 to the inch, so 18 halves them. The crop keeps 150 of the
    // 200 points, hence 75 columns and a right edge at 250. The last operation picks pixel (90,
    // 95), in the yellow rows, so the red that is tested later stays opaque.
    const Operation operations[] = {
        {"resample --ppi 18", {QStringLiteral("image 50 50 rgb 8"), QStringLiteral("smask 50 50 gray 8")}, 300},
        {"resample --ppi 18 --gray --jpeg 60",
         {QStringLiteral("image 50 50 gray 8"), QStringLiteral("smask 50 50 gray 8")}, 300},
        {"crop 100 100 250 300", {QStringLiteral("image 75 100 rgb 8"), QStringLiteral("smask 75 100 gray 8")}, 250},
        {"adjust 0 0.1 0.2", rgbWithMask, 300},
        {"transparent 90 95 --tolerance 0.1", rgbWithMask, 300},
    };
    // The expected rows are the same for the three kinds, so a stencil mask or a colour key has to
    // come out as a soft mask as well.
    for (const MaskKind kind : {MaskKind::Soft, MaskKind::Stencil, MaskKind::ColourKey}) {
        QTemporaryDir dir;
        const QString in = ModelFixtures::writeFile(dir, QStringLiteral("in.pdf"), bluePageWithHalfTransparentPicture(kind));
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        for (const Operation &operation : operations) {
            SCOPED_TRACE(std::string(operation.arguments) + ", mask kind " + std::to_string(int(kind)));
            const QStringList common{QStringLiteral("image-op"), in, QStringLiteral("-o"), out,
                                     QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--index"),
                                     QStringLiteral("1")};
            const ToolRun run = folvexdoc(common + QString::fromLatin1(operation.arguments).split(u' '));
            ASSERT_EQ(run.status, 0) << qPrintable(run.err);
            EXPECT_EQ(imageRows(out), operation.rows);
            EXPECT_TRUE(qpdfFindsNoErrors(out));
            // At 72 dpi one pixel is one point, but rows count from the top: row 592 is a height
            // of 792 - 592 = 200, halfway up the picture.
            const QImage page = firstPageRender(out, dir.filePath(QStringLiteral("page")), 72);
            ASSERT_EQ(page.size(), QSize(612, 792));
            // x = 130 lies in the left half, which runs from 100 to 200, or to 196 with the 48
            // columns of the stencil.
            EXPECT_EQ(page.pixel(130, 592), qRgb(0, 0, 255)) << "the page shows through";
            const QRgb opaque = page.pixel(operation.opaqueRight - 20, 592);
            // Compares blue with red instead of asking for an exact colour, because grey, JPEG and
            // the adjustment each change the shade. For grey the difference is near 0, for the
            // bare page it is 255.
            EXPECT_LT(qBlue(opaque) - qRed(opaque), 50) << "the picture hides the page";
            // Ten points past the right edge. After the crop this is x = 260, where the uncropped
            // picture would still be opaque.
            EXPECT_EQ(page.pixel(operation.opaqueRight + 10, 592), qRgb(0, 0, 255)) << "nothing drawn beside it";

            const QStringList undo{QStringLiteral("--undo")};
            ASSERT_EQ(folvexdoc(common + QString::fromLatin1(operation.arguments).split(u' ') + undo).status, 0);
            // Compared with the input's own rows, since a picture with a stencil or a colour key
            // has no smask row to begin with.
            EXPECT_EQ(imageRows(out), imageRows(in));
        }
    }
}

// A picture the page draws turned or flipped stays so after the tools, its transparency kept:
// pdftoppm shows the page through the same part, the picture's colours and its yellow edge where
// they were.
TEST(ImageOpCommand, ATurnedOrFlippedPictureStaysAsItWasDrawn)
{
    if (!have(QStringLiteral("qpdf")) || !have(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "qpdf and pdftoppm are needed to read the files written";
    struct Placement
    {
        const char *name;
        QByteArray matrix;
        QPoint clear, opaque, yellow; // pixels of the page drawn at 72 dpi
    };
    // The quarter turn sends an image point (u, v) to x = 300 - 200v, y = 100 + 200u. The clear
    // half, u below 0.5, thus covers heights 100 to 200, which are rows 592 to 692, and the yellow
    // edge, v below 0.1, lies at x from 280 to 300. The flip sends u to 300 - 200u, so the clear
    // half is on the right, from 200 to 300.
    const Placement placements[] = {
        {"a quarter turn to the left", "0 200 -200 0 300 100", {150, 650}, {150, 540}, {296, 540}},
        {"flipped left to right", "-200 0 0 200 300 100", {250, 600}, {150, 600}, {150, 688}},
    };
    // Loose limits, as resampling and rendering may shift a colour a little; the source red is
    // (220, 20, 20) and the yellow (255, 255, 0).
    const auto isRed = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 60 && qBlue(c) < 60; };
    const auto isYellow = [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 60; };
    for (const Placement &placement : placements) {
        QTemporaryDir dir;
        const QString in = ModelFixtures::writeFile(
            dir, QStringLiteral("in.pdf"), bluePageWithHalfTransparentPicture(MaskKind::Soft, placement.matrix));
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        // One operation changes the number of pixels and the other keeps it, so the placement is
        // checked for both.
        for (const char *operation : {"resample --ppi 18", "adjust 0 0 0"}) {
            SCOPED_TRACE(std::string(placement.name) + ", " + operation);
            const ToolRun run = folvexdoc(QStringList{QStringLiteral("image-op"), in, QStringLiteral("-o"), out,
                                                      QStringLiteral("--page"), QStringLiteral("1"),
                                                      QStringLiteral("--index"), QStringLiteral("1")}
                                          + QString::fromLatin1(operation).split(u' '));
            ASSERT_EQ(run.status, 0) << qPrintable(run.err);
            EXPECT_TRUE(qpdfFindsNoErrors(out));
            const QImage page = firstPageRender(out, dir.filePath(QStringLiteral("page")), 72);
            ASSERT_EQ(page.size(), QSize(612, 792));
            EXPECT_EQ(page.pixel(placement.clear), qRgb(0, 0, 255));
            EXPECT_TRUE(isRed(page.pixel(placement.opaque))) << std::hex << page.pixel(placement.opaque);
            EXPECT_TRUE(isYellow(page.pixel(placement.yellow))) << std::hex << page.pixel(placement.yellow);
        }
    }
}

// The dialog reads the picture on a worker: a masked one comes with its mask there too, the
// same pixels the tools change, laid as the page shows them when the picture is turned or
// flipped. The reading decodes on its own thread, after the document went.
TEST(ImageToolContentImages, TheDialogsReadingGivesAMaskedPicturesPixelsWithTheirMask)
{
    struct Placement
    {
        const char *name;
        QByteArray matrix;
        QPoint clear, opaque, yellow; // a pixel the mask hides, one it shows, one of the yellow rows
    };
    // Positions are in the 100 x 100 picture as the page shows it, with row 0 at the top. Turned
    // to the left, the clear left half ends up at the bottom, so (50, 90) is clear, and the yellow
    // bottom rows end up on the right, at column 95. Each yellow point lies in the opaque half, so
    // the mask does not hide it.
    const Placement placements[] = {
        {"upright", "200 0 0 200 100 100", {10, 50}, {90, 50}, {70, 95}},
        {"flipped left to right", "-200 0 0 200 300 100", {90, 50}, {10, 50}, {30, 95}},
        {"flipped upside down", "200 0 0 -200 100 300", {10, 50}, {90, 50}, {70, 4}},
        {"a quarter turn to the left", "0 200 -200 0 300 100", {50, 90}, {50, 10}, {95, 30}},
        {"a quarter turn to the right", "0 -200 200 0 100 300", {50, 10}, {50, 90}, {4, 70}},
        {"a half turn", "-200 0 0 -200 300 300", {90, 50}, {10, 50}, {30, 4}},
    };
    const qint64 budget = ImageToolCommands::kDefaultPixelBudget;
    for (const Placement &placement : placements) {
        SCOPED_TRACE(placement.name);
        // Both stand outside the block below so that they outlive the document, which is destroyed
        // at its end.
        std::function<QImage()> reading;
        QImage direct;
        {
            const auto document = ModelFixtures::opened(bluePageWithHalfTransparentPicture(MaskKind::Soft, placement.matrix));
            const auto page = document->pageAtIndex(0);
            page->processEmbeddedImages();
            const auto picture = page->imprints()->first();
            ASSERT_TRUE(RZImprintKinds::isPicture(picture->kind()));
            // Made while the document is still there, so it has to take along whatever it needs to
            // decode the picture later.
            reading = ImageToolCommands::pixelReadingWithin(picture, budget);
            direct = ImageToolCommands::pixelsWithin(picture, budget).value_or(QImage());
        }
        // An empty function would throw when called, so this is checked first.
        ASSERT_TRUE(reading);
        // The async policy forces a thread of its own; the default one could put the work off and
        // run it in get, on this thread.
        const QImage read = std::async(std::launch::async, reading).get();
        ASSERT_EQ(read.size(), QSize(100, 100));
        ASSERT_TRUE(read.hasAlphaChannel());
        // The worker's reading and the direct one must agree pixel for pixel, or the dialog would
        // show something other than what the tools change.
        EXPECT_EQ(read, direct);
        EXPECT_EQ(qAlpha(read.pixel(placement.clear)), 0);
        // Exact colours can be asked for here, since nothing was resampled or compressed with
        // loss.
        EXPECT_EQ(read.pixel(placement.opaque), qRgb(0xdc, 0x14, 0x14));
        EXPECT_EQ(read.pixel(placement.yellow), qRgb(0xff, 0xff, 0x00));
    }
}

// The Google Docs sample draws one 128 x 128 picture with a soft mask: resampled to 36 ppi the
// file shrinks, since the saved file no longer carries the original, and the mask is resampled too.
TEST(ImageOpCommand, ResamplingTheCorpusSampleMakesItsFileSmaller)
{
    const QString file = QStringLiteral("/work/shared/corpus/pypdf-samples__011-google-doc-document_google-doc-document.pdf");
    if (!QFile::exists(file))
        GTEST_SKIP() << "the shared corpus is not there";
    if (!have(QStringLiteral("pdfimages")) || !have(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdfimages and qpdf are needed to read the images written";
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    // The operation and its resolution are part of the common arguments, so the undo run differs
    // from the first by its last argument alone.
    const QStringList common{QStringLiteral("image-op"), file, QStringLiteral("-o"), out, QStringLiteral("--page"),
                             QStringLiteral("1"), QStringLiteral("--index"), QStringLiteral("1"),
                             QStringLiteral("--scope"), QStringLiteral("document"), QStringLiteral("resample"),
                             QStringLiteral("--ppi"), QStringLiteral("36")};
    const ToolRun run = folvexdoc(common);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // 48 pixels at 36 to the inch cover 96 points, at which 128 pixels make 96 to the inch: 128 x
    // 36 / 96 = 48. The extra parentheses are needed because commas inside braces would split the
    // macro's arguments.
    EXPECT_EQ(imageRows(out), (QStringList{QStringLiteral("image 48 48 rgb 8"), QStringLiteral("smask 48 48 gray 8")}));
    EXPECT_LT(QFileInfo(out).size(), QFileInfo(file).size());
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    ASSERT_EQ(folvexdoc(common + QStringList{QStringLiteral("--undo")}).status, 0);
    EXPECT_EQ(imageRows(out), imageRows(file));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
}

} // namespace
