/*
 * Reads the command line into ToolOptions and filters Qt's log messages. parse first splits each
 * "--name=VALUE" in two, then goes through the list once: global options are picked out, the first
 * word without a leading dash becomes the command, and what remains is left for the command to
 * judge. The message handler is a plain function, so it gets the verbose setting through a static
 * flag.
 */
#include "ToolOptions.h"

#include "ToolCommand.h"

#include <QStringDecoder>
#include <cstdio>
#include <cstring>

namespace {

bool &verboseMessages()
{
    static bool verbose = false;
    return verbose;
}

// Lines logged once per glyph of a page: a file with an odd font logs thousands of them.
bool isPerGlyphLine(const QString &message)
{
    return message.startsWith(u"Name: ") && message.endsWith(u" not found among font glyph names");
}

void toolMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool engineLine = context.category && std::strcmp(context.category, "qbpdfkit") == 0;
    const bool serious = type == QtCriticalMsg || type == QtFatalMsg;
    if (!verboseMessages() && !serious && (!engineLine || isPerGlyphLine(message)))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// "--name=VALUE" as "--name" and "VALUE"; anything else as it is.
QList<QByteArray> splitOptionValues(int argc, char **argv)
{
    QList<QByteArray> split;
    for (int index = 1; index < argc; ++index) {
        const QByteArray argument(argv[index]);
        const qsizetype equals = argument.indexOf('=');
        // Only the first equals sign splits, so "--a=b=c" gives "--a" and "b=c"; "--=x" has no
        // name and stays whole.
        if (argument.startsWith("--") && equals > 2) {
            split.append(argument.left(equals));
            split.append(argument.mid(equals + 1));
        } else {
            split.append(argument);
        }
    }
    return split;
}

} // namespace

QStringList passwordReadings(const QByteArray &bytes)
{
    QStringList readings;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(bytes);
    // The error state is set by the conversion, so it is asked for only after asUtf8 has been
    // built.
    if (!utf8.hasError())
        readings.append(asUtf8);
    const QString asLatin1 = QString::fromLatin1(bytes);
    // Plain ASCII reads the same both ways and gives one entry. The bytes C3 A9 give two, one
    // character and then two, while a lone E9 is not valid UTF-8 and gives only the Latin-1
    // reading.
    if (!readings.contains(asLatin1))
        readings.append(asLatin1);
    return readings;
}

ToolOptions ToolOptions::parse(int argc, char **argv)
{
    ToolOptions options;
    const QList<QByteArray> given = splitOptionValues(argc, argv);
    for (qsizetype index = 0; index < given.size(); ++index) {
        const QByteArray &argument = given.at(index);
        // A value of the option before it ("--text -v") is the command's.
        const bool afterOption = index > 0 && given.at(index - 1).startsWith("--") && options.command;
        // Recognised in any position, before or after the command. The value is stepped over, so
        // one that begins with a dash is not taken for an option; a later --password replaces an
        // earlier one.
        if (argument == "--password") {
            if (index + 1 >= given.size())
                throw ToolUsageError{QStringLiteral("--password needs a value")};
            options.passwords = passwordReadings(given.at(++index));
        } else if ((argument == "-v" || argument == "--verbose") && !afterOption) {
            options.verbose = true;
        } else if ((argument == "-h" || argument == "--help") && !afterOption) {
            options.help = true;
        } else if (argument == "--version" && !options.command) {
            options.version = true;
        } else if (!options.command && !argument.startsWith('-')) {
            options.command = QString::fromUtf8(argument);
        } else if (!options.command) {
            throw ToolUsageError{QStringLiteral("unknown option \"%1\"").arg(QString::fromUtf8(argument))};
        } else {
            options.arguments.append(QString::fromUtf8(argument));
        }
    }
    return options;
}

void installToolMessageHandler(bool verbose)
{
    // Set before the handler is installed, so that its first message already sees the right
    // setting.
    verboseMessages() = verbose;
    qInstallMessageHandler(toolMessageHandler);
}
