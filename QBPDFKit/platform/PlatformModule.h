#pragma once

#include <QString>

namespace qbpdf {

// Platform services whose libraries are large or slow to load (the PDF renderer, audio files,
// the desktop's secret store) live in modules of their own, loaded when first used: a program
// that never uses one does not load it, nor the libraries it needs, when it starts. They and the
// redraw helper sit in the engine's private folder, QBPDFKIT_PRIVATE_FOLDER beside the engine's
// library, laid out alike in the build tree and when installed.

// The path of `fileName` in the private folder beside the file the engine's own code was loaded
// from (its library, or a program that carries the engine's code), wherever that is; empty when
// that is unknown. Never a bare file name: a search path would pick whatever it finds first.
QString inPrivateFolder(const QString &fileName);

// The address of `symbol` in the module `fileName` of the private folder; the module stays loaded
// for the life of the process. Nothing, and the log line "The SERVICE cannot be loaded: WHY",
// when it cannot be loaded. Any thread.
void *platformModuleEntry(const QString &fileName, const char *symbol, const QString &service);

} // namespace qbpdf
