/*
 * Drives CNVJobController through whole jobs against a scripted transport, with no network.
 * FakeService records each request, asks the test's script for the reply and hands it back from
 * the event loop; goodService supplies a script that succeeds, in which single operations can be
 * replaced to make a job fail. The fixture writes the input file, configures the service and waits
 * for the saved or failed signal. The script must be set before a job starts, and the transport is
 * declared before the job so that it outlives it.
 */
#include "services/conversion/CNVJobController.h"

#include "platform/XmlElementTree.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The service, its token service and its storage, answering each request a turn of the event
// loop later from the script of the test.
class FakeService : public CNVTransport
{
public:
    using Answer = std::function<Reply(const Request &request)>;

    // The script is asked at once, so its counters advance in the order of sending; only the
    // delivery waits. The handler is shared between the timer and m_pending, which lets abort
    // empty it while the timer is still due.
    void send(const Request &request, Handler handler) override
    {
        requests.append(request);
        const Reply reply = answer(request);
        auto pending = std::make_shared<Handler>(std::move(handler));
        m_pending.append(pending);
        QTimer::singleShot(0, [pending, reply] {
            // Emptied before it is called, so a handler runs once at most, and an abort made from
            // inside it does not destroy the function being run.
            if (*pending)
                std::exchange(*pending, nullptr)(reply);
        });
    }
    void abort() override
    {
        // The timers still fire after this, but find their handlers empty and tell nothing.
        for (const auto &pending : std::exchange(m_pending, {}))
            *pending = nullptr;
    }
    // The operation of a service request, or "token", "block", "blocklist", "download".
    static QString operation(const Request &request)
    {
        // The method decides before the address is looked at: a POST counts as the token request
        // whatever its path.
        if (request.method == "POST")
            return u"token"_s;
        const QString query = request.url.query();
        // Tested before "comp=block", which is also contained in "comp=blocklist"; the other way
        // round the block list would count as one more block.
        if (query.contains(u"comp=blocklist"_s))
            return u"blocklist"_s;
        if (query.contains(u"comp=block"_s))
            return u"block"_s;
        if (request.url.path().startsWith(u"/result"_s))
            return u"download"_s;
        // What is left is named by the last part of its path: "/pox/CreateJob" gives "CreateJob".
        return request.url.path().section(u'/', -1);
    }
    QStringList operations() const
    {
        QStringList all;
        for (const Request &request : requests)
            all.append(operation(request));
        return all;
    }
    QList<Request> requestsOf(const QString &name) const
    {
        QList<Request> found;
        for (const Request &request : requests) {
            if (operation(request) == name)
                found.append(request);
        }
        return found;
    }

    QList<Request> requests;
    Answer answer;

private:
    QList<std::shared_ptr<Handler>> m_pending;
};

// Puts the body inside a root element with a default namespace, so the elements of every such
// reply are namespaced.
CNVTransport::Reply xml(const QByteArray &body, int status = 200)
{
    return {status, "<?xml version=\"1.0\"?><Reply xmlns=\"urn:svc\">" + body + "</Reply>", {}};
}

// A service whose job runs once, then completes; `change` alters one operation's answer.
FakeService::Answer goodService(std::map<QString, FakeService::Answer> changes = {})
{
    // Shared, because copies of the returned function must count the same polls. The first
    // GetJobInfo answers Running, the second Completed.
    auto polls = std::make_shared<int>(0);
    return [polls, changes](const CNVTransport::Request &request) -> CNVTransport::Reply {
        const QString operation = FakeService::operation(request);
        // A replaced operation skips the standard answer entirely; with GetJobInfo replaced, the
        // poll count stays at 0.
        if (const auto changed = changes.find(operation); changed != changes.end())
            return changed->second(request);
        // The token is percent-encoded as in a form: "tok%3D1" stands for "tok=1", the form
        // expected later in the request header.
        if (operation == "token"_L1)
            return {200, "wrap_access_token=tok%3D1&wrap_access_token_expires_in=600", {}};
        if (operation == "CreateJob"_L1)
            return xml("<CreateJobResult>job-7</CreateJobResult>");
        if (operation == "GetUploadUrls"_L1)
            return xml("<GetUploadUrlsResult>https://store.example/blob?sig=x</GetUploadUrlsResult>");
        if (operation == "blocklist"_L1)
            return {201, {}, {}};
        if (operation == "GetJobInfo"_L1) {
            const QByteArray state = ++*polls < 2 ? "Running" : "Completed";
            return xml("<GetJobInfoResult><JobId>job-7</JobId><State>" + state
                       + "</State><Completeness>40</Completeness><EstimatedWorkTime>PT30S</EstimatedWorkTime>"
                         "<PollInterval>PT1S</PollInterval></GetJobInfoResult>");
        }
        if (operation == "GetDownloadUrls"_L1)
            return xml("<GetDownloadUrlsResult>https://svc.example/result/1</GetDownloadUrlsResult>");
        if (operation == "download"_L1)
            return {200, "converted document", {}};
        // Operations without an answer of their own, such as StartJob and CancelJob, succeed with
        // an empty reply.
        return xml({});
    };
}

class CNVJobControllerTest : public ::testing::Test
{
protected:
    // The name is the same for each call, so a second call in one test overwrites the first file.
    QString fileOf(qint64 size)
    {
        const QString path = m_dir.filePath(u"Report.pdf"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }
    CNVJobController::Service service() const
    {
        CNVJobController::Service s{QUrl(u"https://svc.example/ConversionService.svc/pox"_s),
                                    QUrl(u"https://sts.example/issue/wrap/WRAPv0.9"_s), u"user"_s, u"secret"_s};
        s.minimumPollMs = 0;
        s.retryDelayMs = 1;
        return s;
    }
    // Runs a job to its end: the saved path, or the error.
    void run(CNVJobController &job, const QString &file, quint64 pages = 10)
    {
        // Both spies exist before start, since a refused job reports its failure while start is
        // still running. A failed ASSERT leaves only this method, with m_saved and m_error not
        // updated.
        QSignalSpy saved(&job, &CNVJobController::saved);
        QSignalSpy failed(&job, &CNVJobController::failed);
        ASSERT_TRUE(job.start(file, 13, pages, {QVariantMap{{u"languageCode"_s, u"LANG_GER"_s}, {u"languageEnabled"_s, true}}}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || !failed.isEmpty(); }, 10'000));
        m_saved = saved.isEmpty() ? QString() : saved.first().first().toString();
        m_error = failed.isEmpty() ? std::nullopt : std::optional(failed.first().first().value<CNVJobController::Error>());
        // Keeps the event loop turning after the final signal, so requests sent on its heels are
        // answered while the job still lives.
        QTest::qWait(20);
    }

    QTemporaryDir m_dir;
    FakeService m_fake;
    QString m_saved;
    std::optional<CNVJobController::Error> m_error;
};

} // namespace

// The whole job: a token, the file in blocks of at most 1 MiB that the block list names in
// order, the time to live of ten pages, polls until completed, and the result saved.
TEST_F(CNVJobControllerTest, AJobUploadsConvertsAndDownloads)
{
    m_fake.answer = goodService();
    CNVJobController job(service(), m_fake);
    QList<int> phases;
    QObject::connect(&job, &CNVJobController::phaseChanged, [&](int phase) { phases.append(phase); });
    QStringList details;
    QObject::connect(&job, &CNVJobController::statusChanged, [&] { details.append(job.statusDetail()); });
    // Two full blocks and five bytes over make three blocks, the last of them five bytes long.
    run(job, fileOf(CNVJobController::uploadMaxBlockSize * 2 + 5));
    ASSERT_FALSE(m_error) << qPrintable(m_error->suggestion);
    EXPECT_TRUE(m_saved.endsWith(u"/Report.docx"_s)) << qPrintable(m_saved);
    QFile result(m_saved);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), "converted document");
    EXPECT_EQ(phases, (QList<int>{100, 200, 300, 400}));
    // The exact list also shows what is absent: one token serves the whole job, nothing is sent
    // twice, and a completed job is not cancelled.
    EXPECT_EQ(m_fake.operations(),
              (QStringList{u"token"_s, u"CreateJob"_s, u"GetUploadUrls"_s, u"block"_s, u"block"_s, u"block"_s,
                           u"blocklist"_s, u"StartJob"_s, u"GetJobInfo"_s, u"GetJobInfo"_s, u"GetDownloadUrls"_s,
                           u"download"_s}));
    QStringList sentIDs;
    for (const auto &block : m_fake.requestsOf(u"block"_s)) {
        EXPECT_LE(block.body.size(), CNVJobController::uploadMaxBlockSize);
        // The ids are escaped in the address, so they are decoded here before being compared with
        // the plain text of the block list.
        sentIDs.append(QUrlQuery(block.url).queryItemValue(u"blockid"_s, QUrl::FullyDecoded));
    }
    const auto list = XmlElementTree::parse(m_fake.requestsOf(u"blocklist"_s).first().body);
    ASSERT_TRUE(list);
    QStringList listed;
    for (const XmlElement &latest : list->children)
        listed.append(latest.text);
    EXPECT_EQ(listed, sentIDs);
    const QUrlQuery start(m_fake.requestsOf(u"StartJob"_s).first().url);
    // Ten pages at ten seconds each make 100 seconds, written whole in the seconds field and not
    // carried over as 1M40S.
    EXPECT_EQ(start.queryItemValue(u"timeToLive"_s), u"P0Y0M0DT0H0M100S"_s);
    EXPECT_TRUE(start.queryItemValue(u"conversionParameters"_s, QUrl::FullyDecoded).contains(u"<Language>LANG_GER</Language>"_s));
    const auto create = m_fake.requestsOf(u"CreateJob"_s).first();
    EXPECT_EQ(create.headers.first().second, "WRAP access_token=\"tok=1\"");
    EXPECT_EQ(m_fake.requestsOf(u"token"_s).first().body,
              "wrap_name=user&wrap_password=secret&wrap_scope=https%3A%2F%2Fsvc.example%2FConversionService.svc%2Fpox");
    // The service's own estimate of PT30S is below the 100 seconds reckoned from the pages, so
    // 0:01:40 is still shown.
    EXPECT_FALSE(details.filter(u"Estimated time: 0:01:40 (actual time may vary)"_s).isEmpty())
        << "ten seconds a page until the service estimates more: " << qPrintable(details.join(u'|'));
    // rmdir removes only an empty folder, so the file has to go first.
    QFile::remove(m_saved);
    QDir().rmdir(QFileInfo(m_saved).absolutePath());
}

// Every way a job goes wrong ends in one error of domain "KRWDL", and a job the service knows
// is cancelled there.
TEST_F(CNVJobControllerTest, FailuresAreReportedAndTheJobCancelled)
{
    // The ResultCode of a failed job comes out as the error's own code; the other failures in the
    // table share the code 1000.
    const auto failedJob = [](const CNVTransport::Request &) {
        return xml("<GetJobInfoResult><State>Failed</State><ResultCode>15728896</ResultCode></GetJobInfoResult>");
    };
    // A cancel is expected once CreateJob has given an id. Only the "not XML" case fails at
    // CreateJob itself, so there is no job to cancel and cancelledThere is false.
    const struct
    {
        const char *name;
        std::map<QString, FakeService::Answer> changes;
        qint64 code;
        const char *suggestion;
        bool cancelledThere;
    } cases[] = {
        {"password protected", {{u"GetJobInfo"_s, failedJob}}, 15728896, "The PDF to convert was password protected", true},
        {"commit refused", {{u"blocklist"_s, [](const auto &) { return CNVTransport::Reply{403, {}, {}}; }}}, 1000,
         "not accepted", true},
        {"not XML", {{u"CreateJob"_s, [](const auto &) { return CNVTransport::Reply{200, "<html", {}}; }}}, 1000,
         "not XML", false},
        {"two downloads",
         {{u"GetDownloadUrls"_s, [](const auto &) {
               return xml("<GetDownloadUrlsResult>https://a/1</GetDownloadUrlsResult>"
                          "<GetDownloadUrlsResult>https://a/2</GetDownloadUrlsResult>");
           }}},
         1000, "Multiple download URLs", true},
        {"foreign upload address",
         {{u"GetUploadUrls"_s, [](const auto &) { return xml("<GetUploadUrlsResult>http://evil.example/x?a</GetUploadUrlsResult>"); }}},
         1000, "not its own", true},
        {"transport failure", {{u"StartJob"_s, [](const auto &) { return CNVTransport::Reply{0, {}, u"timed out"_s}; }}},
         1000, "timed out", true},
        {"abandoned",
         {{u"GetJobInfo"_s, [](const auto &) { return xml("<GetJobInfoResult><State>Abandoned</State></GetJobInfoResult>"); }}},
         1000, "ended the job", true},
    };
    for (const auto &c : cases) {
        // A service for each case, so that requests and polls are counted from zero and one case's
        // CancelJob is not taken for another's.
        FakeService fake;
        fake.answer = goodService(c.changes);
        CNVJobController job(service(), fake);
        QSignalSpy failed(&job, &CNVJobController::failed);
        QSignalSpy saved(&job, &CNVJobController::saved);
        ASSERT_TRUE(job.start(fileOf(10), 13, 1, {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty() || !saved.isEmpty(); }, 10'000)) << c.name;
        // Gives the CancelJob request time to go out, and a second failed signal time to show,
        // before both are counted.
        QTest::qWait(20);
        ASSERT_EQ(failed.size(), 1) << c.name;
        EXPECT_TRUE(saved.isEmpty()) << c.name;
        const auto error = failed.first().first().value<CNVJobController::Error>();
        EXPECT_EQ(error.domain, u"KRWDL"_s) << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_TRUE(error.suggestion.contains(QString::fromLatin1(c.suggestion))) << c.name << qPrintable(error.suggestion);
        EXPECT_EQ(fake.requestsOf(u"CancelJob"_s).size(), c.cancelledThere ? 1 : 0) << c.name;
        EXPECT_EQ(job.phase(), CNVJobController::cancelled) << c.name;
        // A refused block list may be sent again, but the attempts must end: six at most.
        EXPECT_LE(fake.requestsOf(u"blocklist"_s).size(), 6) << c.name;
    }
}

// Without a configured service, user and password nothing is sent; a user's cancel ends the job
// on the service without an error.
TEST_F(CNVJobControllerTest, NothingGoesOutUnconfiguredAndCancelIsQuiet)
{
    m_fake.answer = goodService();
    // Only the password is missing; the addresses and the user stay, so that one gap is enough to
    // refuse the job.
    CNVJobController::Service none = service();
    none.password.clear();
    CNVJobController unconfigured(none, m_fake);
    QSignalSpy refused(&unconfigured, &CNVJobController::failed);
    // The failure is checked with no event loop run in between: it is signalled inside start,
    // which returns false.
    EXPECT_FALSE(unconfigured.start(fileOf(10), 13, 1, {}));
    EXPECT_EQ(refused.size(), 1);
    EXPECT_TRUE(m_fake.requests.isEmpty());

    // Shares m_fake with the refused job, which sent nothing, so the single CancelJob counted
    // below belongs to this job.
    CNVJobController job(service(), m_fake);
    QSignalSpy failed(&job, &CNVJobController::failed);
    ASSERT_TRUE(job.start(fileOf(10), 13, 1, {}));
    // Waits until the job is converting, because by then the service has given it an id that can
    // be cancelled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.phase() == CNVJobController::converting; }, 10'000));
    job.cancel();
    QTest::qWait(50);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(m_fake.requestsOf(u"CancelJob"_s).size(), 1);
    // 3725.9 seconds are 3600 + 120 + 5.9: one hour, two minutes and five seconds, the fraction
    // cut. Without a language option the parameters ask for LANG_ALL.
    EXPECT_EQ(CNVJobController::elapsedTimeFor(3725.9), u"1:02:05"_s);
    EXPECT_TRUE(CNVJobController::conversionParameters({}).contains(u"<Language>LANG_ALL</Language>"_s));
}
