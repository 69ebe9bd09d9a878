#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/OpenPipeline.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
int listCommands()
{
    std::fputs("usage: folvexdoc COMMAND FILE [--password P]... [--accept-repair|--decline-repair]\ncommands:\n", stderr);
    for (const auto &[name, command] : DocCommand::all())
        std::fprintf(stderr, "  %-60s %s\n", qPrintable(command->usage), qPrintable(command->summary));
    return 2;
}

int runCommand(const DocCommand &command, QStringList arguments)
{
    try {
        const OpenAnswers answers = takeOpenAnswers(arguments);
        return command.run(arguments, answers);
    } catch (const DocUsageError &error) {
        std::fprintf(stderr, "usage error: %s\nusage: folvexdoc %s\n", qPrintable(error.message), qPrintable(command.usage));
        return 2;
    } catch (const DocFailure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.message));
        return 1;
    } catch (const std::exception &exception) {
        std::fprintf(stderr, "%s\n", exception.what());
        return 1;
    }
}
} // namespace

int main(int argc, char **argv)
{
    const auto found = argc > 1 ? DocCommand::all().find(QString::fromLocal8Bit(argv[1])) : DocCommand::all().end();
    if (found == DocCommand::all().end())
        return listCommands();
    std::unique_ptr<QCoreApplication> app;
    // A text document is laid out when it opens, which needs fonts. A file named .pdf is
    // typed by its name alone, so opening a PDF does not load the content rules.
    const bool textFile = argc > 2 && OpenPipeline::typeOfFile(QString::fromLocal8Bit(argv[2])) == DocumentType::word;
    if (found->second->needs == DocCommand::Needs::Gui || textFile) {
        // The driver never shows a window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Standard error carries the one message the application would show (and the model's own
    // log lines); the engine's diagnostics come back with QT_LOGGING_RULES="qbpdfkit*=true".
    QLoggingCategory::setFilterRules(QStringLiteral("qbpdfkit*=false"));
    const int status = runCommand(*found->second, app->arguments().mid(2));
    // Everything is written: the system takes the documents' memory back at once.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
