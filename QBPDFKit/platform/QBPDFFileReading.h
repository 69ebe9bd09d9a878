#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads the whole file at `path` into memory; nothing (with `error` set) when it cannot be
// opened or read. Large files are read into memory that the kernel may back with huge pages:
// filling a 100 MB buffer page by page costs more than reading the file. Any thread.
std::optional<QByteArray> QBPDFReadWholeFile(const QString &path, QString *error = nullptr);
