#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "ui/editing/ImageToolDialog.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A 200 x 100 picture (a grey ramp on white) at (10, 10), 100 x 50 points: 144 dpi.
class ImageToolDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 50; x < 150; ++x)
            for (int y = 0; y < 100; ++y)
                image.setPixel(x, y, qRgb(x, x, x));
        const auto page = document->pageAtIndex(0);
        picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), page);
        picture->geometry().setRectControlPointsOrigin({10, 10}, {110, 60}, 0);
        page->imprints();
        page->insertImprint(picture);
    }

    // The picture is read on a worker thread; the dialog takes it on the event loop.
    static void read(ImageToolDialog &dialog)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isReading(); }));
        ASSERT_TRUE(dialog.hasPicture());
    }

    static QPushButton *button(ImageToolDialog &dialog, const QString &text)
    {
        for (QPushButton *each : dialog.findChildren<QPushButton *>())
            if (each->text() == text)
                return each;
        return nullptr;
    }

    static void press(ImageToolDialog &dialog, const QString &text)
    {
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == text)
                return button->click();
        FAIL() << qPrintable(text);
    }

    // The preview of a shown dialog, for the mouse.
    static QLabel *shownPreview(ImageToolDialog &dialog)
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        return dialog.findChild<QLabel *>();
    }

    static void send(QWidget *widget, QEvent::Type type, QPointF at)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &event);
    }

    QImage pixels() const { return picture->content().computeImageRep(); }

    std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(ModelFixtures::pages(1));
    qbpdf::UndoManager &undo = document->undoManager();
    std::shared_ptr<RZPDFImprint> picture;
};

// Until the picture is read only Cancel works and the preview says it waits; then the tool's
// controls come on, with the resolution of the picture read.
TEST_F(ImageToolDialogTest, TheDialogWaitsForThePictureWithOnlyCancelOn)
{
    ImageToolDialog dialog(ImageToolDialog::Tool::Resample, picture, undo, nullptr, nullptr);
    EXPECT_TRUE(dialog.isReading());
    EXPECT_FALSE(dialog.hasPicture());
    EXPECT_EQ(dialog.findChild<QLabel *>()->text(), u"Reading the picture…"_s);
    EXPECT_TRUE(button(dialog, u"Cancel"_s)->isEnabled());
    EXPECT_FALSE(button(dialog, u"Apply"_s)->isEnabled());
    EXPECT_FALSE(dialog.findChild<QSpinBox *>()->isEnabled());
    read(dialog);
    EXPECT_TRUE(button(dialog, u"Apply"_s)->isEnabled());
    EXPECT_TRUE(dialog.findChild<QSpinBox *>()->isEnabled());
    EXPECT_EQ(dialog.findChild<QSpinBox *>()->value(), 144);
    EXPECT_FALSE(dialog.findChild<QLabel *>()->pixmap().isNull());
}

// Closed while the worker still reads: the picture arrives for no one and nothing changes.
TEST_F(ImageToolDialogTest, ADialogClosedBeforeThePictureIsReadIsLeftAlone)
{
    for (int i = 0; i < 5; ++i) {
        ImageToolDialog dialog(ImageToolDialog::Tool::Adjust, picture, undo, nullptr, nullptr);
        dialog.show();
        ASSERT_TRUE(dialog.isReading()) << "the picture came before Cancel: nothing here is tested";
        press(dialog, u"Cancel"_s);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.hasPicture());
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(pixels().size(), QSize(200, 100));
}

// A picture that cannot be read (here: over the pixel budget) closes the dialog, which says so.
TEST_F(ImageToolDialogTest, APictureThatCannotBeReadClosesTheDialog)
{
    ImageToolDialog dialog(ImageToolDialog::Tool::Crop, picture, undo, nullptr, nullptr, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isReading(); }));
    EXPECT_TRUE(dialog.couldNotRead());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ImageToolDialogTest, CropTakesTheRectangleDraggedOnThePreview)
{
    ImageToolDialog dialog(ImageToolDialog::Tool::Crop, picture, undo, nullptr, nullptr);
    read(dialog);
    QLabel *preview = shownPreview(dialog);
    send(preview, QEvent::MouseButtonPress, {0, 0});
    send(preview, QEvent::MouseMove, {100, 100});
    press(dialog, u"Crop"_s);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(undo.undoActionName(), u"Crop Image"_s);
    EXPECT_EQ(pixels().size(), QSize(100, 100));
    EXPECT_EQ(picture->geometry().drawnBounds(), QRectF(10, 10, 50, 50));
}

TEST_F(ImageToolDialogTest, AdjustAppliesTheSlidersAndCancelChangesNothing)
{
    {
        ImageToolDialog cancelled(ImageToolDialog::Tool::Adjust, picture, undo, nullptr, nullptr);
        read(cancelled);
        press(cancelled, u"Cancel"_s);
        EXPECT_FALSE(undo.canUndo());
    }
    ImageToolDialog dialog(ImageToolDialog::Tool::Adjust, picture, undo, nullptr, nullptr);
    read(dialog);
    const auto sliders = dialog.findChildren<QSlider *>();
    ASSERT_EQ(sliders.size(), 3);
    sliders[1]->setValue(-100); // exposure: much darker
    press(dialog, u"Apply"_s);
    EXPECT_EQ(undo.undoActionName(), u"Adjust Image"_s);
    EXPECT_LT(qGray(pixels().pixel(5, 5)), 100);
}

TEST_F(ImageToolDialogTest, OnlyDeskewAndAdjustOffersTheSkew)
{
    const auto skewShown = [](ImageToolDialog &dialog) {
        dialog.show();
        return dialog.findChildren<QSlider *>().first()->isVisible();
    };
    ImageToolDialog adjust(ImageToolDialog::Tool::Adjust, picture, undo, nullptr, nullptr);
    read(adjust);
    EXPECT_FALSE(skewShown(adjust));
    ImageToolDialog deskew(ImageToolDialog::Tool::DeskewAndAdjust, picture, undo, nullptr, nullptr);
    read(deskew);
    EXPECT_TRUE(skewShown(deskew));
    deskew.findChildren<QSlider *>().first()->setValue(60);
    press(deskew, u"Apply"_s);
    EXPECT_EQ(undo.undoActionName(), u"Deskew and Adjust Image"_s);
}

TEST_F(ImageToolDialogTest, ResampleLowersTheResolutionToTheChosenPpi)
{
    ImageToolDialog dialog(ImageToolDialog::Tool::Resample, picture, undo, nullptr, nullptr);
    read(dialog);
    auto *ppi = dialog.findChild<QSpinBox *>();
    EXPECT_EQ(ppi->maximum(), 144);
    ppi->setValue(72);
    press(dialog, u"Apply to Document"_s);
    EXPECT_EQ(pixels().size(), QSize(100, 50));
}

// A page's pictures change one a turn under a progress dialog: its Cancel takes back what was
// done and the tool stays open; run to the end, they are one step.
TEST_F(ImageToolDialogTest, ApplyToPageShowsProgressAndCancelChangesNothing)
{
    const auto page = document->pageAtIndex(0);
    const auto other = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(pixels()), page);
    other->geometry().setRectControlPointsOrigin({200, 200}, {300, 250}, 0);
    page->insertImprint(other);
    ImageToolDialog dialog(ImageToolDialog::Tool::Resample, picture, undo, nullptr, nullptr);
    read(dialog);
    dialog.show();
    dialog.findChild<QSpinBox *>()->setValue(72);
    press(dialog, u"Apply to Page"_s);
    QProgressDialog *progress = dialog.runProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->maximum(), 2);
    // Stopped after the first picture changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() == 1; }));
    progress->findChild<QPushButton *>()->click();
    EXPECT_EQ(dialog.runProgress(), nullptr);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(pixels().size(), QSize(200, 100));
    EXPECT_EQ(other->content().computeImageRep().size(), QSize(200, 100)) << "the changed one is back";
    EXPECT_TRUE(dialog.isVisible());

    press(dialog, u"Apply to Page"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }));
    EXPECT_EQ(pixels().size(), QSize(100, 50));
    EXPECT_EQ(other->content().computeImageRep().size(), QSize(100, 50));
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(pixels().size(), QSize(200, 100));
}

// The picture is read back as drawn on white, so the mask shows only in the saved file
// (folvexdoc image-op's test); here: before a colour is clicked the preview shows the picture
// and the button takes no step.
TEST_F(ImageToolDialogTest, MakeTransparentShowsThePictureAndNeedsAClickedColour)
{
    {
        ImageToolDialog unpicked(ImageToolDialog::Tool::MakeTransparent, picture, undo, nullptr, nullptr);
        read(unpicked);
        const QImage shown = unpicked.findChild<QLabel *>()->pixmap().toImage();
        EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::white)) << "the picture shows before a colour is picked";
        press(unpicked, u"Make Transparent"_s);
        EXPECT_FALSE(undo.canUndo());
    }
    ImageToolDialog dialog(ImageToolDialog::Tool::MakeTransparent, picture, undo, nullptr, nullptr);
    read(dialog);
    send(shownPreview(dialog), QEvent::MouseButtonPress, {2, 2});
    press(dialog, u"Make Transparent"_s);
    EXPECT_EQ(undo.undoActionName(), u"Make Transparent"_s);
}

} // namespace
