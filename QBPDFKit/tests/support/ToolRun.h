#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct ToolRun {
    int exitCode;
    QByteArray output;     // standard output and error
    QByteArray outputFile; // the bytes of "{out}" after the run, when the arguments name it
    bool crashed = false;  // ended by a signal instead of exiting
};

// Runs a command-line checker (qpdf, pdfinfo …) with `input` written to a temporary file that
// "{in}" in the arguments names; "{out}" names a second temporary file read back afterwards.
// Nothing when the program is not installed, so callers can skip.
std::optional<ToolRun> runTool(const QString &program, const QStringList &arguments, const QByteArray &input);

// Runs the engine's own command-line driver, built beside the tests.
std::optional<ToolRun> runQbpdftool(const QStringList &arguments, const QByteArray &input);
