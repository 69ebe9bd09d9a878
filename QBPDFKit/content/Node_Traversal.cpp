/*
 * Works out what area a node covers and which nodes should be handled together when it is picked.
 * Both answers come from the child structure if there is one, and otherwise from the element and,
 * for an image, its neighbours.
 */
#include <QBPDFKit/content/Node.h>

#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include "content/TreeHelpers.h"

using Kind = QBPDFStreamElement::Kind;

std::optional<QRectF> qbpdf::Node::bounds() const
{
    if (const auto child = m_element.childStructure())
        return child->bounds();
    return qbpdf::drawnRect(m_element);
}

QList<std::shared_ptr<qbpdf::Node>> qbpdf::Node::expandedNodesForInteractable() const
{
    const auto self = std::const_pointer_cast<qbpdf::Node>(shared_from_this());
    if (const auto child = m_element.childStructure())
        return child->recursivelyExpand()->nodesForInteractable();
    if (m_element.kind() != Kind::image)
        return {self};
    const auto list = this->list();
    const auto structure = list ? list->streamStructure() : nullptr;
    if (!structure)
        return {self};
    const auto *ownImage = m_element.payloadIf<std::shared_ptr<QBPDFImage>>();
    // Only what comes before the image decides whether it stands alone in its level.
    for (const auto &node : list->nodes()) {
        switch (node->element().kind()) {
        case Kind::substream:
        case Kind::data:
        case Kind::path:
        case Kind::showText:
        case Kind::beginText:
            return {self};
        case Kind::image:
            // Compares the image objects by pointer, so a different object showing the same
            // picture still counts as another image.
            if (*node->element().payloadIf<std::shared_ptr<QBPDFImage>>() != *ownImage)
                return {self};
            return structure->recursivelyExpand()->nodesForInteractable();
        default:
            break;
        }
    }
    return structure->recursivelyExpand()->nodesForInteractable();
}
