#pragma once

#include <QBPDFKit/content/QBPDFContentPath.h>

#include <QByteArrayView>
#include <memory>

namespace qbpdf {
class PathRecording;

// Content paths as the parser recorded them. A painted path's geometry is the outline of the
// path stroked 2 units wide with butt caps and miter joins (the area that hit-tests it), a
// clip's the path itself; either is made on first use: parsing strokes nothing.
class RecordedContentPath
{
public:
    static std::shared_ptr<QBPDFContentPath> paintedPath(const PathRecording &recording, QByteArrayView data);
    static std::shared_ptr<QBPDFContentPath> clipPath(const PathRecording &recording, QByteArrayView data);
    // Gives `path` the recording's steps in place of its geometry: kept in the running parse's
    // arena when there is one, else turned into the path at once.
    static void keepSteps(QBPDFContentPath &path, const PathRecording &recording);
};
} // namespace qbpdf
