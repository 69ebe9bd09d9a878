#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/graphics/QBPDFTransformable.h>
#include <QBPDFKit/support/OpaqueMember.h>

#include <QByteArray>
#include <QMutex>
#include <QPainterPath>
#include <memory>
#include <span>

namespace qbpdf {
class Node;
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
    QByteArrayView data() const;
    // The node whose path or clipPath element holds this object (weak).
    std::shared_ptr<qbpdf::Node> node() const { return m_node.lock(); }
    void setNode(const std::shared_ptr<qbpdf::Node> &node) { m_node = node; }

    void applyTransform(const QTransform &transform) override;

private:
    // The content parser makes paths from its recordings (qbpdf::RecordedContentPath).
    friend class qbpdf::RecordedContentPath;

    mutable QMutex m_strokeMutex;
    mutable QPainterPath m_path;
    // m_path is still the centre line of a painted path.
    mutable bool m_strokePending = false;
    std::weak_ptr<qbpdf::Node> m_node;
    // The operator bytes and the steps recorded for m_path and not yet turned into it, as the
    // parse that made them keeps them, in place (content/ContentPathParseState.h).
    qbpdf::OpaqueMember<72, 8> m_parse;
};
