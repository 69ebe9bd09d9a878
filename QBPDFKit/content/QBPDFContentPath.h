#pragma once

#include "content/QBPDFTransformable.h"

#include <QByteArray>
#include <QPainterPath>
#include <memory>

class Node;

// One painted or clipping path of page content: its page-space geometry (the stroked outline
// for a painted path, the path itself for a clip) and the operator bytes it was read from,
// which are what gets written back whatever happens to the geometry. Main thread.
class QBPDFContentPath : public QBPDFTransformable
{
public:
    QBPDFContentPath(const QPainterPath &path, const QByteArray &data);

    const QPainterPath &path() const { return m_path; }
    void setPath(const QPainterPath &path) { m_path = path; }
    const QByteArray &data() const { return m_data; }
    // The node whose path or clipPath element holds this object (weak).
    std::shared_ptr<Node> node() const { return m_node.lock(); }
    void setNode(const std::shared_ptr<Node> &node) { m_node = node; }

    void applyTransform(const QTransform &transform) override;

private:
    QPainterPath m_path;
    std::weak_ptr<Node> m_node;
    const QByteArray m_data;
};
