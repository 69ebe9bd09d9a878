#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/graphics/QBPDFTransformable.h>
#include <QBPDFKit/support/ArenaBytes.h>

#include <QByteArray>
#include <QMutex>
#include <QPainterPath>
#include <memory>
#include <span>

namespace qbpdf {
class Node;
class ParseArena;
struct PathStep;
class RecordedContentPath;
} // namespace qbpdf

// One painted or clipping path of page content: its page-space geometry (the stroked outline
// for a painted path, the path itself for a clip) and the operator bytes it was read from,
// which are what gets written back whatever happens to the geometry. The application reaches
// a path element of a page's content structure through it. Main thread.
class QBPDFKIT_EXPORT QBPDFContentPath : public QBPDFTransformable
{
public:
    // A path with its geometry and operator bytes (copied).
    QBPDFContentPath(const QPainterPath &path, QByteArrayView data);
    // Out of line: only the library releases the parse's memory the path may keep.
    ~QBPDFContentPath() override;

    // The page-space geometry; a path read from content is built on the first call.
    const QPainterPath &path() const;
    void setPath(const QPainterPath &path);
    QByteArrayView data() const { return m_data.view(); }
    // The node whose path or clipPath element holds this object (weak).
    std::shared_ptr<qbpdf::Node> node() const { return m_node.lock(); }
    void setNode(const std::shared_ptr<qbpdf::Node> &node) { m_node = node; }

    void applyTransform(const QTransform &transform) override;

private:
    // The content parser makes paths from its recordings (qbpdf::RecordedContentPath).
    friend class qbpdf::RecordedContentPath;

    mutable QMutex m_strokeMutex;
    mutable QPainterPath m_path;
    // The parse's state below is held in place, not behind a private part: the parser makes
    // thousands of paths, and a further allocation for each would cost what the arena saves.
    //
    // Recorded steps not yet turned into m_path, in the arena of the parse that made them
    // (without one the path is made at once).
    mutable std::span<const qbpdf::PathStep> m_pendingSteps;
    // The arena that holds the steps, kept while this object lives.
    qbpdf::ParseArena *m_arena = nullptr;
    // m_path is still the centre line of a painted path.
    mutable bool m_strokePending = false;
    std::weak_ptr<qbpdf::Node> m_node;
    const qbpdf::ArenaBytes m_data;
};
