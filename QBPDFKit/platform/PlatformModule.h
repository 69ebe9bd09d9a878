#pragma once

#include <QString>

namespace qbpdf {

// Platform services whose libraries are large or slow to load (the PDF renderer, audio files,
// the desktop's secret store) live in modules of their own beside the engine's library, loaded
// when first used: a program that never uses one does not load it, nor the libraries it needs,
// when it starts.

// The path of `fileName` in the folder the engine's own code was loaded from, wherever that is;
// empty when that is unknown. Never a bare file name: a search path would pick whatever it
// finds first.
QString besideEngine(const QString &fileName);

// The address of `symbol` in the module `fileName` beside the engine; the module stays loaded
// for the life of the process. Nothing, and the log line "The SERVICE cannot be loaded: WHY",
// when it cannot be loaded. Any thread.
void *platformModuleEntry(const QString &fileName, const char *symbol, const QString &service);

} // namespace qbpdf
