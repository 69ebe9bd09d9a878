/*
 * Tests the note export at two levels against FakeNoteService. NoteExportTest runs the folvexdoc
 * tool as a process and checks its printed lines, its exit status and the requests the fake
 * recorded. NoteAccountFlowTest drives NoteAccount in the test's own process through sign-in,
 * notebook listing and saving, waiting on its signals, with secrets kept in memory. Both mostly
 * use the responder from service(), where just the answer to createNote varies.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/noteexport/FakeNoteService.h"
#include "model/noteexport/MemorySecretStore.h"

#include "platform/SecretStore.h"
#include "services/noteexport/NoteAccount.h"
#include "services/noteexport/NoteServiceProtocol.h"
#include "services/noteexport/SignInBrowser.h"
#include "services/noteexport/THTTPClient.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ThriftBinary::Value;
namespace Field = NoteServiceProtocol::Field;

namespace {

// The service of the tests: no business account, the notebooks Work, Archive and Personal,
// Personal the default, and createNote answered as `createNote` says.
FakeNoteService::Responder service(std::function<std::optional<QByteArray>(const QByteArray &body)> createNote)
{
    // The responder is called on the fake's thread, so it keeps its own copy of createNote and
    // touches nothing of the test's.
    return [createNote](const FakeNoteService::Request &request) -> std::optional<QByteArray> {
        const QString &call = request.call;
        // Both sign-in steps use the same path and differ only in the authorization header: the
        // one with the verifier gets the access token, the one with a callback gets the request
        // token. The note store's address is built from the Host header, as the port is not known
        // when the responder is made. It is percent-encoded because it is a value in a form body.
        if (request.path == "/oauth" && request.headers.value("authorization").contains("oauth_verifier=\"V1\""))
            return QByteArray("oauth_token=A1&oauth_token_secret=&edam_noteStoreUrl=") +
                   QUrl::toPercentEncoding(u"http://%1/notestore"_s.arg(QString::fromLatin1(request.headers.value("host"))));
        if (request.path == "/oauth" && request.headers.value("authorization").contains("oauth_callback="))
            return QByteArray("oauth_token=R1&oauth_token_secret=RS&oauth_callback_confirmed=true");
        // A user failure here means that there is no business account; the client has to carry on
        // with the personal one.
        if (call == "authenticateToBusiness"_L1)
            return FakeNoteService::userFailure(call, 3, u"authenticationToken"_s);
        if (call == "revokeLongSession"_L1)
            return FakeNoteService::reply(call, {});
        if (call == "getDefaultNotebook"_L1)
            return FakeNoteService::reply(call, FakeNoteService::notebook(u"g-personal"_s, u"Personal"_s));
        if (call == "listNotebooks"_L1)
            return FakeNoteService::notebookList({{u"g-work"_s, u"Work"_s}, {u"g-archive"_s, u"Archive"_s},
                                                  {u"g-personal"_s, u"Personal"_s}});
        if (call == "createNote"_L1)
            return createNote(request.body);
        // An unexpected call gets a body that is not Thrift, so it fails at once and does not
        // hang.
        return QByteArray("not thrift");
    };
}

// The notebook struct serves as the created note as well: two strings, n1 and note.
std::optional<QByteArray> created(const QByteArray &)
{
    return FakeNoteService::reply(u"createNote"_s, FakeNoteService::notebook(u"n1"_s, u"note"_s));
}

class NoteExportTest : public FolderTest
{
protected:
    // Both stores are the same fake, told apart by their paths, and the token T1 on the command
    // line makes a sign-in unnecessary.
    ToolRun noteExport(const FakeNoteService &fake, const QString &pdf, const QStringList &more = {})
    {
        return folvexdoc(QStringList{u"note-export"_s, pdf, u"--note-store"_s, fake.url(u"/shard/s1/notestore"_s).toString(),
                                     u"--user-store"_s, fake.url(u"/edam/user"_s).toString(), u"--token"_s, u"T1"_s} +
                         more);
    }
    QString report() { return file(u"Report.pdf"_s, ModelFixtures::pages(2)); }
};

// Follows field ids downwards and steps into the first element whenever a field is a list. Thus
// resources, data, body gives the body of the first resource. A missing field or an empty list
// gives null, and the result points into the value passed in, which must outlive it.
const Value *fieldAt(const Value &value, std::initializer_list<qint16> ids)
{
    const Value *at = &value;
    for (const qint16 id : ids) {
        at = at ? at->field(id) : nullptr;
        if (at && at->type == ThriftBinary::Type::List)
            at = at->elements.empty() ? nullptr : &at->elements.front();
    }
    return at;
}

TEST_F(NoteExportTest, ANoteWithThePdfAttachedGoesToTheDefaultNotebook)
{
    FakeNoteService fake(service(created));
    const ToolRun run = noteExport(fake, report());
    ASSERT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
    const QStringList lines = run.out.trimmed().split(u'\n');
    ASSERT_GE(lines.size(), 6);
    // The service lists Work, Archive, Personal; the tool prints them sorted by name and then
    // selects the default.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{u"notebook Archive g-archive"_s, u"notebook Personal g-personal"_s,
                                            u"notebook Work g-work"_s, u"selected Personal"_s}));
    EXPECT_EQ(lines.last(), u"saved 1"_s);
    EXPECT_EQ(lines.at(lines.size() - 2), u"progress 1.00"_s);

    const auto requests = fake.requests();
    QStringList calls;
    for (const auto &request : requests) {
        calls << request.call;
        EXPECT_EQ(request.headers.value("content-type"), "application/x-thrift");
        EXPECT_EQ(request.headers.value("accept"), "application/x-thrift");
        EXPECT_EQ(request.headers.value("user-agent"), "Cocoa/THTTPClient");
        EXPECT_EQ(request.headers.value("content-length").toLongLong(), request.body.size());
    }
    // The calls come in just this order, and with a token given there is no /oauth request among
    // them.
    EXPECT_EQ(calls, (QStringList{u"authenticateToBusiness"_s, u"getDefaultNotebook"_s, u"listNotebooks"_s, u"createNote"_s}));

    const auto message = ThriftBinary::decodeMessage(requests.back().body);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->body.field(Field::kArgumentToken)->text(), u"T1"_s);
    const Value &note = *message->body.field(Field::kArgumentNote);
    const QByteArray pdf = fieldAt(note, {Field::kNoteResources, Field::kResourceData, Field::kDataBody})->bytes;
    // The hash is computed from the bytes that arrived, so it proves that the PDF came whole and
    // that both places naming the hash agree with it.
    const QByteArray md5 = QCryptographicHash::hash(pdf, QCryptographicHash::Md5);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(fieldAt(note, {Field::kNoteResources, Field::kResourceData, Field::kDataBodyHash})->bytes, md5);
    // The note's text refers to its attachment by the MD5 in upper-case hex, while toHex gives
    // lower case.
    EXPECT_TRUE(note.field(Field::kNoteContent)->text().contains(u"hash=\""_s + QString::fromLatin1(md5.toHex().toUpper()) + u'"'));
    EXPECT_EQ(fieldAt(note, {Field::kNoteResources, Field::kResourceMime})->text(), u"application/pdf"_s);
    EXPECT_EQ(fieldAt(note, {Field::kNoteResources, Field::kResourceAttributes, Field::kResourceAttributesFileName})->text(),
              u"Report.pdf"_s);
    EXPECT_EQ(fieldAt(note, {Field::kNoteAttributes, Field::kNoteAttributesSourceApplication})->text(), u"Folvex"_s);
    // The title is the file name without its extension; the attachment above keeps the full name.
    EXPECT_EQ(note.field(Field::kNoteTitle)->text(), u"Report"_s);
    EXPECT_EQ(note.field(Field::kNoteNotebookGuid)->text(), u"g-personal"_s);
    // Checked only where qpdf is installed, so the test also passes without it.
    if (have(u"qpdf"_s)) {
        EXPECT_TRUE(qpdfFindsNoErrors(file(u"sent.pdf"_s, pdf)));
    }
}

TEST_F(NoteExportTest, AUserFailureEndsTheSaveWithItsMessage)
{
    FakeNoteService fake(service([](const QByteArray &) { return FakeNoteService::userFailure(u"createNote"_s, 5, u"Note.title"_s); }));
    const ToolRun run = noteExport(fake, report(), {u"--notebook"_s, u"Work"_s, u"--title"_s, u"Minutes"_s});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(u"selected Work\n"_s));
    // The failure's parameter and code both reach the user, as "Note.title (5)".
    EXPECT_TRUE(run.out.endsWith(u"saved 0 An unknown error occurred: Note.title (5).\n"_s)) << run.out.toStdString();
}

TEST_F(NoteExportTest, AServiceThatNeverAnswersEndsTheSaveAfterTheStallLimit)
{
    FakeNoteService fake(service([](const QByteArray &) { return std::nullopt; }));
    QElapsedTimer clock;
    clock.start();
    const ToolRun run = noteExport(fake, report(), {u"--stall-limit"_s, u"1500"_s});
    // The time includes starting the tool, so it can prove only that the limit was not cut short.
    EXPECT_GE(clock.elapsed(), 1500) << "not given up before the limit";
    EXPECT_TRUE(run.out.endsWith(u"saved 0 The server did not answer.\n"_s)) << run.out.toStdString();
    // A limit of 0 is refused as a wrong argument with status 2, apart from the 1 of a save that
    // failed.
    EXPECT_EQ(noteExport(fake, report(), {u"--stall-limit"_s, u"0"_s}).status, 2);
}

TEST_F(NoteExportTest, CancellingMidwaySendsNoWholeNote)
{
    // A page drawing an image of incompressible samples: megabytes the fake takes slowly.
    QByteArray samples(3000 * 1000 * 3, Qt::Uninitialized);
    // 3000 by 1000 pixels of three bytes make 9,000,000 bytes, filled as 2,250,000 words with
    // nothing left over. The fixed seed gives the same image on every run.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(samples.data()), samples.size() / 4);
    PdfBuilder builder = ModelFixtures::onePage("/Resources << /XObject << /Im1 5 0 R >> >>", "q 300 0 0 100 0 0 cm /Im1 Do Q");
    builder.setStream(5, "/Type /XObject /Subtype /Image /Width 3000 /Height 1000 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      samples);
    const QString pdf = file(u"Large.pdf"_s, builder.build());
    // Taken slowly, the upload lasts long enough for the cancel at 0.3 to fall in the middle of
    // it.
    FakeNoteService fake(service(created), true);
    const ToolRun run = noteExport(fake, pdf, {u"--cancel-at"_s, u"0.3"_s});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.endsWith(u"saved 0\n"_s)) << run.out.toStdString();
    const auto requests = fake.requests();
    ASSERT_FALSE(requests.empty());
    // The headers announced the whole note, over nine million bytes since random samples do not
    // compress, but the body stopped short. The service thus never had a complete note to store.
    EXPECT_FALSE(requests.back().complete);
    EXPECT_GT(requests.back().headers.value("content-length").toLongLong(), 9000000);
}

class NoteAccountFlowTest : public FolderTest
{
protected:
    // Every address leads to the fake, and with key and secret filled in the settings count as
    // configured.
    NoteServiceSettings settings(const FakeNoteService &fake) const
    {
        NoteServiceSettings settings;
        settings.serviceUrl = fake.url(u"/"_s);
        settings.userStoreUrl = fake.url(u"/edam/user"_s);
        settings.consumerKey = u"key"_s;
        settings.consumerSecret = u"secret"_s;
        return settings;
    }
    static bool finished(NoteAccount &account, bool *saved, QString *message)
    {
        // The spy is made after the caller has started the save, so this relies on
        // documentFinished being sent from a later turn of the event loop. The two results are set
        // only when true is returned.
        QSignalSpy spy(&account, &NoteAccount::documentFinished);
        if (!spy.wait(20000))
            return false;
        *saved = spy.at(0).at(0).toBool();
        *message = spy.at(0).at(1).toString();
        return true;
    }

    // A member of the fixture, so it outlives the accounts that the tests make on their stack.
    MemorySecretStore secrets;
};

TEST_F(NoteAccountFlowTest, AStoredTokenSignsInWithItsNoteStoreAndAnUnreadableOneAsksForTheSheet)
{
    FakeNoteService fake(service(created));
    // The address is encoded because the stored item is a form body, in which its own special
    // characters could be misread.
    const QByteArray noteStore = QUrl::toPercentEncoding(fake.url(u"/shard/s1/notestore"_s).toString());
    secrets.items[NoteAccount::kKeychainItem] = "oauth_token=T1&oauth_token_secret=&edam_noteStoreUrl=" + noteStore;
    NoteAccount account(settings(fake), secrets);
    QSignalSpy loggedIn(&account, &NoteAccount::loggedIn);
    account.login();
    ASSERT_TRUE(loggedIn.wait(10000));
    QSignalSpy listed(&account, &NoteAccount::notebooksListed);
    account.listNotebooks();
    ASSERT_TRUE(listed.wait(10000));
    // The signal's second argument is the guid of the default notebook.
    EXPECT_EQ(listed.at(0).at(1).toString(), u"g-personal"_s);

    // Change Sign-In: the revoke's answer does not matter, the item goes and the sheet is next.
    bool signedOut = false;
    account.logoutIfLoggedIn([&] { signedOut = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedOut; }, 10000));
    EXPECT_FALSE(account.isLoggedIn());
    EXPECT_TRUE(secrets.items.empty());
    QSignalSpy sheet(&account, &NoteAccount::signInNeeded);
    // With the item gone there is no token to use, so the same login call now asks for the sheet.
    account.login();
    EXPECT_TRUE(sheet.wait(10000));

    // An item that cannot be parsed is treated like a missing one: the sheet is asked for again.
    secrets.items[NoteAccount::kKeychainItem] = "damaged";
    account.login();
    EXPECT_TRUE(sheet.wait(10000));
    EXPECT_FALSE(account.isLoggedIn());
}

TEST_F(NoteAccountFlowTest, WithoutConsumerKeyNothingIsSent)
{
    FakeNoteService fake(service(created));
    NoteServiceSettings unset = settings(fake);
    // One missing half of the pair is enough to leave the settings unconfigured.
    unset.consumerSecret.clear();
    EXPECT_FALSE(unset.isConfigured());
    NoteAccount account(unset, secrets);
    QSignalSpy sheet(&account, &NoteAccount::signInNeeded);
    account.login();
    // That something does not happen can only be shown by waiting a while; the fake's empty record
    // then confirms it.
    EXPECT_FALSE(sheet.wait(300));
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(NoteAccountFlowTest, BadRepliesAndUnlistedNotebooksEndTheSaveUnsaved)
{
    // Begins as a proper reply, and the padding alone is as long as the limit, so the total is
    // sure to exceed it.
    const QByteArray tooLarge = FakeNoteService::reply(u"createNote"_s, {}) + QByteArray(THTTPClient::kMaxReplySize, 'x');
    struct Case
    {
        const char *name;
        std::optional<QByteArray> reply;
        QString notebook;
    };
    const Case cases[] = {
        {"not thrift", QByteArray("<html>Bad gateway</html>"), u"g-work"_s},
        {"cut short", created({})->chopped(3), u"g-work"_s},
        {"over 16 MiB", tooLarge, u"g-work"_s},
        {"never listed", created({}), u"g-elsewhere"_s},
    };
    for (const Case &test : cases) {
        FakeNoteService fake(service([reply = test.reply](const QByteArray &) { return reply; }));
        NoteAccount account(settings(fake), secrets);
        QSignalSpy listed(&account, &NoteAccount::notebooksListed);
        // Connected before useToken, so that the sign-in leads straight to the listing. The list
        // has to be there first, since a save is checked against it.
        QObject::connect(&account, &NoteAccount::loggedIn, &account, &NoteAccount::listNotebooks);
        account.useToken(u"T1"_s, fake.url(u"/notestore"_s));
        ASSERT_TRUE(listed.wait(10000)) << test.name;
        // The document's copy comes in a private folder of its own, which goes with it.
        QTemporaryDir folder;
        const QString copy = ModelFixtures::writeFile(folder, u"copy.pdf"_s, ModelFixtures::pages(1));
        account.saveDocument(copy, test.notebook, u"Title"_s, u"Name"_s);
        // Starts as the opposite of what is expected, so the check below cannot pass on an
        // untouched value.
        bool saved = true;
        QString message;
        ASSERT_TRUE(finished(account, &saved, &message)) << test.name;
        EXPECT_FALSE(saved) << test.name;
        // The private folder is removed after a failed save too, so no copy of the document is
        // left behind.
        EXPECT_FALSE(QFile::exists(folder.path())) << test.name;
    }
}

TEST_F(NoteAccountFlowTest, AStalledUploadEndsWithTheServersSilence)
{
    // Only createNote goes unanswered; the listing still works, so the save gets as far as its
    // upload.
    FakeNoteService fake(service([](const QByteArray &) { return std::nullopt; }));
    NoteAccount account(settings(fake), secrets);
    // Milliseconds: short enough for the test, and well within the 20 seconds that finished waits.
    account.setStallLimit(300);
    QSignalSpy listed(&account, &NoteAccount::notebooksListed);
    QObject::connect(&account, &NoteAccount::loggedIn, &account, &NoteAccount::listNotebooks);
    account.useToken(u"T1"_s, fake.url(u"/notestore"_s));
    ASSERT_TRUE(listed.wait(10000));
    QTemporaryDir folder;
    account.saveDocument(ModelFixtures::writeFile(folder, u"copy.pdf"_s, ModelFixtures::pages(1)), {}, u"Title"_s, u"Name"_s);
    bool saved = true;
    QString message;
    ASSERT_TRUE(finished(account, &saved, &message));
    EXPECT_FALSE(saved);
    EXPECT_EQ(message, u"The server did not answer."_s);
}

} // namespace

namespace {

TEST_F(NoteAccountFlowTest, TheSignInSheetsVerifierBringsTheTokenIntoTheSecretStore)
{
    FakeNoteService fake(service(created));
    NoteAccount account(settings(fake), secrets);
    QUrl page;
    // The callback hands over the page to show, once the service has answered with the request
    // token R1.
    account.requestSignIn([&](const QUrl &authorise) { page = authorise; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isEmpty(); }, 10000));
    EXPECT_EQ(page, fake.url(u"/OAuth.action?oauth_token=R1"_s));
    const QByteArray authorization = fake.requests().front().headers.value("authorization");
    qsizetype at = 0;
    for (const QString &key : OAuth1::tokenRequestKeys()) {
        // The search for a key starts where the one before it was found, so a key that is missing
        // or out of order gives -1 and fails the check.
        const qsizetype found = authorization.indexOf(key.toLatin1() + "=\"", at);
        EXPECT_GT(found, at - 1) << key.toStdString() << " in " << authorization.constData();
        at = found;
    }

    QSignalSpy loggedIn(&account, &NoteAccount::loggedIn);
    // The verifier V1 is what makes the fake answer with the access token A1; the request has to
    // carry R1 along with it.
    account.completeSignIn(u"V1"_s);
    ASSERT_TRUE(loggedIn.wait(10000));
    EXPECT_TRUE(fake.requests().at(1).headers.value("authorization").contains("oauth_token=\"R1\""));
    // The secret store gets the token and the note store's address together, in the form a later
    // login reads.
    EXPECT_TRUE(secrets.items[NoteAccount::kKeychainItem].startsWith("oauth_token=A1&"));
    EXPECT_TRUE(secrets.items[NoteAccount::kKeychainItem].contains("&edam_noteStoreUrl=http%3A%2F%2F127.0.0.1"));
    std::size_t count = 0;
    QObject::connect(&account, &NoteAccount::notebooksListed, &account,
                     [&count](const auto &notebooks, const QString &) { count = notebooks.size(); });
    account.listNotebooks();
    // Three personal notebooks and none from a business, since that call is refused.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count == 3; }, 10000));

    // A sign-in refused at the service's page: signed out, nothing else asked.
    account.logoutIfLoggedIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !account.isLoggedIn(); }, 10000));
    page.clear();
    account.requestSignIn([&](const QUrl &authorise) { page = authorise; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isEmpty(); }, 10000));
    // Counted after the request token has come, so any further request would be due to the empty
    // verifier.
    const std::size_t asked = fake.requests().size();
    // An empty verifier means that the user refused: no token is asked for and the account stays
    // signed out.
    account.completeSignIn({});
    EXPECT_FALSE(loggedIn.wait(300));
    EXPECT_EQ(fake.requests().size(), asked);
    EXPECT_FALSE(account.isLoggedIn());
}

TEST(SignInBrowserTest, OnlyTheCallbackAddressEndsTheSheet)
{
    const QUrl callback(u"https://notes.example/"_s);
    EXPECT_TRUE(SignInBrowser::isCallback(QUrl(u"https://notes.example/?oauth_token=R1&oauth_verifier=V1"_s), callback));
    // An address with no path counts the same as one with "/".
    EXPECT_TRUE(SignInBrowser::isCallback(QUrl(u"https://notes.example?oauth_token=R1"_s), callback));
    // Scheme, host and path all have to match: these differ in the path, in http against https,
    // and in a host that merely begins like the right one. Comparing the text by its beginning
    // would let the last one through.
    EXPECT_FALSE(SignInBrowser::isCallback(QUrl(u"https://notes.example/OAuth.action?oauth_token=R1"_s), callback));
    EXPECT_FALSE(SignInBrowser::isCallback(QUrl(u"http://notes.example/?oauth_verifier=V1"_s), callback));
    EXPECT_FALSE(SignInBrowser::isCallback(QUrl(u"https://notes.example.evil/?oauth_verifier=V1"_s), callback));
}

} // namespace

namespace {

TEST_F(NoteAccountFlowTest, BusinessNotebooksAreListedAfterThePersonalOnesAndWrittenWithTheBusinessToken)
{
    // The responder needs the fake's own address, which exists only after the fake is made. The
    // pointer is filled in right after that, before the account below sends its first request.
    FakeNoteService *service = nullptr;
    FakeNoteService fake([&service](const FakeNoteService::Request &request) -> std::optional<QByteArray> {
        const QString &call = request.call;
        // The same fake plays both note stores, and the path tells which of them was asked.
        const bool business = request.path == "/business";
        if (call == "authenticateToBusiness"_L1)
            return FakeNoteService::reply(call, ThriftBinary::encode(Value::structure(
                {{Field::kAuthenticationToken, Value::string(u"B1"_s)},
                 {Field::kAuthenticationNoteStoreUrl, Value::string(service->url(u"/business"_s).toString())}})));
        if (call == "getDefaultNotebook"_L1)
            return FakeNoteService::reply(call, FakeNoteService::notebook(u"g-w"_s, u"Work"_s));
        if (call == "listNotebooks"_L1)
            return FakeNoteService::notebookList({{business ? u"g-bw"_s : u"g-w"_s, u"Work"_s}});
        return created({});
    });
    service = &fake;
    NoteAccount account(settings(fake), secrets);
    std::vector<NoteServiceProtocol::Notebook> listed;
    bool done = false;
    QObject::connect(&account, &NoteAccount::notebooksListed, &account, [&](const auto &notebooks, const QString &) {
        listed = notebooks;
        done = true;
    });
    QObject::connect(&account, &NoteAccount::loggedIn, &account, &NoteAccount::listNotebooks);
    account.useToken(u"T1"_s, fake.url(u"/notestore"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ASSERT_EQ(listed.size(), 2u);
    // The personal notebook comes first, the business one after it.
    EXPECT_EQ(listed[0].guid, u"g-w"_s);
    EXPECT_EQ(listed[1].guid, u"g-bw"_s);

    QTemporaryDir folder;
    // The guid alone decides where the note goes: g-bw was listed by the business store, so the
    // save must use that store's address and its token B1 in place of T1.
    account.saveDocument(ModelFixtures::writeFile(folder, u"copy.pdf"_s, ModelFixtures::pages(1)), u"g-bw"_s, u"T"_s, u"N"_s);
    bool saved = false;
    QString message;
    ASSERT_TRUE(finished(account, &saved, &message));
    EXPECT_TRUE(saved);
    const auto request = fake.requests().back();
    EXPECT_EQ(request.path, "/business");
    EXPECT_EQ(ThriftBinary::decodeMessage(request.body)->body.field(Field::kArgumentToken)->text(), u"B1"_s);
}

} // namespace
