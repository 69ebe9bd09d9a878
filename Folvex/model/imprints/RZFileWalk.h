#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Walks the files below a folder, following symbolic links, skipping hidden entries. Each file
// and folder is reported once, however many links lead to it, and a folder reached twice is
// walked once. Calling thread.
namespace RZFileWalk {

// `path` itself when it is a file, else everything below it, in name order; with `extensions`
// (compared without case) only entries with one of them. `visit` answers false to stop.
// True when the walk ended without a failed look-up and was not stopped; `error` says why not.
bool enumerateFiles(const QString &path, const std::optional<QStringList> &extensions,
                    const std::function<bool(const QString &)> &visit, QString *error = nullptr);

// The number of processors the system reports (1 when it reports none).
int numberOfProcessors();

} // namespace RZFileWalk
