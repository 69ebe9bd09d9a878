#pragma once

#include <QList>
#include <QPointF>
#include <memory>

namespace qbpdf {
class Node;
}
class QBPDFStreamStructure;

namespace qbpdf {

// Finds the smallest selectable group of content under a page-space point: a form invocation,
// an image, a "q" … "Q" block or a "BT" … "ET" text object. Deeply nested blocks that hold only
// paths or only text are not offered on their own. Reads the tree (filling its bounds caches)
// and changes nothing else. One walk over the tree; levels whose bounds miss the point are not
// entered when a group is tested.
class ContentHitTest
{
public:
    // The chosen group's nodes in order; empty when nothing selectable lies under the point.
    static QList<std::shared_ptr<qbpdf::Node>> groupAt(QBPDFStreamStructure &structure, QPointF point);

private:
    // False when the node starts no group or its group certainly misses the point.
    static bool mayContain(const qbpdf::Node &start, QPointF point);
    static QList<std::shared_ptr<qbpdf::Node>> groupStartingAt(const std::shared_ptr<qbpdf::Node> &start);
    static bool groupContains(const QList<std::shared_ptr<qbpdf::Node>> &group, QPointF point);
    static bool isOffered(const QList<std::shared_ptr<qbpdf::Node>> &group);
    static bool holdsOnlyPathsOrOnlyText(const std::shared_ptr<qbpdf::Node> &structureNode);
    static double groupArea(const QList<std::shared_ptr<qbpdf::Node>> &group);
};

} // namespace qbpdf
