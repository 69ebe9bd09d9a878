/*
 * Runs two Edit menu commands on selected page text and checks both the page content and the
 * editing state. Each test writes a small PDF, opens it in a window, finds the page view's editing
 * object and sets a text selection on its dispatch. It then triggers the menu action and reads the
 * page's text again. The selection has to be in place before the action is triggered, because the
 * command works on it.
 */
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "ui/editing/InPlaceEditor.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TextEditActionsTest : public ::testing::Test
{
protected:
    // Windows are closed while the opener and its preferences still exist; the members are
    // destroyed after this.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    static QAction *menuItem(DocumentWindow &window, const QString &title) { return actionTitled(window, title); }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

// Edit ▸ Redact Block over selected text: the characters leave the content under a black box,
// and one undo gives them back.
TEST_F(TextEditActionsTest, RedactBlockTakesTheSelectedTextOutUnderABox)
{
    DocumentWindow *window = openInWindow(
        m_opener, ModelFixtures::writeFile(m_dir, u"redact.pdf"_s, PdfBuilder::withPages(2).build()));
    ASSERT_NE(window, nullptr);
    auto *editing = window->pageView()->findChild<PageViewEditing *>();
    ASSERT_NE(editing, nullptr);
    // "Folvex" on each page: from its "l" on page 1 to its "F" on page 2.
    editing->dispatch().textSelection().setStream({0, 1, 2, 0});
    QAction *redact = menuItem(*window, u"Redact Block"_s);
    ASSERT_NE(redact, nullptr);
    redact->trigger();

    const auto document = window->document();
    // Fetches the PDF page again on every call and prepares its text before reading, so that it
    // sees the content as it is after the command and after the undo. Surrounding white space is
    // dropped.
    const auto pageText = [&](int index) {
        const auto pdfPage = document->pageAtIndex(index)->pdfPage();
        pdfPage->prepareForSelection();
        return pdfPage->pageString().simplified();
    };
    // The stream {0, 1, 2, 0} runs from character 2 of page 0 to character 0 of page 1, both
    // included. The first page keeps characters 0 and 1, "Fo", and the second loses just its "F".
    EXPECT_EQ(pageText(0), u"Fo"_s);
    EXPECT_EQ(pageText(1), u"olvex"_s);
    EXPECT_EQ(document->undoManager().undoActionName(), u"Redact"_s);
    EXPECT_FALSE(editing->dispatch().textSelection().hasTextSelection());
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 1) << "a box over the characters";
    // A single undo must bring back the text on both pages and remove the box.
    document->undoManager().undo();
    EXPECT_EQ(pageText(0), u"Folvex"_s);
    EXPECT_EQ(pageText(1), u"Folvex"_s);
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 0);
}

// Edit ▸ Correct Text: the selected line becomes a text box, which is selected and opened on the
// selected characters; the page content no longer draws the line.
TEST_F(TextEditActionsTest, CorrectTextOpensTheNewTextBoxOnTheSelection)
{
    DocumentWindow *window = openInWindow(
        m_opener, ModelFixtures::writeFile(m_dir, u"correct.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    auto *editing = window->pageView()->findChild<PageViewEditing *>();
    ASSERT_NE(editing, nullptr);
    // Page 1 only, its characters 1 to 3.
    editing->dispatch().textSelection().setStream({0, 0, 1, 3});
    QAction *correct = menuItem(*window, u"Correct Text"_s);
    ASSERT_NE(correct, nullptr);
    correct->trigger();

    const auto page = window->document()->pageAtIndex(0);
    const auto pdfPage = page->pdfPage();
    pdfPage->prepareForSelection();
    // The line was the page's whole text, so nothing is left in the content once it has moved into
    // a box.
    EXPECT_EQ(pdfPage->pageString().simplified(), QString());
    ASSERT_EQ(editing->dispatch().selection().items().size(), 1);
    const auto box = editing->dispatch().selection().items().first();
    // The box holds the whole line although three characters were selected.
    EXPECT_EQ(box->searchStringRep(), u"Folvex"_s);
    ASSERT_NE(editing->inPlaceEditor().session(), nullptr);
    // The selection carries over into the box: characters 1 to 3 of "Folvex", counted from 0, are
    // "olv".
    EXPECT_EQ(editing->inPlaceEditor().session()->selectedText(), u"olv"_s);
}

} // namespace
