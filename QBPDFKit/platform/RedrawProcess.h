#pragma once

#include <QByteArray>
#include <chrono>

namespace qbpdf {

// Limits of one redraw: the helper is stopped when it runs longer or asks for more memory.
struct RedrawLimits {
    std::chrono::milliseconds time{10000};
    qint64 memoryBytes = qint64(2) << 30;
};

// Draws every page the platform renderer finds in `bytes` into a new PDF, in a helper process
// of its own (qbpdfkit-redraw, in the engine's private folder) under `limits`: the renderer is
// not hardened against hostile files, so a crash, a loop or a runaway allocation ends only the
// helper. Empty, with a log line, when the helper fails, is stopped or finds no page. Any thread;
// no GUI application needed. Blocks until the helper has finished.
QByteArray redrawInHelperProcess(const QByteArray &bytes, const RedrawLimits &limits = {});

} // namespace qbpdf
