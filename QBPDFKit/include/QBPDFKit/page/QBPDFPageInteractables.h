#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <memory>

namespace qbpdf {
class Interactable;
}
class QBPDFPage;
namespace qbpdf {
class Node;
}

// The selectable groups of a page's content, with their geometry in page space. Main thread,
// like the page's other content edits.
class QBPDFKIT_EXPORT QBPDFPageInteractables
{
public:
    // The group that `node`, a node of the page's content, belongs to, whatever else is drawn
    // over it; none without a node.
    static std::shared_ptr<qbpdf::Interactable> including(QBPDFPage &page, const std::shared_ptr<qbpdf::Node> &node);
    // Gives the group the transform from the space the content was parsed in to page space.
    static std::shared_ptr<qbpdf::Interactable> inPageSpace(QBPDFPage &page, std::shared_ptr<qbpdf::Interactable> group);
};
