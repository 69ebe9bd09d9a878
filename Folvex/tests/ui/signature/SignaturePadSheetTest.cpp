#include "ui/signature/SignaturePadSheet.h"

#include "model/signature/InkModel.h"
#include "platform/UserDefaults.h"
#include "ui/signature/SignaturePad.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int checkedTag(const SignaturePadSheet &sheet)
{
    for (QAction *item : sheet.widthPopUp()->menu()->actions()) {
        if (item->isChecked())
            return item->data().toInt();
    }
    return 0;
}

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
        SignaturePadSheet sheet(defaults);
        EXPECT_EQ(sheet.strokeWidth(), 3);
        EXPECT_EQ(checkedTag(sheet), 3);
    }
    defaults.setObject(u"RZSignatureWidthPopUpButtonWidth"_s, 7);
    SignaturePadSheet sheet(defaults);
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
    EXPECT_EQ(pdf->pageAtIndex(0)->mediaBox().size(), QSizeF(205, 65));
    EXPECT_FALSE(sheet.isVisible());

    // A second showing without a new callback reports nothing; cancel hands over no data.
    sheet.show();
    QTest::mouseClick(sheet.signButton(), Qt::LeftButton);
    EXPECT_EQ(outcomes.size(), 1);
    sheet.setCompletion([&](int outcome, const QByteArray &pdf) { outcomes.append({outcome, pdf}); });
    sheet.show();
    sheet.setDrawing({});
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
}

} // namespace
