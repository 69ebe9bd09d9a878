#include "DocCommand.h"

#include "OpenedDocument.h"

#include "model/conversion/CNVJobInfo.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/ExportResult.h"
#include "services/conversion/CNVJobController.h"
#include "services/conversion/NetworkCNVTransport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The seconds the conversion service means by a duration ("PT1M30S" → 90).
int runDuration(QStringList arguments, const OpenAnswers &)
{
    if (arguments.size() > 1)
        throw DocUsageError{u"cnv-duration takes one duration"_s};
    writeLine(QString::number(qint64(CNVJobInfo::timeIntervalFromTimeSpan(arguments.value(0)))));
    return 0;
}

// The duration the client sends for a number of seconds (100.7 → "P0Y0M0DT0H0M100S").
int runTimeSpan(QStringList arguments, const OpenAnswers &)
{
    bool read = false;
    const double seconds = arguments.value(0).toDouble(&read);
    if (arguments.size() != 1 || !read)
        throw DocUsageError{u"cnv-timespan takes a number of seconds"_s};
    writeLine(CNVJobInfo::timeSpanFromTimeInterval(seconds));
    return 0;
}

constexpr const char *convertUsage =
    "convert FILE --job-type N -o OUT --service URL --token-url URL --user U (password in CNV_PASSWORD)";

// The file converted by the conversion service: "phase P" at each change, then "saved OUT" or
// "error CODE DESCRIPTION: SUGGESTION" (exit 1). The password comes from the environment, never
// from the command line, and nothing is sent without it.
int runConvert(QStringList arguments, const OpenAnswers &answers)
{
    bool read = false;
    const int jobType = DocArgs::takeOption(arguments, u"--job-type"_s).toInt(&read);
    CNVJobController::Service service{QUrl(DocArgs::takeOption(arguments, u"--service"_s)),
                                      QUrl(DocArgs::takeOption(arguments, u"--token-url"_s)),
                                      DocArgs::takeOption(arguments, u"--user"_s),
                                      qEnvironmentVariable("CNV_PASSWORD")};
    const QString output = DocArgs::takeOption(arguments, u"-o"_s);
    DocArgs::expectPositional(arguments, 1);
    if (!read || CNVJobController::downloadExtension(jobType).isEmpty() || output.isEmpty())
        throw DocUsageError{QString::fromLatin1(convertUsage)};
    // The page count sets the job's time to live; the document is not kept while the file goes up.
    const quint64 pageCount = quint64(openDocument(arguments.first(), answers).document->pageCount());
    NetworkCNVTransport transport;
    CNVJobController job(service, transport);
    QEventLoop loop;
    int status = 1;
    QObject::connect(&job, &CNVJobController::phaseChanged, [](int phase) {
        if (phase < CNVJobController::reportingError)
            writeLine(u"phase %1"_s.arg(phase));
    });
    QObject::connect(&job, &CNVJobController::failed, &loop, [&loop](const CNVJobController::Error &error) {
        writeLine(u"error %1 %2: %3"_s.arg(error.code).arg(error.description, error.suggestion));
        loop.quit();
    });
    QObject::connect(&job, &CNVJobController::saved, &loop, [&](const QString &path) {
        // The result's private folder goes once the result is in place.
        ExportResult placed(QFileInfo(path).fileName());
        QString reason;
        if (QFile::rename(path, placed.path()) && placed.placeAt(output, &reason)) {
            writeLine(u"saved %1"_s.arg(output));
            status = 0;
        } else {
            writeLine(u"error 1000 Cannot write %1: %2"_s.arg(output, reason));
        }
        QDir().rmdir(QFileInfo(path).absolutePath());
        loop.quit();
    });
    if (job.start(arguments.first(), jobType, pageCount, {}))
        loop.exec();
    return status;
}

const DocCommand convertCommand("convert", convertUsage, "the file converted by the conversion service", runConvert,
                                DocCommand::Needs::Gui);
const DocCommand durationCommand("cnv-duration", "cnv-duration TEXT",
                                 "the seconds a conversion-service duration stands for", runDuration);
const DocCommand timeSpanCommand("cnv-timespan", "cnv-timespan S", "the conversion-service duration of S seconds",
                                 runTimeSpan);

} // namespace
