#include <QBPDFKit/page/QBPDFPageInteractables.h>

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/PageContentSink.h"

std::shared_ptr<Interactable> QBPDFPageInteractables::including(QBPDFPage &page, const std::shared_ptr<qbpdf::Node> &node)
{
    if (!node)
        return nullptr;
    // Text runs have their extent once their glyphs are measured.
    page.prepareForSelection();
    return inPageSpace(page, Interactable::including(node));
}

std::shared_ptr<Interactable> QBPDFPageInteractables::inPageSpace(QBPDFPage &page, std::shared_ptr<Interactable> group)
{
    // The parser placed the content's geometry in display space.
    const auto space = qbpdf::PageContentSink(page).displaySpace();
    const QPointF origin = space.visibleOrigin;
    group->setContentToPageTransform(QTransform::fromTranslate(-origin.x(), -origin.y())
                                     * space.turn.value_or(QTransform()));
    return group;
}
