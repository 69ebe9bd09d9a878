#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// Mixed raster content: a scan as one PDF page of a downsampled JPEG background under a G4
// mask of its dark marks, which stay sharp. Higher levels shrink the background further.
namespace MrcCompression {
std::optional<QByteArray> pdf(const QImage &scan, int level);
}
