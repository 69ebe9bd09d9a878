/*
 * Keeps the subcommands in a map by name and provides the argument and output helpers they share.
 * Each ToolCommand enters the map from its constructor. The take functions remove what they
 * recognise from the caller's list, so they must run before expectPositional, which accepts only
 * what is left; bad usage is thrown as ToolUsageError.
 */
#include "ToolCommand.h"

#include <cmath>

#include <cstdio>

namespace {
std::map<QString, const ToolCommand *> &registry()
{
    // Created on first use, because commands in other source files may be constructed before this
    // file's own statics.
    static std::map<QString, const ToolCommand *> commands;
    return commands;
}
}

ToolCommand::ToolCommand(const char *commandName, const char *commandUsage, Runner runner, Needs commandNeeds)
    : name(QString::fromLatin1(commandName)), usage(QString::fromLatin1(commandUsage)), run(std::move(runner)),
      needs(commandNeeds)
{
    // The map keeps the bare address, so a command must outlive every lookup; a second command of
    // the same name replaces the first.
    registry()[name] = this;
}

const std::map<QString, const ToolCommand *> &ToolCommand::all()
{
    return registry();
}

QString ToolArgs::takeOption(QStringList &arguments, const QString &name)
{
    const qsizetype index = arguments.indexOf(name);
    if (index < 0)
        return {};
    if (index + 1 >= arguments.size())
        throw ToolUsageError{name + QStringLiteral(" needs a value")};
    // The next argument is taken whatever it looks like, even another option. Only the first
    // occurrence goes, so a repeatable option is taken in a loop.
    const QString value = arguments.at(index + 1);
    arguments.remove(index, 2);
    return value;
}

bool ToolArgs::takeFlag(QStringList &arguments, const QString &name)
{
    return arguments.removeAll(name) > 0;
}

void ToolArgs::rejectUnknownOptions(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        bool number = false;
        argument.toDouble(&number);
        // Numbers are exempt so that a negative coordinate such as -12.5 can be positional.
        if (argument.startsWith(u'-') && argument.size() > 1 && !number)
            throw ToolUsageError{QStringLiteral("unknown option \"%1\"").arg(argument)};
    }
}

void ToolArgs::expectPositional(const QStringList &arguments, qsizetype count)
{
    rejectUnknownOptions(arguments);
    if (arguments.size() != count)
        throw ToolUsageError{QStringLiteral("expected %1 argument(s)").arg(count)};
}

double ToolArgs::coordinate(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ToolUsageError{QStringLiteral("not a coordinate: %1").arg(text)};
    return value;
}

qsizetype ToolArgs::takePageNumber(QStringList &arguments)
{
    bool ok = false;
    const qsizetype pageNumber = takeOption(arguments, QStringLiteral("--page")).toLongLong(&ok);
    if (!ok || pageNumber < 1)
        throw ToolUsageError{QStringLiteral("--page N is required (N from 1)")};
    return pageNumber;
}

void writeStdout(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void writeLine(const QString &line)
{
    writeStdout(line.toUtf8() + '\n');
}
