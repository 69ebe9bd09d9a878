#pragma once

#include <QString>

// The program's own modules, loaded at run time, sit in the folder "folvex" beside the engine's
// library the program runs with: lib/folvex when installed, and one place that every program of
// the build tree finds. Any thread.
namespace PrivateModule {

// The module's path: empty when the engine's library cannot be found.
QString path(const QString &fileName);
// The module's entry `symbol`, the module loaded for the life of the process; null, with
// `error` saying why, when either cannot be found.
void *entry(const QString &path, const char *symbol, QString &error);

} // namespace PrivateModule
