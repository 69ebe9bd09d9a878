/*
 * Opens a new mail message with a file attached by running an external program. arguments() checks
 * the file and recipient and builds the argument vector; emailURL() runs the program with it and
 * blocks only until it has started. The outcome therefore comes in two parts: the return value
 * tells of the start, and `failed` of a bad ending later.
 */
#include "services/mail/DesktopMail.h"

#include "platform/ApplicationInfo.h"
#include "platform/QBLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

std::optional<QStringList> DesktopMail::arguments(const QString &path, const QString &to,
                                                  const std::optional<QString> &subject)
{
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isFile() || to.startsWith(u'-'))
        return std::nullopt;
    // A subject that is given but empty is kept; the default replaces only an absent one.
    const QString title = subject.value_or(
        ApplicationInfo::perhapsProString(QCoreApplication::translate("DesktopMail", "Filled PDF from Folvex")));
    QStringList arguments{u"--subject"_s, title, u"--attach"_s, path};
    if (!to.isEmpty())
        arguments.append(to);
    return arguments;
}

bool DesktopMail::emailURL(const QString &path, const QString &to, const std::optional<QString> &subject,
                           std::function<void()> failed)
{
    const auto programArguments = arguments(path, to, subject);
    if (!programArguments) {
        QBLogging::write(u"Email script encountered error: the attachment or the recipient is not usable"_s);
        return false;
    }
    // The process lets itself go when it ends, which may be when the mail program it started
    // ends.
    auto *process = new QProcess;
    process->setProgram(kProgram);
    process->setArguments(*programArguments);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed = std::move(failed)](int code, QProcess::ExitStatus status) {
                         // Deletion is deferred because this runs inside a signal of the process
                         // itself.
                         process->deleteLater();
                         if (code == 0 && status == QProcess::NormalExit)
                             return;
                         QBLogging::write(u"Email script encountered error: %1 ended with status %2"_s.arg(kProgram).arg(code));
                         if (failed)
                             failed();
                     });
    process->start();
    if (process->waitForStarted())
        return true;
    // A process that never started emits no finished signal, so the handler above will not delete
    // it and `failed` is not called.
    delete process;
    QBLogging::write(u"Email script encountered error: %1 could not be started"_s.arg(kProgram));
    return false;
}
