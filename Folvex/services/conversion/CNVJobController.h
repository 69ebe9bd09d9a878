#pragma once

#include "services/conversion/CNVTransport.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <optional>

struct CNVJobInfo;
struct XmlElement;

// One conversion of a PDF file by the outside conversion service: a WRAP token, CreateJob, the
// file uploaded in blocks of at most 1 MiB (one in memory at a time) and committed as a block
// list, StartJob, GetJobInfo polled until the job ends, and the result downloaded into a private
// folder. Without a configured service, user and password it sends nothing. Addresses a reply
// names are followed only over HTTPS or to the service's own host. Failures end the job (and
// cancel it on the service) and are reported once with domain "KRWDL". Main thread.
class CNVJobController : public QObject
{
    Q_OBJECT
public:
    struct Service
    {
        QUrl poxURL;
        QUrl tokenURL;
        QString user;
        QString password;
        // Shortest wait between two polls, and the first wait before a refused commit is sent
        // again (doubled each time).
        int minimumPollMs = 3000;
        int retryDelayMs = 500;

        bool isComplete() const;
    };
    struct Error
    {
        QString domain;
        qint64 code = 0;
        QString description;
        QString suggestion;
    };
    enum Phase : int { fresh = 0, preparing = 100, uploading = 200, converting = 300, downloading = 400,
                       reportingError = 600, cancelled = 700 };
    static constexpr qint64 uploadMaxBlockSize = 0x100000;
    static constexpr int commitTries = 5;

    CNVJobController(Service service, CNVTransport &transport, QObject *parent = nullptr);
    ~CNVJobController() override;

    // Starts converting the PDF `file` of `pageCount` pages to the job type, with the conversion
    // languages ("convertLanguages"). False, after `failed`, when the service is not set up or
    // the file cannot be read.
    bool start(const QString &file, qint32 jobTypeID, quint64 pageCount, const QVariantList &languages);
    // Stops the job, and cancels it on the service once it has an id.
    void cancel();

    int phase() const { return m_phase; }
    QString statusString() const { return m_statusString; }
    QString statusDetail() const { return m_statusDetail; }
    double progress() const { return m_progress; }
    bool progressIndeterminate() const { return m_progressIndeterminate; }
    QString jobID() const { return m_jobID; }

    // The conversion parameters document of the enabled languages ("LANG_ALL" for none).
    static QString conversionParameters(const QVariantList &languages);
    // "h:mm:ss".
    static QString elapsedTimeFor(double seconds);
    // The result's extension of a job type ("docx" for 13); empty for an unknown one.
    static QString downloadExtension(qint32 jobTypeID);

Q_SIGNALS:
    void phaseChanged(int phase);
    void statusChanged();
    void saved(const QString &path);
    void failed(const CNVJobController::Error &error);

private:
    using XmlHandler = std::function<void(const XmlElement &root)>;

    void setPhase(int phase);
    void setStatus(const QString &status, const QString &detail = {});
    void requestToken();
    void callService(const QString &operation, const QList<std::pair<QString, QString>> &parameters,
                     XmlHandler handler);
    void createJob();
    void getUploadURLs();
    void uploadNextBlock();
    void commitUploadedBlocks();
    void startJob();
    void poll();
    void jobInfoArrived(const CNVJobInfo &info);
    void getDownloadURLs();
    void download(const QUrl &address);
    void downloaded(const QByteArray &data);
    void updateElapsed();
    bool trusted(const QUrl &address) const;
    void fail(const Error &error);
    void send(const CNVTransport::Request &request, CNVTransport::Handler handler);
    static Error conversionFailed(const QString &suggestion);

    const Service m_service;
    CNVTransport &m_transport;
    int m_phase = fresh;
    QString m_statusString;
    QString m_statusDetail;
    double m_progress = 0;
    bool m_progressIndeterminate = true;
    QFile m_file;
    QString m_fileName;
    qint32 m_jobTypeID = 0;
    quint64 m_pageCount = 0;
    QString m_parameters;
    QString m_token;
    QString m_jobID;
    QString m_uploadURL;
    QStringList m_blockIDs;
    qint64 m_uploaded = 0;
    int m_commitsSent = 0;
    QDateTime m_startTime;
    double m_estimate = 0;
    QTimer m_pollTimer;
    QTimer m_elapsedTimer;
};
Q_DECLARE_METATYPE(CNVJobController::Error)
