/*
 * Checks saving a document to a note service, from the panels up to the requests that a fake
 * server receives. The first test works the panel alone, the second runs the whole command from a
 * document window, and the third signs in through the sheet. The replies arrive through the event
 * loop, so the tests wait for a panel, a flag or a signal before they go on. Settings and stored
 * sign-in data have to be in place before a command or account is made from them.
 */
#include "model/ModelFixtures.h"
#include "model/noteexport/FakeNoteService.h"
#include "model/noteexport/MemorySecretStore.h"
#include "platform/UserDefaults.h"
#include "services/noteexport/NoteAccount.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/OpenWindowsCleanup.h"
#include "ui/noteexport/NoteSignInSheet.h"
#include "ui/noteexport/SaveToNoteCommand.h"
#include "ui/noteexport/SaveToNotePanel.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList items(const QComboBox &box)
{
    QStringList names;
    for (int index = 0; index < box.count(); ++index)
        names << box.itemText(index);
    return names;
}

TEST(SaveToNotePanelTest, FieldsNotebooksAndTheBarFollowThePanelsRules)
{
    QWidget window;
    SaveToNotePanel panel(&window);
    // The name comes without its extension already; a dot inside it belongs to the name.
    panel.beginSave(u"Q3.report"_s);
    EXPECT_EQ(panel.saveAsString(), u"Q3.report"_s);
    EXPECT_EQ(panel.titleString(), u"Q3.report"_s);

    // Given out of order on purpose: the pop-up sorts by name, while the second argument, "p",
    // picks Personal as the first choice.
    const std::vector<NoteServiceProtocol::Notebook> notebooks{{u"w"_s, u"Work"_s}, {u"a"_s, u"Archive"_s}, {u"p"_s, u"Personal"_s}};
    panel.setNotebooks(notebooks, u"p"_s);
    EXPECT_EQ(items(*panel.notebookPopUp()), (QStringList{u"Archive"_s, u"Personal"_s, u"Work"_s}));
    EXPECT_EQ(panel.notebookPopUp()->currentText(), u"Personal"_s);
    // Index 2 is Work in the sorted list but Personal in the list as given, so getting "w" back
    // shows that the guid follows the sorted order.
    panel.notebookPopUp()->setCurrentIndex(2);
    EXPECT_EQ(panel.saveToNotebookGuid(), u"w"_s);
    // Setting the same notebooks again must keep the user's choice, Work, and not fall back to the
    // default "p".
    panel.setNotebooks(notebooks, u"p"_s);
    EXPECT_EQ(panel.notebookPopUp()->currentText(), u"Work"_s);

    panel.showProgress(u"Minutes"_s);
    // QProgressBar ignores a value above its maximum, so a fraction over 1 has to be cut down to
    // full for the bar to reach its end.
    panel.setProgress(1.02f);
    EXPECT_EQ(panel.saveProgressIndicator()->value(), panel.saveProgressIndicator()->maximum());
    EXPECT_TRUE(panel.savingProgressLabel()->text().contains(u"Minutes"_s));
    QSignalSpy cancelled(&panel, &SaveToNotePanel::cancelSaving);
    panel.cancelSavingButton()->click();
    EXPECT_EQ(cancelled.size(), 1);

    QSignalSpy changeSignIn(&panel, &SaveToNotePanel::changeSignIn);
    panel.showSavePanel();
    panel.changeSignInButton()->click();
    EXPECT_EQ(changeSignIn.size(), 1);
    // The button both sends the signal and closes the panel with this result, which tells the
    // change of sign-in apart from a plain accept or reject.
    EXPECT_EQ(panel.saveAsPanel()->result(), SaveToNotePanel::kChangeSignIn);
}

class SaveToNoteWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The test writes these keys to the standard defaults, which outlive the fixture, and not
        // to m_defaults. Left there, they would switch the command on for later tests.
        for (const QString &key : {NoteServiceSettings::kServiceKey, NoteServiceSettings::kUserStoreKey,
                                   NoteServiceSettings::kConsumerKeyKey, NoteServiceSettings::kConsumerSecretKey})
            UserDefaults::standard().removeObject(key);
        closeWindowsAndDialogs(m_opener);
    }

    // The order matters: each member is built from the one before it, and destruction runs the
    // other way, so the opener goes first and the folder last.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(SaveToNoteWindowTest, TheCommandIsOffWithoutSettingsAndSavesThroughThePanels)
{
    // Answers by the name of the call. Any call not listed gets a user failure, so an unexpected
    // request can't pass for a success.
    FakeNoteService fake([](const FakeNoteService::Request &request) -> std::optional<QByteArray> {
        if (request.call == "getDefaultNotebook"_L1)
            return FakeNoteService::reply(request.call, FakeNoteService::notebook(u"g-p"_s, u"Personal"_s));
        if (request.call == "listNotebooks"_L1)
            return FakeNoteService::notebookList({{u"g-w"_s, u"Work"_s}, {u"g-p"_s, u"Personal"_s}});
        if (request.call == "createNote"_L1)
            return FakeNoteService::reply(request.call, FakeNoteService::notebook(u"n"_s, u"n"_s));
        return FakeNoteService::userFailure(request.call, 3, u"authenticationToken"_s);
    });
    DocumentWindow *window = openInWindow(m_opener, ModelFixtures::writeFile(m_dir, u"Minutes.pdf"_s, ModelFixtures::pages(1)));
    ASSERT_TRUE(window);
    QMenu file;
    SaveToNoteCommand::addToMenu(&file, window);
    QAction *action = file.actions().constLast();
    EXPECT_FALSE(action->isEnabled());
    // Triggering a disabled action does nothing, hence no command on the window and no request to
    // the server.
    action->trigger();
    EXPECT_FALSE(SaveToNoteCommand::of(*window));
    EXPECT_TRUE(fake.requests().empty());

    UserDefaults::standard().setObject(NoteServiceSettings::kServiceKey, fake.url(u"/"_s).toString());
    UserDefaults::standard().setObject(NoteServiceSettings::kUserStoreKey, fake.url(u"/edam/user"_s).toString());
    UserDefaults::standard().setObject(NoteServiceSettings::kConsumerKeyKey, u"key"_s);
    UserDefaults::standard().setObject(NoteServiceSettings::kConsumerSecretKey, u"secret"_s);
    // The menu is never opened here, so its signal is sent by hand; that is when the action looks
    // at the settings again.
    Q_EMIT file.aboutToShow();
    EXPECT_TRUE(action->isEnabled());

    // Stands for an earlier sign-in, so the command can go straight to the save panel. The address
    // is percent-encoded because it is a value inside a string of pairs joined by "&".
    auto secrets = std::make_unique<MemorySecretStore>();
    secrets->items[NoteAccount::kKeychainItem] =
        "oauth_token=T1&edam_noteStoreUrl=" + QUrl::toPercentEncoding(fake.url(u"/notestore"_s).toString());
    auto *command = new SaveToNoteCommand(*window, NoteServiceSettings::from(UserDefaults::standard()), std::move(secrets));
    command->start();
    SaveToNotePanel &panel = command->panel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.saveAsPanel()->isVisible(); }, 10000));
    EXPECT_EQ(panel.saveAsString(), u"Minutes"_s);
    EXPECT_EQ(items(*panel.notebookPopUp()), (QStringList{u"Personal"_s, u"Work"_s}));
    EXPECT_EQ(panel.notebookPopUp()->currentText(), u"Personal"_s);

    QSignalSpy finished(&command->account(), &NoteAccount::documentFinished);
    panel.saveAsPanel()->accept();
    // Checked before the event loop runs again: accepting the panel has to show the progress at
    // once, not with the first reply.
    EXPECT_TRUE(panel.progressPanel()->isVisible());
    ASSERT_TRUE(finished.wait(20000));
    // The signal's first argument tells whether the save succeeded.
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(panel.progressPanel()->isVisible());
    EXPECT_EQ(fake.requests().back().call, u"createNote"_s);
}

TEST(NoteSignInSheetTest, TheCallbacksVerifierSignsInAndClosingTheSheetDoesNot)
{
    // The verifier is looked for first, so a request that carries it gets the access token A1 even
    // when its call is empty; other requests with an empty call get the request token R1.
    FakeNoteService fake([](const FakeNoteService::Request &request) -> std::optional<QByteArray> {
        if (request.headers.value("authorization").contains("oauth_verifier=\"V1\""))
            return QByteArray("oauth_token=A1&oauth_token_secret=");
        if (request.call.isEmpty())
            return QByteArray("oauth_token=R1&oauth_token_secret=RS");
        return FakeNoteService::userFailure(request.call, 3, u"authenticationToken"_s);
    });
    NoteServiceSettings settings;
    settings.serviceUrl = fake.url(u"/"_s);
    settings.userStoreUrl = fake.url(u"/edam/user"_s);
    settings.consumerKey = u"key"_s;
    settings.consumerSecret = u"secret"_s;
    MemorySecretStore secrets;
    NoteAccount account(settings, secrets);
    QWidget window;
    // Both rounds share one account. The second begins after a successful sign-in, so it also
    // checks that a sign-in broken off leaves the account logged out.
    for (const bool verified : {true, false}) {
        bool asked = false;
        account.requestSignIn([&](const QUrl &page) { asked = !page.isEmpty(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 10000));
        auto *sheet = new NoteSignInSheet(&window, account);
        QPointer<NoteSignInSheet> alive(sheet);
        sheet->open();
        // Made before the callback is handed over, so that the signal can't be missed.
        QSignalSpy loggedIn(&account, &NoteAccount::loggedIn);
        if (verified)
            sheet->reachedCallback(fake.url(u"/?oauth_token=R1&oauth_verifier=V1"_s));
        else
            sheet->reject();
        // A missing signal can only be shown by waiting, so the rejected round spends the full 300
        // ms and expects wait() to return false.
        EXPECT_EQ(loggedIn.wait(verified ? 10000 : 300), verified);
        EXPECT_EQ(account.isLoggedIn(), verified);
        EXPECT_EQ(secrets.items.count(NoteAccount::kKeychainItem), verified ? 1u : 0u);
        secrets.items.clear();
        // deleteLater() takes effect in the event loop. Sending the deferred deletions here makes
        // it happen now, and the QPointer then shows that the closed sheet disposed of itself.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
    }
}

} // namespace
