#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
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
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    static QAction *menuItem(DocumentWindow &window, const QString &title)
    {
        for (QAction *action : window.findChildren<QAction *>())
            if (action->text() == title)
                return action;
        return nullptr;
    }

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
    const auto pageText = [&](int index) {
        const auto pdfPage = document->pageAtIndex(index)->pdfPage();
        pdfPage->prepareForSelection();
        return pdfPage->pageString().simplified();
    };
    EXPECT_EQ(pageText(0), u"Fo"_s);
    EXPECT_EQ(pageText(1), u"olvex"_s);
    EXPECT_EQ(document->undoManager().undoActionName(), u"Redact"_s);
    EXPECT_FALSE(editing->dispatch().textSelection().hasTextSelection());
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 1) << "a box over the characters";
    document->undoManager().undo();
    EXPECT_EQ(pageText(0), u"Folvex"_s);
    EXPECT_EQ(pageText(1), u"Folvex"_s);
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 0);
}

} // namespace
