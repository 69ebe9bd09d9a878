/*
 * Runs a program on bytes: they go into a file in a fresh temporary folder, the placeholders
 * become real paths, and the results are read into memory before the folder is deleted on return.
 * Failing to write the input gives nothing, just like a missing program.
 */
#include "support/ToolRun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

std::optional<ToolRun> runTool(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QFile inFile(in);
    if (!inFile.open(QIODevice::WriteOnly) || inFile.write(input) != input.size())
        return std::nullopt;
    inFile.close();

    QStringList substituted;
    // Taken by value because replace() changes the string in place; a placeholder may be only part
    // of an argument.
    for (QString argument : arguments)
        substituted << argument.replace(QLatin1String("{in}"), in).replace(QLatin1String("{out}"), out);
    QProcess process;
    process.start(program, substituted);
    process.waitForFinished();

    QFile outFile(out);
    // A tool that wrote no output file leaves this empty.
    const QByteArray written = outFile.open(QIODevice::ReadOnly) ? outFile.readAll() : QByteArray();
    return ToolRun{process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError(), written,
                   process.exitStatus() == QProcess::CrashExit};
}

std::optional<ToolRun> runQbpdftool(const QStringList &arguments, const QByteArray &input)
{
    return runTool(QStringLiteral(QBPDFTOOL_PATH), arguments, input);
}
