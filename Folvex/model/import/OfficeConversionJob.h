#pragma once

#include "model/import/ImportResult.h"

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

// One run of LibreOffice's converter over one document (see OfficeDocumentConverter): the
// document, the PDF and a fresh profile in a private temporary folder, the converter leading a
// process group of its own. Either waited for (waitForResult) or followed through `finished`
// while the event loop runs; a run that passes the time-out, is cancelled or is destroyed
// unfinished is killed with everything it started, and its folder goes with it. Main thread
// for the asynchronous run.
class OfficeConversionJob : public QObject
{
    Q_OBJECT
public:
    // `type` is the office type the data's content shows (OfficeDocumentConverter::typeOfContent).
    OfficeConversionJob(QByteArray data, QString type, int timeoutMilliseconds, QObject *parent = nullptr);
    ~OfficeConversionJob() override;

    // Starts the converter; `finished` follows, also for a converter that could not be started.
    void start();
    // Starts the converter and waits for its result.
    ImportResult waitForResult();
    // Kills the converter and removes its folder; `finished` follows with `cancelled` set.
    void cancel();
    bool isRunning() const { return m_process != nullptr; }

Q_SIGNALS:
    void finished(const ImportResult &result, bool cancelled);

private:
    // The folder, the profile and the document written, and the converter started; else why not.
    std::optional<ImportResult> launch();
    // Ends whatever the converter started and still runs.
    void killConverterGroup();
    // The result once the converter ended (`inTime`) or ran out of time.
    ImportResult conclude(bool inTime);
    void end(const ImportResult &result, bool cancelled);

    QByteArray m_data;
    QString m_type;
    int m_timeoutMilliseconds;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
    qint64 m_processId = 0;
    QTimer m_timeout;
};
