/*
 * Runs soffice as a child process that turns document bytes into PDF bytes. The waiting and the
 * asynchronous run share launch(), which fills a temporary folder and starts the process, and
 * conclude(), which kills the process group and reads the PDF. start() then leaves through end()
 * and the finished signal, while waitForResult() returns its result directly. A non-null m_process
 * marks the job as running, so whichever of process end, time-out and cancel comes first clears it
 * and the others find nothing to do.
 */
#include "model/import/OfficeConversionJob.h"

#include "model/import/OfficeDocumentConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

// The profile LibreOffice starts with: no macro runs and no link is updated, so a document
// from elsewhere reaches nothing outside it.
const char profileSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

bool writeFile(const QString &path, QByteArrayView data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data.data(), data.size()) == data.size();
}

// Any type but the two Word ones gets "odt", so the type has to be one that typeOfContent
// returned.
QString suffixFor(const QString &type)
{
    if (type == OfficeDocumentConverter::wordType)
        return u"doc"_s;
    return type == OfficeDocumentConverter::wordOpenXMLType ? u"docx"_s : u"odt"_s;
}

} // namespace

OfficeConversionJob::OfficeConversionJob(QByteArray data, QString type, int timeoutMilliseconds, QObject *parent)
    : QObject(parent), m_data(std::move(data)), m_type(std::move(type)), m_timeoutMilliseconds(timeoutMilliseconds)
{
    m_timeout.setSingleShot(true);
    // conclude() has to run before end(), since it reads m_process and m_folder, which end()
    // resets.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (isRunning())
            end(conclude(false), false);
    });
}

// No signal is emitted here. The members go afterwards in reverse order of declaration, the
// process before the folder it works in.
OfficeConversionJob::~OfficeConversionJob()
{
    killConverterGroup();
}

std::optional<ImportResult> OfficeConversionJob::launch()
{
    const QString program = QStandardPaths::findExecutable(OfficeDocumentConverter::programName);
    if (program.isEmpty())
        return ImportResult::failure(OfficeDocumentConverter::missingProgramMessage);
    // One private folder per job (readable by its owner only): nobody can place or swap a file in it.
    m_folder = std::make_unique<QTemporaryDir>();
    const QDir folder(m_folder->path());
    const QString input = folder.filePath(u"document."_s + suffixFor(m_type));
    // Making "profile/user" creates both levels; the settings file must be in place before the
    // converter starts, as it is read at start-up.
    if (!m_folder->isValid() || !folder.mkpath(u"profile/user"_s) || !folder.mkpath(u"out"_s) || !folder.mkpath(u"home"_s)
        || !writeFile(folder.filePath(u"profile/user/registrymodifications.xcu"_s), profileSettings)
        || !writeFile(input, m_data)) {
        m_folder.reset();
        return ImportResult::failure(OfficeDocumentConverter::failedMessage);
    }

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    // UserInstallation takes a URL, not a path, hence the conversion.
    m_process->setArguments({u"-env:UserInstallation="_s + QUrl::fromLocalFile(folder.filePath(u"profile"_s)).toString(),
                             u"--headless"_s, u"--invisible"_s, u"--norestore"_s, u"--nologo"_s, u"--nolockcheck"_s,
                             u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, folder.filePath(u"out"_s), input});
    // Whatever else it writes stays in the job's folder too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, folder.filePath(u"home"_s));
    environment.insert(u"TMPDIR"_s, m_folder->path());
    m_process->setProcessEnvironment(environment);
    // With null devices the converter cannot wait for input, and its output does not pile up in
    // QProcess's buffers.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. It
    // makes the child's process ID its group ID too, which the negative number given to kill()
    // relies on.
    m_process->setChildProcessModifier([] { ::setsid(); });
    m_process->start();
    if (!m_process->waitForStarted()) {
        m_process.reset();
        m_folder.reset();
        return ImportResult::failure(OfficeDocumentConverter::missingProgramMessage);
    }
    // Kept because QProcess reports 0 once the process has ended, while members of its group may
    // still run.
    m_processId = m_process->processId();
    return std::nullopt;
}

void OfficeConversionJob::start()
{
    if (const std::optional<ImportResult> failure = launch()) {
        // Queued, so that finished arrives after start() has returned, as it does when the
        // converter runs.
        QMetaObject::invokeMethod(this, [this, result = *failure] { end(result, false); }, Qt::QueuedConnection);
        return;
    }
    // Queued, so that the process is not let go while it is still telling of its end.
    connect(m_process.get(), &QProcess::finished, this, [this] {
        // A time-out or a cancel may have ended the job while this call was in the queue.
        if (isRunning())
            end(conclude(true), false);
    }, Qt::QueuedConnection);
    m_timeout.start(m_timeoutMilliseconds);
}

// Blocks the calling thread and emits no signal; m_timeout is not used, as waitForFinished keeps
// the limit.
ImportResult OfficeConversionJob::waitForResult()
{
    if (const std::optional<ImportResult> failure = launch())
        return *failure;
    const ImportResult result = conclude(m_process->waitForFinished(m_timeoutMilliseconds));
    m_process.reset();
    m_folder.reset();
    return result;
}

void OfficeConversionJob::cancel()
{
    // An idle job emits nothing; a running one emits finished before cancel() returns.
    if (isRunning())
        end({}, true);
}

// May be called repeatedly: the stored ID is swapped for 0 at the first kill, so a later call
// cannot hit a number the system has given to another process. The wait afterwards lets QProcess
// collect the ended child.
void OfficeConversionJob::killConverterGroup()
{
    if (!m_process)
        return;
    // It led a process group of its own: whatever it started goes with it.
    if (m_processId > 0)
        ::kill(-pid_t(std::exchange(m_processId, 0)), SIGKILL);
    m_process->waitForFinished(5000);
}

ImportResult OfficeConversionJob::conclude(bool inTime)
{
    // Done after a normal end too, for helpers left in the group; the exit status of a converter
    // that has already ended stays as it was.
    killConverterGroup();
    // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 60000 ms gives 60.
    if (!inTime)
        return ImportResult::failure(OfficeDocumentConverter::timedOutMessage.arg((m_timeoutMilliseconds + 999) / 1000));
    // The converter names its output after the input, so "document.docx" becomes "document.pdf".
    const QFileInfo output(QDir(m_folder->path()).filePath(u"out/document.pdf"_s));
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0 || !output.isFile())
        return ImportResult::failure(OfficeDocumentConverter::failedMessage);
    if (output.size() > OfficeDocumentConverter::kMaxPDFBytes)
        return ImportResult::failure(OfficeDocumentConverter::tooLargeMessage);
    QFile pdf(output.filePath());
    const QByteArray pdfData = pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    // The header may come a little after the first byte. A file that did not open gives empty data
    // and fails this test too.
    return pdfData.left(1024).contains("%PDF-") ? ImportResult::success(pdfData)
                                                 : ImportResult::failure(OfficeDocumentConverter::failedMessage);
}

// The state is cleared before the signal, so a slot already sees isRunning() as false. After a
// failed launch there is nothing left to clear.
void OfficeConversionJob::end(const ImportResult &result, bool cancelled)
{
    m_timeout.stop();
    killConverterGroup();
    m_process.reset();
    m_folder.reset();
    Q_EMIT finished(result, cancelled);
}

#include "moc_OfficeConversionJob.cpp"
