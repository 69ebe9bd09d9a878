#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QString>
#include <optional>

namespace qbpdf {

// Makes room for at least `capacity` bytes in `bytes`; large buffers ask for huge pages, since
// touching a 100 MB buffer page by page costs more than filling it.
QBPDFKIT_EXPORT void reserveBytes(QByteArray &bytes, qsizetype capacity);

// Reads the whole file at `path` into memory; nothing (with `error` set) when it cannot be
// opened or read. Any thread.
QBPDFKIT_EXPORT std::optional<QByteArray> readWholeFile(const QString &path, QString *error = nullptr);

} // namespace qbpdf
