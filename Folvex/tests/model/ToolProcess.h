#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// Runs folvexdoc and the outside checkers (qpdf, pdftotext, …) from the model tests.
struct ToolResult
{
    int status = -1;
    QString out;
    QString err;
};

inline ToolResult folvexdoc(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(FOLVEXDOC_PATH), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline bool have(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

inline QString toolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}
