#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QGuiApplication>
#include <cstdio>

namespace {
int usage()
{
    std::fputs("usage: qbpdftool COMMAND [--password P] [OPTIONS] FILE...\ncommands:\n", stderr);
    for (const auto &[name, command] : ToolCommand::all())
        std::fprintf(stderr, "  %s\n", qPrintable(command->usage));
    return 2;
}
}

int main(int argc, char **argv)
{
    // Font lookups need a GUI application; the tool never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const auto found = ToolCommand::all().find(arguments.takeFirst());
    if (found == ToolCommand::all().end())
        return usage();
    try {
        // A global option: every command that opens a file opens it with this password.
        if (arguments.contains(QStringLiteral("--password")))
            setToolPassword(ToolArgs::takeOption(arguments, QStringLiteral("--password")));
        return found->second->run(arguments);
    } catch (const ToolUsageError &error) {
        std::fprintf(stderr, "usage error: %s\nusage: %s\n", qPrintable(error.message), qPrintable(found->second->usage));
        return 2;
    } catch (const ToolFailure &failure) {
        std::fprintf(stderr, "error: %s\n", qPrintable(failure.reason));
        return 1;
    } catch (const std::exception &exception) {
        std::fprintf(stderr, "error: %s\n", exception.what());
        return 1;
    }
}
