/*
 * Tests whether a point falls on what an element draws, and copies an element together with its
 * child structure.
 */
#include <QBPDFKit/content/QBPDFStreamElement.h>

#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/geometry/GeometryHelpers.h>
#include "content/TreeHelpers.h"


bool QBPDFStreamElement::contains(QPointF point) const
{
    // An element with a rectangle of its own is decided by it; its child structure is not looked
    // at.
    if (const auto rect = qbpdf::drawnRect(*this))
        return qbpdf::containsPoint(*rect, point);
    const auto child = childStructure();
    // A level whose bounds miss the point holds nothing that covers it, so it is not entered.
    const auto reaches = [point](QBPDFStreamStructure &structure) {
        return qbpdf::containsPoint(structure.bounds(), point);
    };
    if (!child || !reaches(*child))
        return false;
    return !qbpdf::walkEntering(child->elements()->head(), [&](const std::shared_ptr<qbpdf::Node> &node) {
        const QBPDFStreamElement &element = node->element();
        if (const auto rect = qbpdf::drawnRect(element); rect && qbpdf::containsPoint(*rect, point))
            return qbpdf::WalkStep{true, nullptr};
        const auto nested = element.childStructure();
        // Naming a nested structure lets the walk enter it; nullptr passes it by.
        return qbpdf::WalkStep{false, nested && reaches(*nested) ? nested : nullptr};
    });
}

// The child is copied as well, so the new element is not handed this one's structure.
QBPDFStreamElement QBPDFStreamElement::copy() const
{
    const auto child = childStructure();
    return child ? qbpdf::copyHolding(*this, child->copy()) : *this;
}
