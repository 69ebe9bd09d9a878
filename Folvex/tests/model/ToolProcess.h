#pragma once

#include "ModelFixtures.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// The outside checkers (qpdf, pdftotext, …) from the model tests; folvexdoc runs through
// ModelFixtures' folvexdoc().
inline bool have(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

inline QString toolOutput(const QString &tool, const QStringList &arguments)
{
    const ToolRun run = runProgram(tool, arguments);
    return run.out + run.err;
}

// qpdf --check finds nothing wrong in the file.
inline bool qpdfFindsNoErrors(const QString &pdf)
{
    return toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).contains(QStringLiteral("No syntax or stream encoding errors"));
}
