/*
 * Checks the signature sheet and its pad: the stroke width kept in the settings, the buttons that
 * follow the ink, and the PDF handed to the callback. Further tests send library shapes and pen
 * events straight to a pad and read the result from its ink model. Mouse strokes, pen strokes and
 * pictures all end up in that model.
 */
#include "ui/signature/SignaturePadSheet.h"

#include "model/library/LibraryDragCodec.h"
#include "model/library/LibraryPanelModel.h"
#include "model/signature/InkModel.h"
#include "platform/UserDefaults.h"
#include "ui/library/LibraryPanel.h"
#include "ui/signature/SignaturePad.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the tag of the first checked item, or 0 when none is checked.
int checkedTag(const SignaturePadSheet &sheet)
{
    for (QAction *item : sheet.widthPopUp()->menu()->actions()) {
        if (item->isChecked())
            return item->data().toInt();
    }
    return 0;
}

// Needs at least one point. The moves are built by hand with the left button listed as held but
// not as the cause of the event, as in a real drag; press, moves and release together make one
// stroke.
void drag(QWidget *pad, const QList<QPoint> &points)
{
    QTest::mousePress(pad, Qt::LeftButton, {}, points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, points[i], pad->mapToGlobal(points[i]), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(pad, &move);
    }
    QTest::mouseRelease(pad, Qt::LeftButton, {}, points.last());
}

TEST(SignaturePadSheetTest, StoredWidthsPickTheirItem)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.conf"_s));
    {
        // The inner scope destroys this sheet before the setting changes, so the next sheet has to
        // read the stored value when it is built. With nothing stored the width is 3.
        SignaturePadSheet sheet(defaults);
        EXPECT_EQ(sheet.strokeWidth(), 3);
        EXPECT_EQ(checkedTag(sheet), 3);
    }
    defaults.setObject(u"RZSignatureWidthPopUpButtonWidth"_s, 7);
    SignaturePadSheet sheet(defaults);
    // The stored 7 stays the width in use although the checked item is the one with tag 1.
    EXPECT_EQ(sheet.strokeWidth(), 7);
    EXPECT_EQ(checkedTag(sheet), 1);
    sheet.chooseWidth(5);
    EXPECT_EQ(sheet.strokeWidth(), 5);
    EXPECT_EQ(defaults.objectForKey(u"RZSignatureWidthPopUpButtonWidth"_s).toInt(), 5);
}

TEST(SignaturePadSheetTest, WritingEnablesApplyWhichHandsOverThePdf)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.conf"_s));
    SignaturePadSheet sheet(defaults);
    // Collects one entry per report, so the size of the list shows how often the callback ran.
    QList<std::pair<int, QByteArray>> outcomes;
    sheet.setCompletion([&](int outcome, const QByteArray &pdf) { outcomes.append({outcome, pdf}); });
    sheet.show();
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    EXPECT_FALSE(sheet.signButton()->isEnabled());

    drag(sheet.pad(), {{20, 20}, {120, 80}, {220, 40}});
    EXPECT_EQ(sheet.pad()->ink().strokes().size(), 1);
    EXPECT_TRUE(sheet.applyButton()->isEnabled());
    EXPECT_TRUE(sheet.signButton()->isEnabled());

    QTest::mouseClick(sheet.applyButton(), Qt::LeftButton);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].first, SignaturePadSheet::apply);
    const auto pdf = QBPDFDocument::initWithData(outcomes[0].second);
    ASSERT_TRUE(pdf);
    // The points span 200 by 60. A 3-wide line adds 3 and a margin of 1 on each side adds 2, which
    // makes 205 by 65.
    EXPECT_EQ(pdf->pageAtIndex(0)->mediaBox().size(), QSizeF(205, 65));
    EXPECT_FALSE(sheet.isVisible());

    // A second showing without a new callback reports nothing; cancel hands over no data.
    sheet.show();
    QTest::mouseClick(sheet.signButton(), Qt::LeftButton);
    EXPECT_EQ(outcomes.size(), 1);
    sheet.setCompletion([&](int outcome, const QByteArray &pdf) { outcomes.append({outcome, pdf}); });
    sheet.show();
    // An empty drawing takes the ink away, and the button must follow at once.
    sheet.setDrawing({});
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
}

} // namespace

TEST(SignaturePadSheetTest, LibraryShapesDroppedOrPastedBecomeThePicture)
{
    LibraryPanel panel;
    panel.setCategory(LibraryPanelModel::shapes);
    SignaturePad pad;
    // Builds the payload of one dragged library cell. The refused cases below each change a single
    // part of a cell that is otherwise accepted: the token, the category or the row.
    const auto cell = [&](QByteArray token, int category, qsizetype row) {
        return LibraryDragCodec::mimeData({std::move(token), category, row, 0, 3});
    };
    // Cells of no panel here, stamps (not page objects) and rows past the end are not taken.
    EXPECT_FALSE(pad.insertFrom(*cell("elsewhere", LibraryPanelModel::shapes, 0)));
    EXPECT_FALSE(pad.insertFrom(*cell(panel.token(), LibraryPanelModel::stamps, 0)));
    EXPECT_FALSE(pad.insertFrom(*cell(panel.token(), LibraryPanelModel::shapes, 99)));
    EXPECT_FALSE(pad.ink().hasSignature());

    ASSERT_TRUE(pad.insertFrom(*cell(panel.token(), LibraryPanelModel::shapes, 0)));
    EXPECT_TRUE(pad.ink().hasPicture());
    // Whatever size the shape has in the library, its picture must fit into 400 by 150.
    EXPECT_LE(pad.ink().pictureSize().width(), 400);
    EXPECT_LE(pad.ink().pictureSize().height(), 150);

    // Emptying the ink first makes sure that the picture found at the end came from the paste.
    pad.ink().clear();
    // The clipboard takes ownership of the data, so the pointer is released to it and not kept.
    QApplication::clipboard()->setMimeData(cell(panel.token(), LibraryPanelModel::shapes, 1).release());
    QTest::keyClick(&pad, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(pad.ink().hasPicture());
}

TEST(SignaturePadSheetTest, ATabletPenWritesWhileItsTipPressesAndHoveringWritesNothing)
{
    // The device is static because the events refer to it by pointer, so it stays valid for as
    // long as anything may look at it.
    static const QPointingDevice pen(u"pen"_s, 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 1);
    SignaturePad pad;
    pad.ink().setStrokeWidth(4);
    const auto penStep = [&](QEvent::Type type, QPointF at, double pressure, Qt::MouseButtons buttons) {
        QTabletEvent event(type, &pen, at, pad.mapToGlobal(at), pressure, 0, 0, 0, 0, 0, {},
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        // Clearing the flag first means a true result can only come from the event being handled.
        // Qt may make a mouse event out of a pen event that nobody accepts, which would write the
        // stroke twice.
        event.setAccepted(false);
        QApplication::sendEvent(&pad, &event);
        return event.isAccepted();
    };
    // A pen over the pad before touching it writes nothing.
    penStep(QEvent::TabletMove, {50, 50}, 0, Qt::NoButton);
    EXPECT_TRUE(pad.ink().strokes().isEmpty());

    EXPECT_TRUE(penStep(QEvent::TabletPress, {10, 10}, 0.3, Qt::LeftButton)) << "no mouse event repeats the pen's";
    penStep(QEvent::TabletMove, {100, 60}, 0.6, Qt::LeftButton);
    penStep(QEvent::TabletMove, {200, 20}, 0.9, Qt::LeftButton);
    penStep(QEvent::TabletMove, {390, 140}, 0, Qt::LeftButton); // the tip lifted before its release came
    penStep(QEvent::TabletRelease, {200, 20}, 0, Qt::NoButton);
    penStep(QEvent::TabletMove, {300, 100}, 0, Qt::NoButton);
    ASSERT_EQ(pad.ink().strokes().size(), 1);
    // The ink runs from the press to the last point pressed: the box of a 4-wide line, 1 more each side.
    EXPECT_EQ(pad.ink().signatureBox(), QRectF(7, 7, 196, 56));
    EXPECT_TRUE(pad.ink().hasSignature());
}
