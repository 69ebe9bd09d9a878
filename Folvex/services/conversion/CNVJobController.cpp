/*
 * Takes one file through a remote conversion as a chain of asynchronous requests, in which a reply
 * handler or a timer starts the next step. start() opens the file and asks for a token; the
 * handlers then create the job, upload and commit the blocks, start the job, poll it and download
 * the result. The token, job ID, upload address and block IDs are kept in members for the later
 * steps. m_phase only moves forward during a job, and reaching reportingError or cancelled stops
 * the chain.
 */
#include "services/conversion/CNVJobController.h"

#include "model/conversion/CNVJobInfo.h"
#include "model/conversion/CNVRequests.h"
#include "platform/XmlElementTree.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 passwordProtected = 15728896;
const QByteArray storageVersion = "2009-09-19";

} // namespace

// Both addresses must be absolute, since QUrl also counts a relative reference such as "host/path"
// as valid, and that could not be requested.
bool CNVJobController::Service::isComplete() const
{
    return poxURL.isValid() && !poxURL.isRelative() && tokenURL.isValid() && !tokenURL.isRelative() && !user.isEmpty()
        && !password.isEmpty();
}

CNVJobController::CNVJobController(Service service, CNVTransport &transport, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_transport(transport)
{
    // Single shot, so the next poll is scheduled only once the reply to the last one has been
    // handled, and polls do not overlap.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &CNVJobController::poll);
    m_elapsedTimer.setInterval(1000);
    connect(&m_elapsedTimer, &QTimer::timeout, this, &CNVJobController::updateElapsed);
}

CNVJobController::~CNVJobController()
{
    // Pending handlers capture this, so they must be dropped before the members go. The transport
    // is held by reference and has to outlive the controller.
    m_transport.abort();
}

CNVJobController::Error CNVJobController::conversionFailed(const QString &suggestion)
{
    return {u"KRWDL"_s, 1000, tr("Conversion failed"), suggestion};
}

// True means only that the token request is under way; later trouble arrives through failed. The
// file stays open until its last block is read.
bool CNVJobController::start(const QString &file, qint32 jobTypeID, quint64 pageCount, const QVariantList &languages)
{
    if (!m_service.isComplete()) {
        fail(conversionFailed(tr("No conversion service, user name and password are set up.")));
        return false;
    }
    m_file.setFileName(file);
    if (!m_file.open(QIODevice::ReadOnly)) {
        fail({u"KRWDL"_s, 1000, tr("An unexpected error occurred"),
              tr("Unexpected error getting file size for %1: %2").arg(file, m_file.errorString())});
        return false;
    }
    m_fileName = QFileInfo(file).fileName();
    m_jobTypeID = jobTypeID;
    m_pageCount = pageCount;
    m_parameters = conversionParameters(languages);
    setPhase(preparing);
    setStatus(tr("Preparing to convert %1").arg(m_fileName));
    requestToken();
    return true;
}

void CNVJobController::setPhase(int phase)
{
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void CNVJobController::setStatus(const QString &status, const QString &detail)
{
    m_statusString = status;
    m_statusDetail = detail;
    Q_EMIT statusChanged();
}

void CNVJobController::send(const CNVTransport::Request &request, CNVTransport::Handler handler)
{
    // Handlers run behind these checks: after fail() or cancel() a late reply does nothing, and a
    // transport failure ends the job here. An HTTP error status still reaches the handler.
    m_transport.send(request, [this, handler = std::move(handler)](const CNVTransport::Reply &reply) {
        if (m_phase >= reportingError)
            return;
        if (!reply.failure.isEmpty()) {
            fail(conversionFailed(reply.failure));
            return;
        }
        handler(reply);
    });
}

void CNVJobController::requestToken()
{
    const QString body = CNVRequests::makeQueryString({{u"wrap_name"_s, m_service.user},
                                                       {u"wrap_password"_s, m_service.password},
                                                       {u"wrap_scope"_s, m_service.poxURL.toString()}});
    send({"POST", m_service.tokenURL, {}, body.toUtf8()}, [this](const CNVTransport::Reply &reply) {
        // Only the first pair of the reply is read. It is split at = before decoding, so
        // a=b%3Dc&d=e gives the token b=c, while an unescaped second = makes three parts and
        // counts as no token.
        const QStringList pair = QString::fromUtf8(reply.body).split(u'&').value(0).split(u'=');
        const QString token = pair.size() == 2 ? QUrl::fromPercentEncoding(pair.at(1).toUtf8()) : QString();
        if (token.isEmpty()) {
            fail(conversionFailed(tr("The token service gave no access token.")));
            return;
        }
        m_token = token;
        createJob();
    });
}

// The operation's name is appended to the service's path and m_token goes into the header, so
// requestToken() must have succeeded first.
void CNVJobController::callService(const QString &operation, const QList<std::pair<QString, QString>> &parameters,
                                   XmlHandler handler)
{
    QString address = m_service.poxURL.toString();
    if (!address.endsWith(u'/'))
        address += u'/';
    const QUrl url(CNVRequests::addQueryStringToUrl(address + operation, parameters), QUrl::StrictMode);
    const QByteArray authorization = "WRAP access_token=\"" + m_token.toUtf8() + '"';
    send({"GET", url, {{"Authorization", authorization}}, {}}, [this, handler = std::move(handler)](const CNVTransport::Reply &reply) {
        const std::optional<XmlElement> root = XmlElementTree::parse(reply.body);
        if (!root) {
            fail(conversionFailed(tr("The service's reply is not XML.")));
            return;
        }
        handler(*root);
    });
}

void CNVJobController::createJob()
{
    callService(u"CreateJob"_s,
                {{u"jobTypeId"_s, QString::number(m_jobTypeID)}, {u"title"_s, m_fileName},
                 {u"description"_s, u"KRWDL Conversion"_s}, {u"metadata"_s, {}}},
                [this](const XmlElement &root) {
                    const XmlElement *result = root.firstChild(u"CreateJobResult"_s);
                    if (!result || result->text.isEmpty()) {
                        fail(conversionFailed(tr("An unexpected error occurred")));
                        return;
                    }
                    m_jobID = result->text;
                    getUploadURLs();
                });
}

void CNVJobController::getUploadURLs()
{
    callService(u"GetUploadUrls"_s, {{u"jobId"_s, m_jobID}, {u"count"_s, u"1"_s}}, [this](const XmlElement &root) {
        const XmlElement *result = root.firstChild(u"GetUploadUrlsResult"_s);
        if (!result || !trusted(QUrl(result->text))) {
            fail(conversionFailed(result ? tr("The service named an address that is not its own.")
                                         : tr("An unexpected error occurred")));
            return;
        }
        // Kept as text because the block and commit addresses are made by appending to it; both
        // additions begin with &, so it must already carry a query string.
        m_uploadURL = result->text;
        setPhase(uploading);
        setStatus(tr("Uploading %1").arg(m_fileName));
        m_progressIndeterminate = false;
        uploadNextBlock();
    });
}

// Sends one block and is called again from its reply, so m_blockIDs lists the blocks in file
// order. A file of 2.5 MiB takes three blocks, with progress at 0.4, 0.8 and 1.
void CNVJobController::uploadNextBlock()
{
    const QByteArray block = m_file.read(uploadMaxBlockSize);
    if (block.isEmpty()) {
        // An empty read means either the end of the file or a read error; the file's error state
        // tells them apart. An empty file goes straight to the commit with an empty block list.
        if (m_file.error() != QFileDevice::NoError) {
            fail(conversionFailed(m_file.errorString()));
            return;
        }
        m_file.close();
        commitUploadedBlocks();
        return;
    }
    const QString id = CNVRequests::generateBlockID();
    m_blockIDs.append(id);
    const QUrl url(m_uploadURL + u"&comp=block&blockid="_s + CNVRequests::urlEscape(id), QUrl::StrictMode);
    const qint64 size = block.size();
    send({"PUT", url, {{"x-ms-version", storageVersion}}, block}, [this, size](const CNVTransport::Reply &) {
        m_uploaded += size;
        m_progress = m_file.size() > 0 ? double(m_uploaded) / double(m_file.size()) : 1;
        Q_EMIT statusChanged();
        uploadNextBlock();
    });
}

// The block IDs are kept until the service answers 201, because a retry sends the same list again.
// With the default delay the waits are 500, 1000, 2000 and 4000 ms, and the fifth refusal ends the
// job.
void CNVJobController::commitUploadedBlocks()
{
    ++m_commitsSent;
    const QUrl url(m_uploadURL + u"&comp=blocklist"_s, QUrl::StrictMode);
    send({"PUT", url, {{"Content-Type", "text/plain; charset=UTF-8"}, {"x-ms-version", storageVersion}},
          CNVRequests::blockListXML(m_blockIDs)},
         [this](const CNVTransport::Reply &reply) {
             if (reply.status == 201) {
                 m_blockIDs.clear();
                 // Elapsed time counts from here, so the upload is not part of it.
                 m_startTime = QDateTime::currentDateTime();
                 setPhase(converting);
                 m_progress = 0;
                 m_progressIndeterminate = true;
                 setStatus(tr("Converting %1").arg(m_fileName));
                 startJob();
                 return;
             }
             // Refused: tried again a few times, waiting longer each time.
             if (m_commitsSent >= commitTries) {
                 fail(conversionFailed(tr("The uploaded file was not accepted (HTTP status %1).").arg(reply.status)));
                 return;
             }
             QTimer::singleShot(m_service.retryDelayMs << (m_commitsSent - 1), this, [this] {
                 // cancel() does not stop this timer, so the phase is checked when it fires.
                 if (m_phase < reportingError)
                     commitUploadedBlocks();
             });
         });
}

void CNVJobController::startJob()
{
    // Ten seconds a page but at least a minute: 3 pages give 60 seconds, 20 pages give 200.
    const double timeToLive = std::max(60.0, 10.0 * double(m_pageCount));
    callService(u"StartJob"_s,
                {{u"jobId"_s, m_jobID}, {u"timeToLive"_s, CNVJobInfo::timeSpanFromTimeInterval(timeToLive)},
                 {u"priority"_s, u"High"_s}, {u"conversionParameters"_s, m_parameters}},
                [this](const XmlElement &) { poll(); });
}

void CNVJobController::poll()
{
    callService(u"GetJobInfo"_s, {{u"jobId"_s, m_jobID}}, [this](const XmlElement &root) {
        const XmlElement *result = root.firstChild(u"GetJobInfoResult"_s);
        if (!result) {
            fail(conversionFailed(tr("An unexpected error occurred")));
            return;
        }
        jobInfoArrived(CNVJobInfo::CNVJobInfoFrom(*result));
    });
}

// States that end the job without a result are dealt with first, before any timer is started. For
// 6 pages, successive work time estimates of 45, 90 and 70 seconds make m_estimate 60, 90 and 90.
void CNVJobController::jobInfoArrived(const CNVJobInfo &info)
{
    if (info.State == CNVJobStateFailed) {
        fail({u"KRWDL"_s, info.ResultCode, tr("Conversion failed"),
              info.ResultCode == passwordProtected ? tr("The PDF to convert was password protected")
                                                   : tr("An unexpected error occurred")});
        return;
    }
    if (info.State == CNVJobStateCancelled || info.State == CNVJobStateAbandoned) {
        fail(conversionFailed(tr("The service ended the job before it was done.")));
        return;
    }
    // The estimate never shrinks, and starts at no less than ten seconds a page.
    m_estimate = m_estimate == 0 ? std::max(info.EstimatedWorkTime, 10.0 * double(m_pageCount))
                                 : std::max(m_estimate, info.EstimatedWorkTime);
    if (info.Completeness != 0) {
        m_progressIndeterminate = false;
        m_progress = info.Completeness / 100.0;
    }
    if (!m_elapsedTimer.isActive())
        m_elapsedTimer.start();
    updateElapsed();
    if (info.State == CNVJobStateCompleted) {
        getDownloadURLs();
        return;
    }
    // The service's interval is in seconds and is capped at an hour, which also keeps the product
    // within int. With the default minimum, 1 second gives 3000 ms and 5 seconds give 5000 ms.
    m_pollTimer.start(std::max(m_service.minimumPollMs, int(std::min(info.PollInterval, 3600.0) * 1000)));
}

void CNVJobController::updateElapsed()
{
    const double elapsed = double(m_startTime.secsTo(QDateTime::currentDateTime()));
    setStatus(m_statusString, tr("Elapsed time: %1\nEstimated time: %2 (actual time may vary)")
                                  .arg(elapsedTimeFor(elapsed), elapsedTimeFor(m_estimate)));
}

void CNVJobController::getDownloadURLs()
{
    callService(u"GetDownloadUrls"_s, {{u"jobId"_s, m_jobID}}, [this](const XmlElement &root) {
        qsizetype results = 0;
        for (const XmlElement &child : root.children)
            results += child.name == "GetDownloadUrlsResult"_L1;
        if (results > 1) {
            fail({u"KRWDL"_s, 1000, tr("An unexpected error occurred"), tr("Multiple download URLs")});
            return;
        }
        const XmlElement *result = root.firstChild(u"GetDownloadUrlsResult"_s);
        const QUrl address(result ? result->text : QString(), QUrl::StrictMode);
        if (!result || !trusted(address)) {
            fail(conversionFailed(result ? tr("The service named an address that is not its own.")
                                         : tr("An unexpected error occurred")));
            return;
        }
        download(address);
    });
}

void CNVJobController::download(const QUrl &address)
{
    // Stopped before the status changes, since a later tick would put the elapsed time back under
    // the download's status.
    m_elapsedTimer.stop();
    setPhase(downloading);
    m_progress = 0;
    m_progressIndeterminate = false;
    setStatus(tr("Downloading %1").arg(m_fileName));
    send({"GET", address, {}, {}}, [this](const CNVTransport::Reply &reply) {
        if (reply.status != 200) {
            fail(conversionFailed(tr("The result could not be downloaded (HTTP status %1).").arg(reply.status)));
            return;
        }
        downloaded(reply.body);
    });
}

// The result takes the source's name with the job type's extension: report.v2.pdf with type 13
// becomes report.v2.docx. QSaveFile puts the file in place only in commit(), and on failure the
// folder is removed on return.
void CNVJobController::downloaded(const QByteArray &data)
{
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(u"tempXXXXXX"_s));
    const QString path = folder.filePath(QFileInfo(m_fileName).completeBaseName() + u'.' + downloadExtension(m_jobTypeID));
    QSaveFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        fail(conversionFailed(folder.isValid() ? file.errorString() : tr("An unexpected error occurred")));
        return;
    }
    // The folder stays for whoever moves the result to its place.
    folder.setAutoRemove(false);
    m_progress = 1;
    Q_EMIT saved(path);
}

bool CNVJobController::trusted(const QUrl &address) const
{
    return address.isValid() && !address.isRelative()
        && (address.scheme() == "https"_L1 || address.host() == m_service.poxURL.host());
}

// The phase is set before the signal, so a second failure raised by a listener is ignored. A
// listener may call cancel() itself; the call at the end then returns at once. Either way the
// phase ends as cancelled.
void CNVJobController::fail(const Error &error)
{
    if (m_phase >= reportingError)
        return;
    setPhase(reportingError);
    Q_EMIT failed(error);
    cancel();
}

void CNVJobController::cancel()
{
    if (m_phase == cancelled)
        return;
    m_pollTimer.stop();
    m_elapsedTimer.stop();
    // abort() drops everything under way, so CancelJob has to be sent after it. With the phase
    // already cancelled, send() ignores its reply.
    m_transport.abort();
    setPhase(cancelled);
    setStatus(tr("Cancelling conversion"));
    if (!m_jobID.isEmpty()) {
        // Nothing waits for the answer.
        callService(u"CancelJob"_s, {{u"jobId"_s, std::exchange(m_jobID, {})}}, [](const XmlElement &) {});
    }
}

// Codes are escaped because they go into XML text. Enabled entries en and de give "en,de"; an
// entry without languageEnabled counts as disabled.
QString CNVJobController::conversionParameters(const QVariantList &languages)
{
    QStringList codes;
    for (const QVariant &entry : languages) {
        const QVariantMap language = entry.toMap();
        if (language.value(u"languageEnabled"_s).toBool())
            codes.append(language.value(u"languageCode"_s).toString().toHtmlEscaped());
    }
    const QString blanks(8, u' ');
    return u"<ConversionParameters xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns=\"http://schemas.datacontract.org/2004/07/ConversionService\">"_s
        + blanks + u"<Language>"_s + (codes.isEmpty() ? u"LANG_ALL"_s : codes.join(u',')) + u"</Language>"_s + blanks
        + u"</ConversionParameters>"_s;
}

// Negative, infinite and NaN values become 0:00:00, and the cap keeps the conversion to quint64 in
// range. 3725 seconds give 1:02:05, and hours do not wrap at 24.
QString CNVJobController::elapsedTimeFor(double seconds)
{
    const quint64 s = seconds > 0 && std::isfinite(seconds) ? quint64(std::min(seconds, 1e15)) : 0;
    return u"%1:%2:%3"_s.arg(s / 3600).arg((s / 60) % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

// The job type is the index into the table, so the order of the entries must not change. Type 0
// gives an empty string, like numbers outside the table.
QString CNVJobController::downloadExtension(qint32 jobTypeID)
{
    static const char *const extensions[] = {"",    "tif", "bmp", "jpg", "png", "gif", "txt", "txt", "xls", "rtf",
                                             "doc", "ppt", "wp",  "docx", "xlsx", "pptx", "pdf", "pdf", "pdf", "xps",
                                             "xps", "pdf", "pdf", "pdf", "rtf", "xml", "xml", "pdf"};
    return jobTypeID >= 0 && jobTypeID < qint32(std::size(extensions)) ? QString::fromLatin1(extensions[jobTypeID])
                                                                       : QString();
}

#include "moc_CNVJobController.cpp"
