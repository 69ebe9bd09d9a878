// The Edit menu's OCR layer removal in a document window: on the page shown or on every page,
// one undo step either way.
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/ocr/OcrCommands.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens a window on pages that each carry one recognised layer and counts the layers left in the
// whole document.
class OcrLayerCommandsTest : public ::testing::Test
{
protected:
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // A window on `pages` pages, each carrying a recognised layer.
    DocumentWindow *recognisedWindow(int pages)
    {
        DocumentWindow *window = openInWindow(m_opener, ModelFixtures::writeFile(m_dir, u"in.pdf"_s, ModelFixtures::pages(pages)));
        if (!window)
            return nullptr;
        // Five styles for the five characters of "Hello"; the same line goes on every page.
        const OcrTextLine line{u"Hello"_s, 12, QList<OcrCharacterStyle>(5), QRectF(72, 600, 60, 14)};
        for (qsizetype index = 0; index < pages; ++index) {
            RZPDFPage &page = *window->document()->pageAtIndex(index);
            OcrTextLayer::apply(page, OcrTextLayer::layer(OcrTextLayer::readFrameSize(page.bounds().size(), 0), {line}));
        }
        return window;
    }

    // Adds up the layers of all pages, so one number tells the removal from one page apart from
    // the removal from every page.
    qsizetype layers(DocumentWindow &window) const
    {
        qsizetype count = 0;
        for (qsizetype index = 0; index < window.document()->pageCount(); ++index)
            count += OcrTextLayer::layerCount(*window.document()->pageAtIndex(index));
        return count;
    }

    // Declared in order of use: the preferences file lies in the directory, and the opener needs
    // the preferences, so it is destroyed first.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(OcrLayerCommandsTest, TheMenuRemovesThePagesLayerOrEveryLayerAsOneUndoStep)
{
    DocumentWindow *window = recognisedWindow(3);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(layers(*window), 3);
    QMenu edit;
    OcrCommands::addToMenu(&edit, window);
    // The menu is not opened, so the signal is sent by hand to let the items see the document.
    emit edit.aboutToShow();

    QAction *page = actionTitled(edit, u"Remove OCR Layer"_s);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isEnabled());
    page->trigger();
    // The removal need not be finished when trigger() returns, so the count is waited for. Three
    // layers become two: only the page shown is touched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers(*window) == 2; }));

    QAction *all = actionTitled(edit, u"Remove OCR Layer from Document"_s);
    ASSERT_NE(all, nullptr);
    all->trigger();
    // Two pages still have a layer, and both lose it in this one command.
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers(*window) == 0; }));

    qbpdf::UndoManager &undo = window->document()->undoManager();
    // Both commands use the same step name, so the counts have to show which one is undone. They
    // run backwards from 0 to 2 to 3, and the two pages cleared together come back together.
    EXPECT_EQ(undo.undoActionName(), u"Remove OCR Layer"_s);
    undo.undo();
    EXPECT_EQ(layers(*window), 2);
    undo.undo();
    EXPECT_EQ(layers(*window), 3);
}

TEST_F(OcrLayerCommandsTest, WithoutADocumentTheItemsAreDisabled)
{
    QMenu edit;
    // With no window the items are still added, so the menu keeps its shape, and they are disabled
    // from the start, without aboutToShow being sent.
    OcrCommands::addToMenu(&edit, nullptr);
    for (const QString &title : {u"Remove OCR Layer"_s, u"Remove OCR Layer from Document"_s, u"Show OCR Layer"_s}) {
        QAction *action = actionTitled(edit, title);
        ASSERT_NE(action, nullptr) << qPrintable(title);
        EXPECT_FALSE(action->isEnabled());
    }
}

} // namespace
