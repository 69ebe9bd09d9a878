#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QIODevice>
#include <QString>
#include <functional>

namespace qbpdf {

// Writes the file at `path` whole or not at all: `write` fills a temporary file in the
// target's folder, which is flushed to disk and then renamed over the target (a symbolic link
// is followed to the file it points to, and stays). False, with `error` set and the target as
// it was, when `write` answers false or a step fails (a full disk, no room for the temporary
// file). So the target may be the file being read: it is replaced only once all is written.
// Any thread.
QBPDFKIT_EXPORT bool writeWholeFile(const QString &path, const std::function<bool(QIODevice &)> &write,
                                    QString *error = nullptr);

// The file a save to `path` writes: the path, or the file its symbolic link points to (a
// relative link read against the link's own folder), one level.
QBPDFKIT_EXPORT QString fileWrittenForPath(const QString &path);

} // namespace qbpdf
