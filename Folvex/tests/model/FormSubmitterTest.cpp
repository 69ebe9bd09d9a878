// A submit button's submission: the questions it asks, what it mails and sends, and how the
// reply is shown; the network through a fake transport here, a loopback server for folvexdoc.
#include "LoopbackHttp.h"
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/forms/SubmitTarget.h"
#include "platform/UserDefaults.h"
#include "services/submit/FormSubmitter.h"
#include "services/submit/SubmitTransport.h"


#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FakeTransport : public SubmitTransport
{
public:
    void send(const FormSubmission::Request &request, Handler handler) override
    {
        sent.append(request);
        m_handler = std::move(handler);
    }
    void abort() override { m_handler = {}; }
    // The reply comes, when a request still waits for one.
    void answer(const FormSubmission::Reply &reply, const QByteArray &body = {})
    {
        if (auto handler = std::exchange(m_handler, {}))
            handler(reply, body);
    }

    QList<FormSubmission::Request> sent;

private:
    Handler m_handler;
};

// A text field "a" and a submit button "send" whose SubmitForm action goes to `target` with `flags`.
QByteArray formWithSubmit(const QByteArray &target, int flags, const QByteArray &fieldEntries = "/V (x y)")
{
    return ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("a", fieldEntries),
          "/FT /Btn /T (send) /Ff 65536 /A << /S /SubmitForm /F << /FS /URL /F (" + target + ") >> /Flags "
              + QByteArray::number(flags) + " >>"}});
}

class FormSubmitterTest : public ::testing::Test
{
protected:
    // Opens the form and presses its button, answering questions with `answers` in turn.
    void press(const QByteArray &pdf, QList<int> answers = {})
    {
        document = ModelFixtures::opened(pdf);
        document->setFileURL(folder.filePath(u"form.pdf"_s));
        FormSubmitter::Host host;
        host.ask = [this, answers](const QString &message, const QString &, const QStringList &) mutable {
            asked.append(message);
            return answers.isEmpty() ? 2 : answers.takeFirst();
        };
        host.goToPage = [this](qint64 page) { wentTo = page; };
        host.mail = [this](const QString &path, const QString &to) {
            mailed = {path, to};
            return true;
        };
        host.progress = [this](bool running) { progress.append(running); };
        host.report = [this](const QString &line) { lines.append(line); };
        submitter = std::make_unique<FormSubmitter>(document, transport, defaults, host);
        submitter->submit(document->widgetsNamed(u"send"_s).value(0));
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"defaults.ini"_s)};
    FakeTransport transport;
    std::shared_ptr<RZPDFDocument> document;
    std::unique_ptr<FormSubmitter> submitter;
    QStringList asked, lines;
    QList<bool> progress;
    std::optional<qint64> wentTo;
    std::pair<QString, QString> mailed;
};

} // namespace

TEST_F(FormSubmitterTest, AnAddressIsAskedForUntilItIsAlwaysAllowed)
{
    press(formWithSubmit("https://example.org/f", 4), {2});
    EXPECT_EQ(asked, QStringList({u"Submit Form Data via Internet"_s}));
    EXPECT_TRUE(transport.sent.isEmpty()) << "Cancel sends nothing";

    lines.clear();
    press(formWithSubmit("https://user:secret@example.org/f", 4), {2});
    EXPECT_EQ(lines, QStringList({u"payload POST https://example.org/f application/x-www-form-urlencoded"_s}))
        << "no password is printed";

    press(formWithSubmit("https://example.org/f", 4), {1});
    ASSERT_EQ(transport.sent.size(), 1);
    EXPECT_EQ(transport.sent.first().body, "a=x%20y&send=") << "every field, the button too";
    EXPECT_EQ(defaults.objectForKey(u"allowedSubmitURLs"_s).toStringList(), QStringList({u"https://example.org/f"_s}));
    asked.clear();
    press(formWithSubmit("https://example.org/f", 4));
    EXPECT_TRUE(asked.isEmpty()) << "an allowed address is not asked again";
    asked.clear();
    press(formWithSubmit("https://EXAMPLE.org/f", 4));
    EXPECT_EQ(asked.size(), 1) << "another spelling is another address";
}

TEST_F(FormSubmitterTest, RepliesAreShownByTheirTypeAndFailuresAreNeverSuccess)
{
    defaults.setObject(u"allowedSubmitURLs"_s, QStringList{u"http://h/f"_s});
    const struct {
        FormSubmission::Reply reply;
        QByteArray body;
        QStringList lines;
    } cases[] = {
        {{200, u"200 OK"_s, "text/plain; charset=utf-8", 6, {}}, "thanks",
         {u"sent"_s, u"reply text/plain alert"_s, u"alert Response to Form Submission|thanks"_s}},
        {{200, u"200 OK"_s, "image/png", 1, {}}, "x",
         {u"sent"_s, u"reply image/png unexpected"_s,
          u"alert Unexpected Response|Received content of type 'image/png'. Please contact the form author or Folvex support."_s}},
        {{200, u"200 OK"_s, "text/html", 9, {}}, "<b>hi</b>",
         {u"sent"_s, u"reply text/html text"_s, u"alert Response to Form Submission|<b>hi</b>"_s}},
        {{0, {}, {}, 0, u"Connection refused"_s}, {},
         {u"alert Form Submit Failed|The form could not be sent: Connection refused"_s}},
    };
    for (const auto &c : cases) {
        lines.clear();
        press(formWithSubmit("http://h/f", 4));
        EXPECT_EQ(progress.value(progress.size() - 1), true) << "the progress sheet is up";
        transport.answer(c.reply, c.body);
        EXPECT_EQ(lines.mid(1), c.lines);
        EXPECT_EQ(progress.last(), false);
    }

    lines.clear();
    press(formWithSubmit("http://h/f", 4));
    submitter->cancel();
    transport.answer({200, u"200 OK"_s, "text/plain", 2, {}}, "ok");
    EXPECT_EQ(lines, QStringList({u"payload POST http://h/f application/x-www-form-urlencoded"_s}))
        << "a cancelled request shows nothing";
}

TEST_F(FormSubmitterTest, RequiredFieldsRefusedSchemesAndMail)
{
    press(formWithSubmit("https://h/f", 4, "/Ff 2"), {1});
    EXPECT_EQ(asked, QStringList({u"This document has form fields that are required but not yet filled."_s}));
    EXPECT_EQ(wentTo, 0);
    EXPECT_TRUE(lines.isEmpty());

    for (const QByteArray &target : {QByteArray("file:///etc/passwd"), QByteArray("javascript:alert(1)"), QByteArray("/relative")}) {
        lines.clear();
        press(formWithSubmit(target, 4));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().startsWith(u"alert Unable To Submit Form|URL scheme of '"_s)) << lines.first().toStdString();
    }

    lines.clear();
    press(formWithSubmit("mailto:forms@example.org", 32));
    EXPECT_EQ(mailed.second, u"forms@example.org"_s);
    EXPECT_TRUE(mailed.first.endsWith(u"/form.pdf_data.xfdf"_s)) << mailed.first.toStdString();
    QFile payload(mailed.first);
    ASSERT_TRUE(payload.open(QIODevice::ReadOnly));
    EXPECT_TRUE(payload.readAll().contains("<value>x y</value>"));
    EXPECT_TRUE(transport.sent.isEmpty());
}

namespace {

// A loopback web server: "/text" answers plain text, "/png" a picture, "/away" sends the
// client on to `awayPort`.
LoopbackHttp::Response formReply(const LoopbackHttp::Request &request, quint16 awayPort)
{
    if (request.target.startsWith("/png"))
        return {200, "\x89PNG", "Content-Type: image/png\r\n"};
    if (request.target.startsWith("/away"))
        return {302, {}, "Location: http://127.0.0.1:" + QByteArray::number(awayPort) + "/text\r\n"};
    return {200, "Thank you", "Content-Type: text/plain\r\n"};
}

class LoopbackForms : public LoopbackHttp
{
public:
    explicit LoopbackForms(quint16 awayPort = 0)
        : LoopbackHttp([awayPort](const Request &request) { return formReply(request, awayPort); }) { }
    QByteArray url(const char *path) const { return "http://127.0.0.1:" + QByteArray::number(port()) + path; }
    QList<QByteArray> bodies()
    {
        QList<QByteArray> bodies;
        for (const Request &request : requests())
            bodies.append(request.body);
        return bodies;
    }
};

class SubmitCommandTest : public FolderTest
{
protected:
    QStringList submit(const QByteArray &target, int flags, const QStringList &more = {})
    {
        const QString pdf = file(u"form.pdf"_s, formWithSubmit(target, flags, "/V (x y)"));
        const ToolRun run = folvexdoc(QStringList{u"submit"_s, pdf, u"--field"_s, u"send"_s} + more);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out.split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(SubmitCommandTest, SendsToALoopbackServerAndShowsItsReply)
{
    LoopbackForms elsewhere;
    LoopbackForms server(elsewhere.port());
    const QString text = QString::fromLatin1(server.url("/text"));
    EXPECT_EQ(submit(server.url("/text"), 4, {u"--answer"_s, u"submit"_s}),
              QStringList({u"payload POST %1 application/x-www-form-urlencoded"_s.arg(text), u"sent"_s,
                           u"reply text/plain alert"_s, u"alert Response to Form Submission|Thank you"_s}));
    ASSERT_EQ(server.bodies().size(), 1);
    EXPECT_EQ(server.bodies().first(), "a=x%20y&send=");

    // XFDF is posted as XML whose root is xfdf, with the identifiers and the fields.
    const QString allowed = path(u"allowed.ini"_s);
    EXPECT_EQ(submit(server.url("/png"), 32, {u"--answer"_s, u"always"_s, u"--allowed"_s, allowed}).mid(1, 2),
              QStringList({u"sent"_s, u"reply image/png unexpected"_s}));
    QXmlStreamReader xml(server.bodies().value(1));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), u"xfdf"_s);
    EXPECT_TRUE(server.bodies().value(1).contains("<ids"));
    EXPECT_TRUE(server.bodies().value(1).contains("<value>x y</value>"));
    EXPECT_EQ(submit(server.url("/png"), 32, {u"--allowed"_s, allowed}).value(1), u"sent"_s)
        << "an address always allowed is not asked again";

    const QStringList away = submit(server.url("/away"), 4, {u"--answer"_s, u"submit"_s});
    EXPECT_EQ(server.bodies().size(), 4);
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the data does not follow to another port";
    EXPECT_TRUE(away.last().startsWith(u"alert "_s)) << away.join(u'\n').toStdString();
    EXPECT_FALSE(away.contains(u"reply text/plain alert"_s));
}

TEST_F(SubmitCommandTest, ARefusedConnectionIsAnAlert)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/f";
    closed.close();
    const QStringList lines = submit(url, 4, {u"--answer"_s, u"submit"_s});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().startsWith(u"alert Form Submit Failed|The form could not be sent: "_s)) << lines.last().toStdString();
}

TEST(SubmitTarget, TheSheetShowsAButtonsTargetAndMakesItsActionAndFlags)
{
    SubmitTarget last;
    last.url = u"https://kept/"_s;
    last.type = SubmitTarget::Type::url;
    const SubmitTarget mail = SubmitTarget::of(u"mailto:me@example.org"_s, 5, last);
    EXPECT_EQ(mail.type, SubmitTarget::Type::email);
    EXPECT_EQ(mail.email, u"me@example.org"_s);
    EXPECT_TRUE(mail.url.isEmpty());
    EXPECT_TRUE(mail.includePdf && mail.includeIDTitle);
    EXPECT_EQ(mail.target(), u"mailto:me@example.org"_s);
    EXPECT_EQ(mail.privateFlags(), 7u);

    const SubmitTarget none = SubmitTarget::of({}, 0, last);
    EXPECT_EQ(none.url, u"https://kept/"_s) << "a button without a target shows the last contents";
    SubmitTarget neither;
    neither.url = u" https://typed/ "_s;
    EXPECT_EQ(neither.target(), u"https://typed/"_s) << "with neither kind chosen the URL field is the target";
    EXPECT_EQ(neither.privateFlags(), 2u);
}
