#include "platform/RedrawProcess.h"

#include "platform/PlatformModule.h"

#include "support/Log.h"

#include <QFileInfo>
#include <QProcess>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

namespace qbpdf {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Runs in the child between fork and exec, so only async-signal-safe calls. The memory limit
// counts the memory the helper writes to (its data), not the address space that libraries and
// per-thread heap reservations take. A sanitizer's shadow memory is data far beyond any such
// limit: sanitized builds keep only the time limit.
void limitChild(const RedrawLimits &limits)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const auto seconds = rlim_t(std::chrono::ceil<std::chrono::seconds>(limits.time).count() + 1);
    const rlimit cpu{seconds, seconds};
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (!kSanitized) {
        const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
        ::setrlimit(RLIMIT_DATA, &memory);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

QString failureOf(const QProcess &process, bool finished)
{
    if (!finished)
        return QStringLiteral("it did not finish in time");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("it ended abnormally");
    return QStringLiteral("it found no page to draw");
}

} // namespace

QByteArray redrawInHelperProcess(const QByteArray &bytes, const RedrawLimits &limits)
{
    const QString helper = inPrivateFolder(QStringLiteral(QBPDFKIT_REDRAW_HELPER_FILE));
    if (helper.isEmpty() || !QFileInfo(helper).isExecutable()) {
        logLine(QStringLiteral("The document cannot be redrawn: its helper program is missing"));
        return {};
    }
    QProcess process;
    process.setProgram(helper);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([limits] { limitChild(limits); });
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted()) {
        logLine(QStringLiteral("The document cannot be redrawn: its helper program did not start"));
        return {};
    }
    process.write(bytes);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(int(limits.time.count()));
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return process.readAllStandardOutput();
    logLine(QStringLiteral("The redraw of the document failed: %1").arg(failureOf(process, finished)));
    return {};
}

} // namespace qbpdf
