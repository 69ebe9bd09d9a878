/*
 * Keeps the table of commands by name and the small helpers they share for reading arguments and
 * printing. A DocCommand enters the table when it is constructed, and all() hands the table out in
 * name order. The DocArgs functions remove what they recognise from the caller's list, so
 * expectPositional has to come last, when only file arguments should remain. Bad input is thrown
 * as DocUsageError.
 */
#include "DocCommand.h"

#include <cstdio>

namespace {
// The map is created on first use, because commands are constants in several source files and
// their construction order across files is not fixed.
std::map<QString, const DocCommand *> &registry()
{
    static std::map<QString, const DocCommand *> commands;
    return commands;
}
} // namespace

DocCommand::DocCommand(const char *name, const char *usage, const char *summary, Runner runner, Needs needs)
    : name(QString::fromLatin1(name)), usage(QString::fromUtf8(usage)), summary(QString::fromUtf8(summary)),
      run(std::move(runner)), needs(needs)
{
    // The table stores the object's address, so a command must live as long as the table is used.
    // If a name is already taken, emplace keeps the earlier entry. The member is named through
    // this because the parameter hides it.
    registry().emplace(this->name, this);
}

const std::map<QString, const DocCommand *> &DocCommand::all()
{
    return registry();
}

// Searches again after each removal until the name is gone: -o a -o b gives a and b. The argument
// after the name is taken as its value even if it starts with a dash.
QStringList DocArgs::takeOptions(QStringList &arguments, const QString &name)
{
    QStringList values;
    for (qsizetype index = arguments.indexOf(name); index >= 0; index = arguments.indexOf(name)) {
        if (index + 1 >= arguments.size())
            throw DocUsageError{QStringLiteral("%1 needs a value").arg(name)};
        values.append(arguments.at(index + 1));
        arguments.remove(index, 2);
    }
    return values;
}

// A missing option gives an empty string, the same as an empty value; callers that must tell them
// apart look for the name first.
QString DocArgs::takeOption(QStringList &arguments, const QString &name)
{
    const QStringList values = takeOptions(arguments, name);
    if (values.size() > 1)
        throw DocUsageError{QStringLiteral("%1 given twice").arg(name)};
    return values.value(0);
}

bool DocArgs::takeFlag(QStringList &arguments, const QString &name)
{
    return arguments.removeAll(name) > 0;
}

// Returns 0 when the option is absent, which cannot clash with a real page because numbers below 1
// are refused.
qsizetype DocArgs::takePageNumber(QStringList &arguments)
{
    const QString text = takeOption(arguments, QStringLiteral("--page"));
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qsizetype number = text.toLongLong(&ok);
    if (!ok || number < 1)
        throw DocUsageError{QStringLiteral("--page needs a page number from 1")};
    return number;
}

qsizetype DocArgs::indexFromZero(const QString &text)
{
    bool ok = false;
    const qsizetype index = text.toLongLong(&ok);
    if (!ok || index < 0)
        throw DocUsageError{QStringLiteral("an index is a number from 0")};
    return index;
}

void DocArgs::expectPositional(const QStringList &arguments, qsizetype count)
{
    for (const QString &argument : arguments) {
        // A lone dash counts as a positional argument. Leftover options are reported before the
        // count, so a mistyped option is named instead of being counted as a file.
        if (argument.startsWith(u'-') && argument.size() > 1)
            throw DocUsageError{QStringLiteral("unknown option %1").arg(argument)};
    }
    if (arguments.size() != count)
        throw DocUsageError{QStringLiteral("expected %1 file argument(s)").arg(count)};
}

void writeLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString twoDecimals(double value)
{
    // Locale-free, and never "-0.00".
    const QString text = QString::number(value, 'f', 2);
    // The rounded text is compared, not the value, since -0.004 is not zero but still prints as
    // -0.00.
    return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
}
