#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
int usage()
{
    std::fputs("usage: qbpdftool COMMAND [--password P] [OPTIONS] FILE...\ncommands:\n", stderr);
    for (const auto &[name, command] : ToolCommand::all())
        std::fprintf(stderr, "  %s\n", qPrintable(command->usage));
    return 2;
}

// Runs the command and answers its exit status; usage errors and failures are reported here.
int runCommand(const ToolCommand &command, QStringList arguments)
{
    try {
        // A global option: every command that opens a file opens it with this password.
        if (arguments.contains(QStringLiteral("--password")))
            setToolPassword(ToolArgs::takeOption(arguments, QStringLiteral("--password")));
        return command.run(arguments);
    } catch (const ToolUsageError &error) {
        std::fprintf(stderr, "usage error: %s\nusage: %s\n", qPrintable(error.message), qPrintable(command.usage));
        return 2;
    } catch (const ToolFailure &failure) {
        std::fprintf(stderr, "error: %s\n", qPrintable(failure.reason));
        return 1;
    } catch (const std::exception &exception) {
        std::fprintf(stderr, "error: %s\n", exception.what());
        return 1;
    }
}
} // namespace

int main(int argc, char **argv)
{
    const auto found = argc > 1 ? ToolCommand::all().find(QString::fromLocal8Bit(argv[1])) : ToolCommand::all().end();
    if (found == ToolCommand::all().end())
        return usage();
    std::unique_ptr<QCoreApplication> app;
    if (found->second->needs == ToolCommand::Needs::Fonts) {
        // The tool never shows a window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const int status = runCommand(*found->second, app->arguments().mid(2));
    // The command's files are written and closed: the system takes the documents' memory back
    // at once, instead of their objects being released one by one.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
