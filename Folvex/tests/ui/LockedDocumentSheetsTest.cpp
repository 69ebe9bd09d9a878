// Insert Header & Footer and Save Optimized on a document that may not be changed: the owner
// password is asked for first, and the command goes on once it is given.
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/editing/PageMenuActions.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pagenumbers/HeaderFooterSheet.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/window/SaveOptimizedCommand.h"
#include "ui/window/SaveOptimizedSheet.h"

#include <QAction>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens a two-page document whose content may not be changed in a real document window, and offers
// helpers to wait for the owner-password sheet and answer it.
class LockedDocumentSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every right but changing the content (bit 4).
        const QByteArray locked = ModelFixtures::encrypted(ModelFixtures::pagesOfSizes({{300, 500}, {300, 500}}), {},
                                                           u"owner"_s, 0xFFFFFFFC & ~8u);
        m_window = openInWindow(m_opener, ModelFixtures::writeFile(m_dir, u"locked.pdf"_s, locked));
        ASSERT_NE(m_window, nullptr);
        // Guards the premise: if the document could be changed, no password would be needed and
        // the tests would prove nothing. A failed ASSERT in SetUp also keeps the test body from
        // running.
        ASSERT_FALSE(m_window->document()->permissions().canModify());
    }
    // Windows are closed while the opener and the preferences it refers to still exist.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // The owner-password sheet once it is up; none when it does not come.
    QInputDialog *passwordSheet() const
    {
        OwnerPasswordCommand &password = m_window->ownerPassword();
        // The result of the wait is not needed: after five seconds without a sheet, sheet() is
        // still null and the callers check for that.
        QTest::qWaitFor([&] { return password.sheet() != nullptr; }, 5000);
        return password.sheet();
    }

    // Answers the owner-password sheet with `password`; false when no sheet came.
    bool answerPassword(const QString &password) const
    {
        QInputDialog *sheet = passwordSheet();
        if (!sheet)
            return false;
        // The text has to be set before accept(), which hands it on as the answer.
        sheet->setTextValue(password);
        sheet->accept();
        return true;
    }

    // Each member uses the one before it: the directory holds the preferences file, and the opener
    // needs the preferences.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
    DocumentWindow *m_window = nullptr;
};

TEST_F(LockedDocumentSheetsTest, HeaderAndFooterAsksForTheOwnerPasswordThenOpensItsSheet)
{
    RZPDFDocDisplay *display = m_window->pageView();
    display->findChild<PageViewEditing *>()->pageActions().headerFooterAction()->trigger();
    ASSERT_NE(passwordSheet(), nullptr);
    EXPECT_EQ(m_window->findChild<HeaderFooterSheet *>(), nullptr) << "nothing before the password";
    // The wrong password comes first; the right one below can only be given if a sheet is there to
    // be answered again.
    ASSERT_TRUE(answerPassword(u"wrong"_s));
    EXPECT_EQ(m_window->findChild<HeaderFooterSheet *>(), nullptr) << "a wrong password grants nothing";
    ASSERT_TRUE(answerPassword(u"owner"_s));
    // Looked up without waiting: the command goes on as soon as the right password is accepted.
    auto *headerFooter = m_window->findChild<HeaderFooterSheet *>();
    ASSERT_NE(headerFooter, nullptr);
    EXPECT_TRUE(headerFooter->isVisible());
    headerFooter->reject();
}

TEST_F(LockedDocumentSheetsTest, SaveOptimizedAsksForTheOwnerPasswordAndCancelOpensNothing)
{
    SaveOptimizedCommand::run(*m_window, m_opener);
    QInputDialog *sheet = passwordSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    EXPECT_EQ(m_window->findChild<SaveOptimizedSheet *>(), nullptr);

    // A cancelled request leaves the command usable: run again, it asks again, and this time the
    // password leads on to the settings.
    SaveOptimizedCommand::run(*m_window, m_opener);
    ASSERT_TRUE(answerPassword(u"owner"_s));
    auto *settings = m_window->findChild<SaveOptimizedSheet *>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    settings->reject();
}

} // namespace
