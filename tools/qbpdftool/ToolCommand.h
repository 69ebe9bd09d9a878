#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// Thrown by a command for a usage error (exit 2).
struct ToolUsageError
{
    QString message;
};

// Thrown by a command when the file cannot be handled (exit 1, "error: FILE: <reason>").
struct ToolFailure
{
    QString reason;
    // The file the failure is about; empty for the file the command opened last.
    QString file = {};
};

// Subcommands register themselves at start-up, one file each, so adding one touches no table.
class ToolCommand
{
public:
    using Runner = std::function<int(const QStringList &arguments)>;
    // Font lookups, text measuring and drawing need a GUI application; commands that only read
    // a document's objects (opening included) start faster without one.
    enum class Needs { Fonts, PdfOnly };

    ToolCommand(const char *name, const char *usage, Runner runner, Needs needs = Needs::Fonts);

    static const std::map<QString, const ToolCommand *> &all();

    QString name;
    QString usage;
    Runner run;
    Needs needs;
};

// Helpers shared by the subcommands.
namespace ToolArgs {
// Removes "--name VALUE" from the arguments and returns VALUE (empty when absent).
QString takeOption(QStringList &arguments, const QString &name);
// Removes "--name" and answers whether it was present.
bool takeFlag(QStringList &arguments, const QString &name);
// Checks that exactly `count` positional arguments remain, none of them an option the
// command did not take.
void expectPositional(const QStringList &arguments, qsizetype count);
// Checks that no option the command did not take remains.
void rejectUnknownOptions(const QStringList &arguments);
// A finite number given as a coordinate.
double coordinate(const QString &text);
// Removes "--page N" and returns N (from 1).
qsizetype takePageNumber(QStringList &arguments);
}

// Writes bytes to standard output unchanged.
void writeStdout(const QByteArray &bytes);
void writeLine(const QString &line);
