// Edit ▸ Correct Recognized Text…: a popup under the selected recognised word mends it in the
// content, one undo step, and the text stays invisible.
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/commands/PageContentRun.h"
#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/editing/TextEditActions.h"
#include "ui/ocr/OcrCommands.h"
#include "ui/ocr/OcrCorrectionPopup.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens a page in a document window, lays a recognised line with a misspelt word over it, selects
// that word and hands back the menu item that mends it.
class OcrCorrectionTest : public ::testing::Test
{
protected:
    // Recognition on opening is off, so the only layer on the page is the one the test puts there.
    void SetUp() override { m_preferences.setOcrOnOpenDocument(false); }
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // A window on `pdf` whose first five characters are selected, and its Edit menu's item.
    QAction *selectFirstWord(const QByteArray &pdf)
    {
        m_window = openInWindow(m_opener, ModelFixtures::writeFile(m_dir, u"in.pdf"_s, pdf));
        if (!m_window)
            return nullptr;
        // Recognised as a run does it: the layer goes in as a page change of its own.
        if (recognised) {
            // One style for each of the eleven characters of "Hellp world", the space included.
            const OcrTextLine line{u"Hellp world"_s, 12, QList<OcrCharacterStyle>(11), QRectF(72, 600, 90, 14)};
            PageContentRun run(m_window->document(), {0}, u"Recognize Text"_s, [&line](RZPDFPage &page, qsizetype) {
                return std::optional<bool>(OcrTextLayer::apply(
                page, OcrTextLayer::layer(OcrTextLayer::readFrameSize(page.bounds().size(), 0), {line})));
            });
            // Runs to its end before the line, which the callback holds by reference, goes out of
            // scope.
            run.runToEnd();
            // Forgets the step that added the layer, so that anything found in the undo history
            // later comes from the correction.
            m_window->document()->undoManager().removeAllActions();
        }
        // From character 0 to character 4 of page 0, both included: the five letters of "Hellp".
        m_window->pageView()->findChild<PageViewEditing *>()->dispatch().textSelection().setStream({0, 0, 0, 4});
        TextEditActions::addToMenu(&m_edit, &m_window->textEditActions());
        // The menu is never opened here, so the signal is sent by hand to bring its items up to
        // date. The selection must be in place before that, as it decides whether the item is
        // enabled.
        emit m_edit.aboutToShow();
        return actionTitled(*m_window, u"Correct Recognized Text\u2026"_s);
    }

    // The text is prepared before it is read, and simplified() trims it and folds line ends and
    // runs of spaces, so the tests compare words and not layout.
    QString pageText() const
    {
        const auto pdfPage = m_window->document()->pageAtIndex(0)->pdfPage();
        pdfPage->prepareForSelection();
        return pdfPage->pageString().simplified();
    }

    // A test that wants a page without the layer sets this to false before it calls
    // selectFirstWord().
    bool recognised = true;
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
    DocumentWindow *m_window = nullptr;
    QMenu m_edit;
};

// A blank white scan: the only text on the page is the recognised layer, and nothing on it is
// blue, which the layer test below counts on.
const QByteArray whiteScan = ModelFixtures::scanPage({612, 792}, {61, 79}, char(0xFF));

TEST_F(OcrCorrectionTest, TheWordIsMendedInvisiblyAsOneUndoStep)
{
    QAction *item = selectFirstWord(whiteScan);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    auto *popup = m_window->pageView()->findChild<OcrCorrectionPopup *>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_GE(popup->width(), OcrCorrectionPopup::kMinimumWidth);
    // The field starts with the selected word only, not with the whole line.
    EXPECT_EQ(popup->field()->text(), u"Hellp"_s);
    popup->field()->setText(u"Hello"_s);
    QTest::keyClick(popup->field(), Qt::Key_Return);

    EXPECT_EQ(pageText(), u"Hello world"_s);
    const auto pdfPage = m_window->document()->pageAtIndex(0)->pdfPage();
    // The range covers all eleven characters of "Hello world", so the untouched word is checked
    // along with the mended one.
    EXPECT_TRUE(pdfPage->isOCRTextInRange({0, 11})) << "still invisible";
    qbpdf::UndoManager &undo = m_window->document()->undoManager();
    EXPECT_EQ(undo.undoActionName(), u"Correct Text"_s);
    undo.undo();
    EXPECT_EQ(pageText(), u"Hellp world"_s);
}

TEST_F(OcrCorrectionTest, EscapeChangesNothing)
{
    QAction *item = selectFirstWord(whiteScan);
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The popup deletes itself after Escape; the QPointer turns null when that happens, where a
    // plain pointer would be left dangling.
    QPointer popup = m_window->pageView()->findChild<OcrCorrectionPopup *>();
    ASSERT_NE(popup, nullptr);
    popup->field()->setText(u"Hello"_s);
    QTest::keyClick(popup->field(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }));
    EXPECT_EQ(pageText(), u"Hellp world"_s);
    // Holds only because selectFirstWord() emptied the undo history; an edit of any kind would
    // show up here.
    EXPECT_FALSE(m_window->document()->undoManager().canUndo());
}

TEST_F(OcrCorrectionTest, VisibleTextIsNotOffered)
{
    // The same selection now falls on the page's ordinary text. The item is still in the menu, but
    // it is disabled.
    recognised = false;
    QAction *item = selectFirstWord(ModelFixtures::pages(1));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
}

// Edit ▸ Show OCR Layer draws the recognised text in blue over the page, off again the same way.
TEST_F(OcrCorrectionTest, ShowOCRLayerDrawsTheRecognisedTextInBlue)
{
    ASSERT_NE(selectFirstWord(whiteScan), nullptr);
    // The selection is dropped first, since its highlight could be counted among the blue pixels.
    m_window->pageView()->findChild<PageViewEditing *>()->dispatch().textSelection().selectNoneText();
    OcrCommands::addToMenu(&m_edit, m_window);
    emit m_edit.aboutToShow();
    QAction *show = actionTitled(m_edit, u"Show OCR Layer"_s);
    ASSERT_NE(show, nullptr);
    ASSERT_FALSE(show->isChecked());
    // Counts clearly blue pixels in a picture of the viewport. It looks at every second pixel in
    // both directions, a quarter of them, which is enough to tell some from none.
    const auto bluePixels = [this] {
        const QImage shot = m_window->pageView()->viewport()->grab().toImage();
        qsizetype count = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor colour = shot.pixelColor(x, y);
                count += colour.blue() > 150 && colour.red() < 100 && colour.green() < 150;
            }
        return count;
    };
    EXPECT_EQ(bluePixels(), 0);
    show->trigger();
    EXPECT_TRUE(m_window->pageView()->showsOCRLayer());
    // The flag changes at once but the drawing may come later, so the blue is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bluePixels() > 0; }, 10000));
    // The check mark is brought up to date when the menu is about to show, not when the item is
    // triggered.
    emit m_edit.aboutToShow();
    EXPECT_TRUE(show->isChecked());
    show->trigger();
    EXPECT_FALSE(m_window->pageView()->showsOCRLayer());
    EXPECT_EQ(bluePixels(), 0);
}

} // namespace
