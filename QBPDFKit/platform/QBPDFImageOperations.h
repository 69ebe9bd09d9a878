#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Operations on images shared by the engine and the application: camera pictures are made
// upright and of a bounded size before they are placed in a PDF.

// True when the file's content (not its name) is a JPEG image; false when it is no image.
bool QBPDFIsJPEG(const QString &path);

// The encoded image re-encoded upright in its own format when it carries an orientation other
// than upright; otherwise, or when it cannot be decoded or encoded again, the bytes as given.
QByteArray QBPDFScaledAndRotatedImageData(const QByteArray &data);

namespace qbpdf {

// The image drawn upright for its EXIF orientation (1 to 8) and, when a side exceeds 1024
// pixels, scaled so the longer side is 1024. Another orientation is logged and drawn as is.
QImage imageByScalingAndRotating(const QImage &image, int orientation);

} // namespace qbpdf
