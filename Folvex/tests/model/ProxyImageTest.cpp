#include "ModelFixtures.h"
#include "model/pageview/PageViewFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page drawing one 2 x 1 pixel image at (100, 100), 100 x 50 points.
std::shared_ptr<RZPDFPage> pageWithOneImage(std::shared_ptr<RZPDFDocument> &document)
{
    document = ModelFixtures::opened(ModelFixtures::pageDrawingOneImage());
    const auto page = document->pageAtIndex(0);
    page->processEmbeddedImages();
    return page;
}

std::shared_ptr<RZPDFProxyImageImprint> firstProxy(RZPDFPage &page)
{
    return std::dynamic_pointer_cast<RZPDFProxyImageImprint>(page.imprints()->at(0));
}

} // namespace

TEST(ProxyImage, PointsFollowThePlacementAndEditsRewriteTheContent)
{
    std::shared_ptr<RZPDFDocument> document;
    const auto page = pageWithOneImage(document);
    const auto proxy = firstProxy(*page);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->geometry().controlPoints().points(), (QList<QPointF>{{100, 100}, {100, 150}, {200, 150}, {200, 100}}));
    EXPECT_FALSE(proxy->storedForm().color());

    ASSERT_TRUE(proxy->transformContent(QTransform::fromTranslate(10, 20)));
    EXPECT_EQ(proxy->geometry().bounds(), QRectF(110, 120, 100, 50));
    ASSERT_TRUE(proxy->positionInteractableIn(QRectF(10, 20, 5, 40)));
    EXPECT_EQ(proxy->geometry().drawnBounds(), QRectF(10, 20, 5, 40));

    // The page content now places the image there: read again, the proxy says so.
    const auto reread = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    const auto again = reread->pageAtIndex(0);
    again->processEmbeddedImages();
    EXPECT_EQ(firstProxy(*again)->geometry().bounds(), QRectF(10, 20, 5, 40));
}

TEST(ProxyImage, BecomesAPictureObjectInItsPlace)
{
    std::shared_ptr<RZPDFDocument> document;
    const auto page = pageWithOneImage(document);
    const auto picture = firstProxy(*page)->imageImprint();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->className(), QStringLiteral("RZPDFImprint"));
    EXPECT_EQ(picture->geometry().drawnBounds(), QRectF(100, 100, 100, 50));
}

TEST(ProxyImage, WithoutPageOrContentNothingChanges)
{
    std::shared_ptr<RZPDFDocument> document;
    const auto page = pageWithOneImage(document);
    const auto detached = RZPDFProxyImageImprint::imprintWithPDFImage(firstProxy(*page)->pdfImage(), nullptr);
    EXPECT_FALSE(detached->transformContent(QTransform::fromTranslate(1, 1)));
    EXPECT_FALSE(detached->canRemoveFromContent());
    EXPECT_EQ(detached->geometry().bounds(), QRectF(100, 100, 100, 50));
}

// Dragging a proxy moves its image in the content, like any page object's drag; a dragged
// handle places it in the new box. The page draws its content again.
TEST(ProxyImage, TransformsAndHandlesMoveTheImageInTheContent)
{
    std::shared_ptr<RZPDFDocument> document;
    const auto page = pageWithOneImage(document);
    const auto proxy = firstProxy(*page);
    const quint64 generation = page->zoomedGeneration();
    RZPDFImprint &object = *proxy;
    object.setDragType(1);
    object.geometry().transform(QTransform::fromTranslate(10, 20));
    object.setDragType(0);
    object.geometry().fixTransform();
    EXPECT_EQ(proxy->geometry().bounds(), QRectF(110, 120, 100, 50));
    EXPECT_GT(page->zoomedGeneration(), generation);
    EXPECT_TRUE(page->needsCacheRefresh());
    object.geometry().translateViaControlPoint(2, QSizeF(50, 0));
    EXPECT_EQ(proxy->geometry().bounds(), QRectF(110, 120, 150, 50));
    // A drag ending off whole points leaves the points on the image.
    object.geometry().transform(QTransform::fromTranslate(0.4, 0));
    object.geometry().fixTransform();
    EXPECT_EQ(proxy->geometry().controlPoints().drawnBounds(), proxy->geometry().bounds());
}

// Deleting a proxy takes its image out of the content as a step of the document's undo: undo
// puts the image back, redo takes it out again, and each time the page is drawn again.
TEST(ProxyImage, TheDocumentUndoesTheImagesRemoval)
{
    std::shared_ptr<RZPDFDocument> document;
    const auto page = pageWithOneImage(document);
    const auto proxy = firstProxy(*page);
    const auto content = [&] { return document->pdfDocument()->dataRepresentationForUpdatedDocument(); };
    const auto imageCount = [&](const QByteArray &pdf) {
        const auto reread = ModelFixtures::opened(pdf);
        reread->pageAtIndex(0)->processEmbeddedImages();
        return reread->pageAtIndex(0)->imprints()->size();
    };
    // Each change of the content has the page drawn again.
    quint64 generation = page->zoomedGeneration();
    const auto drawnAgain = [&] {
        const bool again = page->zoomedGeneration() > generation && page->needsCacheRefresh();
        page->clearPageCache();
        generation = page->zoomedGeneration();
        return again;
    };
    document->undoManager().removeAllActions();
    page->removeImprint(proxy);
    EXPECT_EQ(imageCount(content()), 0);
    EXPECT_TRUE(drawnAgain());
    ASSERT_TRUE(document->undoManager().canUndo());
    document->undoManager().undo();
    EXPECT_EQ(imageCount(content()), 1);
    EXPECT_TRUE(drawnAgain());
    document->undoManager().redo();
    EXPECT_EQ(imageCount(content()), 0);
    EXPECT_TRUE(drawnAgain());
}

TEST(ProxyImage, TextOverTheImageStaysWhenTheImageIsTakenOut)
{
    const auto document = ModelFixtures::opened(
        PageViewFixtures::pageWithImageAndFont("q 100 0 0 50 100 100 cm /Im1 Do Q BT /F1 24 Tf 110 115 Td (Folvex) Tj ET"));
    const auto page = document->pageAtIndex(0);
    page->processEmbeddedImages();
    const auto proxy = firstProxy(*page);
    ASSERT_TRUE(proxy && proxy->canRemoveFromContent());
    page->removeImprint(proxy);
    const auto reread = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    reread->pageAtIndex(0)->processEmbeddedImages();
    EXPECT_TRUE(reread->pageAtIndex(0)->imprints()->isEmpty());
    EXPECT_TRUE(reread->pageAtIndex(0)->pdfPage()->pageString().contains(u"Folvex"_s));
}
