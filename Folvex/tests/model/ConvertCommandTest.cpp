/*
 * Runs the convert command of folvexdoc against a loopback HTTP service and checks its output, its
 * exit status and the requests it sent. One service object plays token service, job service and
 * storage, told apart by the URL path. Its answers depend on the URL and one fixed flag, not on
 * earlier requests, so the order of calls is judged afterwards from the recorded list. The test
 * converts a file successfully, then repeats the run with each commit refused.
 */
#include "LoopbackHttp.h"
#include "ModelFixtures.h"

#include "platform/XmlElementTree.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The conversion service, its token service and its storage on one loopback port while
// folvexdoc runs: each request is answered and recorded.
class LoopbackService
{
public:
    struct Seen
    {
        QByteArray method;
        QUrl url;
        QByteArray body;
    };

    // The handler needs the port of m_http to build URLs, which works because it runs only when a
    // request arrives, after construction.
    explicit LoopbackService(bool refuseCommits)
        : m_refuseCommits(refuseCommits), m_http([this](const LoopbackHttp::Request &request) {
              const auto [status, body] = answer(QUrl(base() + QString::fromLatin1(request.target)));
              return LoopbackHttp::Response{status, body, {}};
          })
    {
    }
    QString base() const { return u"http://127.0.0.1:%1"_s.arg(m_http.port()); }
    QList<Seen> seen()
    {
        // A recorded request holds just its target, so the base is put back to give a full URL
        // whose path and query can be taken apart.
        QList<Seen> seen;
        for (const LoopbackHttp::Request &request : m_http.requests())
            seen.append({request.method, QUrl(base() + QString::fromLatin1(request.target)), request.body});
        return seen;
    }

private:
    std::pair<int, QByteArray> answer(const QUrl &url) const
    {
        const QString path = url.path();
        const QString query = url.query();
        const auto reply = [](const QByteArray &inner) {
            return std::pair<int, QByteArray>(200, "<Reply xmlns=\"urn:svc\">" + inner + "</Reply>");
        };
        if (path == "/token"_L1)
            return {200, "wrap_access_token=t1&x=y"};
        // Blocks and their commit share this path and differ in the query. Only the commit, marked
        // comp=blocklist, can get 403; the blocks themselves are accepted in both modes.
        if (path.startsWith(u"/blob"_s))
            return {query.contains(u"comp=blocklist"_s) ? (m_refuseCommits ? 403 : 201) : 201, {}};
        if (path == "/result"_L1)
            return {200, "converted"};
        // The last path segment names the operation, so /pox/CreateJob gives CreateJob.
        const QString operation = path.section(u'/', -1);
        if (operation == "CreateJob"_L1)
            return reply("<CreateJobResult>j1</CreateJobResult>");
        // Building the address from base() brings the uploads back to this same port. It already
        // carries a query, to which the tool has to add its own items.
        if (operation == "GetUploadUrls"_L1)
            return reply("<GetUploadUrlsResult>" + base().toUtf8() + "/blob?sig=1</GetUploadUrlsResult>");
        // The job counts as completed the first time it is asked about, so the run needs no long
        // polling.
        if (operation == "GetJobInfo"_L1)
            return reply("<GetJobInfoResult><State>Completed</State></GetJobInfoResult>");
        if (operation == "GetDownloadUrls"_L1)
            return reply("<GetDownloadUrlsResult>" + base().toUtf8() + "/result</GetDownloadUrlsResult>");
        // Other operations, StartJob among them, succeed with an empty reply.
        return reply({});
    }

    // Declared before m_http so that it is set before the server can call the handler that reads
    // it.
    const bool m_refuseCommits;
    LoopbackHttp m_http;
};

// The password travels in the environment, while the user name is an ordinary argument.
ToolRun convert(LoopbackService &service, const QString &source, const QString &out)
{
    return folvexdoc({u"convert"_s, source, u"--job-type"_s, u"13"_s, u"-o"_s, out, u"--service"_s,
                      service.base() + u"/pox"_s, u"--token-url"_s, service.base() + u"/token"_s, u"--user"_s, u"u"_s},
                     [] { ::setenv("CNV_PASSWORD", "pw", 1); });
}

} // namespace

// folvexdoc convert over the network: the file in blocks of at most 1 MiB that the block list
// names in order, ten pages' time to live, the result saved; a commit always refused ends in an
// error after a few tries.
TEST(ConvertCommand, AFileIsConvertedByALoopbackService)
{
    QTemporaryDir dir;
    QByteArray pdf = ModelFixtures::pages(10);
    // Padding after the end keeps the file readable and makes it span three blocks.
    pdf.append(QByteArray(2 * 1024 * 1024 + 100, '\n'));
    const QString source = ModelFixtures::writeFile(dir, u"Ten.pdf"_s, pdf);
    const QString out = dir.filePath(u"Ten.docx"_s);
    LoopbackService service(false);
    const ToolRun run = convert(service, source, out);
    ASSERT_EQ(run.status, 0) << qPrintable(run.out + run.err);
    EXPECT_EQ(run.out, u"phase 100\nphase 200\nphase 300\nphase 400\nsaved %1\n"_s.arg(out));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), "converted");
    QStringList sent;
    QStringList listed;
    QString timeToLive;
    for (const auto &request : service.seen()) {
        const QUrlQuery query(request.url);
        if (query.queryItemValue(u"comp"_s) == "block"_L1) {
            EXPECT_LE(request.body.size(), 1024 * 1024);
            // Fully decoded, because an identifier may be percent-encoded in the URL but stands as
            // plain text in the block list.
            sent.append(query.queryItemValue(u"blockid"_s, QUrl::FullyDecoded));
        } else if (query.queryItemValue(u"comp"_s) == "blocklist"_L1) {
            const auto list = XmlElementTree::parse(request.body);
            ASSERT_TRUE(list);
            for (const XmlElement &latest : list->children)
                listed.append(latest.text);
        } else if (request.url.path().endsWith(u"StartJob"_s)) {
            timeToLive = query.queryItemValue(u"timeToLive"_s);
        }
    }
    // The padding alone exceeds two blocks by 100 bytes, and the ten small pages in front of it do
    // not fill the third.
    EXPECT_EQ(sent.size(), 3);
    EXPECT_EQ(listed, sent);
    // The 100 seconds are written as they are, not carried over into minutes.
    EXPECT_EQ(timeToLive, u"P0Y0M0DT0H0M100S"_s);

    // A separate service starts with an empty record, so the commit of the first run is not
    // counted below.
    LoopbackService refusing(true);
    const ToolRun refused = convert(refusing, source, dir.filePath(u"No.docx"_s));
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.contains(u"error 1000 Conversion failed"_s)) << qPrintable(refused.out);
    qsizetype commits = 0;
    for (const auto &request : refusing.seen())
        commits += QUrlQuery(request.url).queryItemValue(u"comp"_s) == "blocklist"_L1;
    // A range leaves the exact number of tries open, while still proving that the tool retries and
    // that it gives up.
    EXPECT_LE(commits, 6);
    EXPECT_GE(commits, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"No.docx"_s)));
}
