#pragma once

#include <QByteArray>

namespace qbpdf {

// Makes room for at least `capacity` bytes in `bytes`; large buffers ask for huge pages, since
// touching a 100 MB buffer page by page costs more than filling it.
void reserveBytes(QByteArray &bytes, qsizetype capacity);

} // namespace qbpdf
