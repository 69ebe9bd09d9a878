#include "model/ModelFixtures.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "support/PdfBuilder.h"
#include "model/view/editing/MouseDispatch.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The window's keys restack the object under a click, and undo restacks it back.
TEST(PageObjectActions, BringToFrontFromItsKeyAndUndo)
{
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R]", "");
    for (int i = 0; i < 3; ++i) {
        const int x = 100 + 30 * i;
        pdf.set(5 + i, "<< /Type /Annot /Subtype /Square /Rect [" + QByteArray::number(x) + " 300 "
                           + QByteArray::number(x + 120) + " 400] >>");
    }
    const auto document = RZPDFDocument::create();
    ASSERT_TRUE(OpenPipeline(document).readFromData(pdf.build(), DocumentType::pdf).opened);
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    display.resize(700, 900);
    display.setDocument(document);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    const auto page = document->pageAtIndex(0);
    const auto before = *page->imprints();
    ASSERT_EQ(before.size(), 3);

    // The part of the bottom square no other covers.
    const QPointF at = display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft()
                                                    + QPointF(110, 350));
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, display.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(display.viewport(), &event);
    }
    ASSERT_EQ(editing.dispatch().selection().items(), (QList{before.first()}));
    QTest::keyClick(&display, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->imprints()->last(), before.first());
    EXPECT_EQ(document->undoManager().undoActionName(), u"MenuMoveToFront"_s);
    QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(*page->imprints(), before);
}
