#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// Thrown by a command for a usage error (exit 2).
struct DocUsageError
{
    QString message;
};

// Thrown by a command when the operation is refused or fails (exit 1): the message the
// application would show, one line.
struct DocFailure
{
    QString message;
};

// How the user answers the open path's questions: the passwords, in the order the prompt
// gets them, and the repair question (no answer declines).
struct OpenAnswers
{
    QStringList passwords;
    bool acceptRepair = false;
};

// One command of folvexdoc. Each command registers itself from its own file, so adding one
// touches no table.
class DocCommand
{
public:
    // Receives the arguments after the command name, the opening options taken out.
    using Runner = std::function<int(QStringList arguments, const OpenAnswers &answers)>;
    // Drawing and font lookups need a GUI application; the other commands start faster without.
    enum class Needs { Gui, CoreOnly };

    DocCommand(const char *name, const char *usage, const char *summary, Runner runner, Needs needs = Needs::CoreOnly);

    static const std::map<QString, const DocCommand *> &all();

    QString name;
    QString usage;
    QString summary;
    Runner run;
    Needs needs;
};

namespace DocArgs {
// Removes every "--name VALUE" and returns the values in order.
QStringList takeOptions(QStringList &arguments, const QString &name);
// Removes "--name VALUE" and returns VALUE (empty when absent).
QString takeOption(QStringList &arguments, const QString &name);
// Removes "--name" and answers whether it was present.
bool takeFlag(QStringList &arguments, const QString &name);
// Removes "--page N" and returns N (from 1), or 0 when absent.
qsizetype takePageNumber(QStringList &arguments);
// A positional index from 0, or a usage error.
qsizetype indexFromZero(const QString &text);
// Checks that exactly `count` positional arguments remain (no unknown option among them).
void expectPositional(const QStringList &arguments, qsizetype count);
}

// A line on standard output.
void writeLine(const QString &line);
// "yes" or "no".
QString yesNo(bool value);
// A number with two decimals, as the commands print coordinates.
QString twoDecimals(double value);
