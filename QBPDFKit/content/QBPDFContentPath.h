#pragma once

#include "content/PathRecording.h"
#include <QBPDFKit/graphics/QBPDFTransformable.h>
#include <QBPDFKit/support/ArenaBytes.h>

#include <QByteArray>
#include <QMutex>
#include <QPainterPath>
#include <memory>
#include <mutex>

namespace qbpdf {
class Node;
}
namespace qbpdf {
class ParseArena;
} // namespace qbpdf

// One painted or clipping path of page content: its page-space geometry (the stroked outline
// for a painted path, the path itself for a clip) and the operator bytes it was read from,
// which are what gets written back whatever happens to the geometry. Main thread.
class QBPDFContentPath : public QBPDFTransformable
{
public:
    QBPDFContentPath(const QPainterPath &path, QByteArrayView data);
    // Paths as the parser recorded them. A painted path's geometry is the outline of the path
    // stroked 2 units wide with butt caps and miter joins (the area that hit-tests it), a
    // clip's the path itself; either is made on first use: parsing strokes nothing.
    static std::shared_ptr<QBPDFContentPath> paintedPath(const qbpdf::PathRecording &recording, QByteArrayView data);
    static std::shared_ptr<QBPDFContentPath> clipPath(const qbpdf::PathRecording &recording, QByteArrayView data);
    // Use the makers above; public for the shared-pointer makers.
    QBPDFContentPath(const qbpdf::PathRecording &recording, QByteArrayView data);
    ~QBPDFContentPath() override;

    const QPainterPath &path() const;
    void setPath(const QPainterPath &path);
    QByteArrayView data() const { return m_data.view(); }
    // The node whose path or clipPath element holds this object (weak).
    std::shared_ptr<qbpdf::Node> node() const { return m_node.lock(); }
    void setNode(const std::shared_ptr<qbpdf::Node> &node) { m_node = node; }

    void applyTransform(const QTransform &transform) override;

private:
    mutable QMutex m_strokeMutex;
    mutable QPainterPath m_path;
    // Recorded steps not yet turned into m_path, in the arena of the parse that made them
    // (without one the path is made at once).
    mutable std::span<const qbpdf::PathRecording::Step> m_pendingSteps;
    // The arena that holds the steps, kept while this object lives.
    qbpdf::ParseArena *m_arena = nullptr;
    // m_path is still the centre line of a painted path.
    mutable bool m_strokePending = false;
    std::weak_ptr<qbpdf::Node> m_node;
    const qbpdf::ArenaBytes m_data;
};
