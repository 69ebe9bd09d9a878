#include <QBPDFKit/page/QBPDFPageInteractables.h>

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/PageContentSink.h"

std::shared_ptr<qbpdf::Interactable> QBPDFPageInteractables::including(QBPDFPage &page, const std::shared_ptr<qbpdf::Node> &node)
{
    if (!node)
        return nullptr;
    // Text runs have their extent once their glyphs are measured.
    page.prepareForSelection();
    auto nodes = node->expandedNodesForInteractable();
    // A page that holds nothing but the node's block is the group's own level, which has no node
    // of its own: the page's nodes are the group.
    if (const auto structure = nodes.isEmpty() ? page.streamStructure() : nullptr)
        for (const auto &member : structure->elements()->nodes())
            nodes.append(member);
    return inPageSpace(page, std::make_shared<qbpdf::Interactable>(nodes));
}

std::shared_ptr<qbpdf::Interactable> QBPDFPageInteractables::inPageSpace(QBPDFPage &page, std::shared_ptr<qbpdf::Interactable> group)
{
    // The parser placed the content's geometry in display space.
    const auto space = qbpdf::PageContentSink(page).displaySpace();
    const QPointF origin = space.visibleOrigin;
    group->setContentToPageTransform(QTransform::fromTranslate(-origin.x(), -origin.y())
                                     * space.turn.value_or(QTransform()));
    return group;
}
