#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/PageScrollView.h"
#include "ui/document/PasswordSheet.h"
#include "ui/window/PageViewSeam.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Qt's limit on a widget's height.
constexpr int widgetHeightLimit = 16'777'215;
constexpr int slowMs = 20'000;

class DocumentWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Boxes the tests left open.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget))
                delete widget;
    }

    QString write(const QString &name, const QByteArray &data) { return ModelFixtures::writeFile(m_dir, name, data); }

    DocumentWindow *openOne(const QString &path)
    {
        m_opener.openFile(path);
        const auto windows = m_opener.windows();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    static QMessageBox *messageBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

    // Dark pixels of the page view as it is on screen.
    static int darkPixels(PageScrollView *view)
    {
        const QImage shot = view->viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 60;
        return dark;
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(DocumentWindowTest, AFileOpensIntoAWindowNamedAfterItAndItsPagesAppear)
{
    DocumentWindow *window = openOne(write(u"Two pages.pdf"_s, PdfBuilder::withPages(2).build()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Two pages.pdf (Page 1 of 2)"_s);
    EXPECT_TRUE(window->isVisible());
    PageScrollView *view = window->pageView();
    EXPECT_EQ(view->columnLayout().pageCount(), 2);
    // Placeholders first; the black rectangle each page draws once its image is in.
    EXPECT_EQ(darkPixels(view), 0);
    QTRY_VERIFY_WITH_TIMEOUT(view->hasImage(0), slowMs);
    EXPECT_GT(darkPixels(view), 100);
}

TEST_F(DocumentWindowTest, TwoThousandPagesScrollAsAVirtualColumn)
{
    DocumentWindow *window = openOne(write(u"long.pdf"_s, PdfBuilder::withPages(2000).build()));
    ASSERT_NE(window, nullptr);
    PageScrollView *view = window->pageView();
    const PageColumnLayout &layout = view->columnLayout();
    ASSERT_EQ(layout.pageCount(), 2000);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), layout.size().toSize().height() - view->viewport()->height());
    for (const QWidget *widget : window->findChildren<QWidget *>())
        EXPECT_LT(widget->height(), widgetHeightLimit);
    // Only the pages in sight and one beyond are asked for.
    const auto [first, last] = view->visiblePages();
    EXPECT_EQ(first, 0);
    EXPECT_LE(view->pendingRequests(), last - first + 1);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->visiblePages().second, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(view->hasImage(1999), slowMs);
    EXPECT_FALSE(view->hasImage(0));
    EXPECT_GT(darkPixels(view), 100);

    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->visiblePages().first, 0);
    // Page Down and Page Up go a page on or back.
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 1);
    EXPECT_EQ(window->windowTitle(), u"long.pdf (Page 2 of 2000)"_s);
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 0);
}

TEST_F(DocumentWindowTest, RemovingTheZoomedCacheDropsTheRendersOnTheWay)
{
    DocumentWindow *window = openOne(write(u"one.pdf"_s, PdfBuilder::withPages(1).build()));
    PageScrollView *view = window->pageView();
    view->viewport()->grab(); // drawing the page asks for its image
    ASSERT_EQ(view->pendingRequests(), 1);
    const qint64 seq = view->renderingSeq();
    window->hide(); // nothing draws the page again meanwhile
    view->removeZoomedCache();
    EXPECT_EQ(view->renderingSeq(), (seq + 1) % 1000);
    EXPECT_EQ(view->pendingRequests(), 0);
    QTest::qWait(300);
    EXPECT_FALSE(view->hasImage(0)) << "a dropped render delivers nothing";
    window->show(); // the next drawing asks again
    QTRY_VERIFY_WITH_TIMEOUT(view->hasImage(0), slowMs);
}

TEST_F(DocumentWindowTest, PointerMovesReachTheObserverInPageSpace)
{
    DocumentWindow *window = openOne(write(u"one.pdf"_s, PdfBuilder::withPages(1).build()));
    PageScrollView *view = window->pageView();
    std::vector<QPointF> locations;
    view->setPointerObserver([&](const std::shared_ptr<RZPDFPage> &page, const QPointF &location) {
        EXPECT_EQ(page, window->document()->pageAtIndex(0));
        locations.push_back(location);
    });
    const QRectF page = view->columnLayout().pageRect(0);
    const double scale = view->columnLayout().scale();
    // 100 points right of the page's left edge and 50 below its top: y up from the bottom.
    QTest::mouseMove(view->viewport(), (page.topLeft() + QPointF(100, 50) * scale).toPoint());
    QTest::mouseMove(view->viewport(), QPoint(1, 1)); // beside the page: nothing
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_NEAR(locations[0].x(), 100, 1 / scale + 1e-9);
    EXPECT_NEAR(locations[0].y(), 792 - 50, 1 / scale + 1e-9);
}

class PasswordSheetTest : public DocumentWindowTest
{
protected:
    PasswordSheet *shownSheet(DocumentWindow *window)
    {
        PasswordSheet *sheet = window->findChild<PasswordSheet *>();
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }
    void answer(DocumentWindow *window, const QString &password)
    {
        QTRY_VERIFY(shownSheet(window));
        PasswordSheet *sheet = shownSheet(window);
        sheet->passwordField()->setText(password);
        sheet->accept();
    }
    QString lockedFile()
    {
        return write(u"locked.pdf"_s, ModelFixtures::encrypted(PdfBuilder::withPages(2).build(), u"user"_s, u"owner"_s, 0xFFFFFFFC));
    }
};

TEST_F(PasswordSheetTest, WrongWrongRightOpensTheDocument)
{
    QPointer<DocumentWindow> window = openOne(lockedFile());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pageView()->columnLayout().pageCount(), 0);
    QTRY_VERIFY(shownSheet(window));
    EXPECT_EQ(shownSheet(window)->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(shownSheet(window)->promptLabel()->font().bold());

    answer(window, u"bad"_s);
    QTRY_VERIFY(shownSheet(window));
    const QLabel *prompt = shownSheet(window)->promptLabel();
    EXPECT_EQ(prompt->text(), u"Password Incorrect. Try Again."_s);
    EXPECT_TRUE(prompt->font().bold());
    EXPECT_EQ(prompt->font().pointSize(), 12);
    EXPECT_TRUE(shownSheet(window)->passwordField()->text().isEmpty());

    answer(window, QString()); // an empty one counts as wrong
    answer(window, u"user"_s);
    QTRY_COMPARE(window->pageView()->columnLayout().pageCount(), 2);
    EXPECT_EQ(window->document()->documentPassword(), u"user"_s);
    EXPECT_FALSE(shownSheet(window));
}

TEST_F(PasswordSheetTest, ThreeWrongPasswordsCloseTheDocumentASecondLater)
{
    QSignalSpy failed(&m_opener, &DocumentOpener::openFailed);
    QPointer<DocumentWindow> window = openOne(lockedFile());
    for (const QString &password : {u"a"_s, u"b"_s, u"c"_s})
        answer(window, password);
    EXPECT_EQ(failed.count(), 1);
    QTest::qWait(300);
    EXPECT_TRUE(window) << "closed too soon";
    QTRY_VERIFY_WITH_TIMEOUT(!window, 3000);
    EXPECT_EQ(messageBox(), nullptr);
}

TEST_F(PasswordSheetTest, CancelClosesTheDocumentAtOnce)
{
    QPointer<DocumentWindow> window = openOne(lockedFile());
    QTRY_VERIFY(shownSheet(window));
    shownSheet(window)->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 500);
}

TEST_F(DocumentWindowTest, TheRepairQuestionDecidesWhetherTheFileOpens)
{
    const QString path = write(u"damaged.pdf"_s, ModelFixtures::readableOnlyByRedrawing());
    QSignalSpy failed(&m_opener, &DocumentOpener::openFailed);
    for (const auto button : {QMessageBox::Cancel, QMessageBox::Ok}) {
        m_opener.openFile(path);
        QMessageBox *box = messageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().startsWith(u"Folvex was unable to process the original document."_s));
        EXPECT_TRUE(m_opener.hasDocuments()); // the read waits for the answer
        box->button(button)->click();
    }
    // Cancel: no window and no second error; OK: the repaired document in a window.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(m_opener.windows().size(), 1);
    EXPECT_EQ(messageBox(), nullptr);
}

TEST_F(DocumentWindowTest, AnUnreadableFileGetsOneErrorAndNoWindow)
{
    const QString path = write(u"garbage.pdf"_s, "not a PDF at all");
    m_opener.openFile(path);
    EXPECT_TRUE(m_opener.windows().isEmpty());
    QMessageBox *box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"garbage.pdf"_s);
    EXPECT_FALSE(m_opener.hasDocuments());
}

TEST_F(DocumentWindowTest, APageOpenScriptRunsOnlyWhenScriptingIsOn)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/AA << /O << /S /JavaScript /JS (var opened = 1;) >> >> >>");
    const QString path = write(u"script.pdf"_s, pdf.build());
    for (const bool enabled : {false, true}) {
        m_preferences.setRunPageOpenScripts(enabled);
        DocumentWindow *window = openOne(path);
        window->pageView()->viewport()->grab(); // draws the page once
        const auto engine = window->document()->pageAtIndex(0)->pdfPage();
        EXPECT_EQ(engine->jsOpenPageActionWasPerformed(), enabled);
        window->close();
    }
}

} // namespace
