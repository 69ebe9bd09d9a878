#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QString>
#include <optional>

namespace qbpdf {

// Reads the whole file at `path` into memory; nothing (with `error` set) when it cannot be
// opened or read. Any thread.
QBPDFKIT_EXPORT std::optional<QByteArray> readWholeFile(const QString &path, QString *error = nullptr);

} // namespace qbpdf
