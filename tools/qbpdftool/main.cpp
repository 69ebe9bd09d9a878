#include "ToolCommand.h"
#include "ToolDocument.h"
#include "ToolOptions.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void printUsage(std::FILE *stream)
{
    std::fputs("usage: qbpdftool [-v] COMMAND [--password P] [OPTIONS] FILE...\n"
               "       qbpdftool --help | --version\n"
               "Options are given as --name VALUE or --name=VALUE; -v shows every log line.\ncommands:\n",
               stream);
    for (const auto &[name, command] : ToolCommand::all())
        std::fprintf(stream, "  %s\n", qPrintable(command->usage));
}

int usageError(const QString &message)
{
    std::fprintf(stderr, "usage error: %s\n", qPrintable(message));
    printUsage(stderr);
    return 2;
}

// Runs the command and answers its exit status; usage errors and failures are reported here,
// each failure with the file it is about.
int runCommand(const ToolCommand &command, const QStringList &arguments)
{
    try {
        return command.run(arguments);
    } catch (const ToolUsageError &error) {
        std::fprintf(stderr, "usage error: %s\nusage: %s\n", qPrintable(error.message), qPrintable(command.usage));
        return 2;
    } catch (const ToolFailure &failure) {
        std::fprintf(stderr, "error: %s\n", qPrintable(failureLine(failure.file, failure.reason)));
        return 1;
    } catch (const std::exception &exception) {
        std::fprintf(stderr, "error: %s\n", qPrintable(failureLine({}, QString::fromLocal8Bit(exception.what()))));
        return 1;
    }
}

// The process ends here: the command's files are written and closed, so the system takes the
// documents' memory back at once, instead of their objects being released one by one.
[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace

int main(int argc, char **argv)
{
    ToolOptions options;
    try {
        options = ToolOptions::parse(argc, argv);
    } catch (const ToolUsageError &error) {
        finish(usageError(error.message));
    }
    installToolMessageHandler(options.verbose);
    const auto found = options.command ? ToolCommand::all().find(*options.command) : ToolCommand::all().end();
    if (options.version) {
        std::puts("qbpdftool " QBPDFTOOL_VERSION);
        finish(0);
    }
    if (options.help && found != ToolCommand::all().end()) {
        std::printf("usage: %s\n", qPrintable(found->second->usage));
        finish(0);
    }
    if (options.help) {
        printUsage(stdout);
        finish(0);
    }
    if (!options.command)
        finish(usageError(QStringLiteral("no command given")));
    if (found == ToolCommand::all().end())
        finish(usageError(QStringLiteral("unknown command \"%1\"").arg(*options.command)));
    setToolPasswords(options.passwords);

    // The tool reads its arguments itself: Qt would take some of them (-platform, -style …).
    int appArgc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (found->second->needs == ToolCommand::Needs::Fonts) {
        // The tool never shows a window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(appArgc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(appArgc, argv);
    }
    finish(runCommand(*found->second, options.arguments));
}
