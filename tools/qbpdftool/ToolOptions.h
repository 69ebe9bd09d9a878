#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The tool's command line read into its global options, the command and the command's own
// arguments. Options may be given as "--name VALUE" or "--name=VALUE".
struct ToolOptions
{
    bool help = false;
    bool version = false;
    // Every log line, Qt's own and the engine's per-glyph ones included.
    bool verbose = false;
    std::optional<QString> command;
    // The --password value read the ways the tool tries it: as UTF-8 text (when it is valid
    // UTF-8), then as Latin-1 text; empty without --password.
    QStringList passwords;
    QStringList arguments;

    // Throws ToolUsageError for an option that lacks its value.
    static ToolOptions parse(int argc, char **argv);
};

// The texts a password given as these bytes can stand for: the UTF-8 reading first (when the
// bytes are valid UTF-8), then the Latin-1 one, without repeats.
QStringList passwordReadings(const QByteArray &bytes);

// Routes Qt's messages: the engine's lines go to standard error; Qt's own start-up notes and
// the engine's per-glyph lines only when `verbose`. Warnings of the tool itself stay.
void installToolMessageHandler(bool verbose);
