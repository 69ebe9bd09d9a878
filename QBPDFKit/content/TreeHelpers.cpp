/*
 * Walks nested content lists, measures what a single leaf draws and rebuilds containers around
 * another child. The walk enters only the structures its visitor hands back, so the caller decides
 * which containers are opened.
 */
#include "content/TreeHelpers.h"

#include <QBPDFKit/content/QBPDFContentPath.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <vector>

namespace qbpdf {

// Keeps one cursor per open level. For a list A, B, D where the visitor enters B's structure
// holding C, the order is A, B, C, D. A null head visits nothing and answers true; stop wins over
// enter when both are set.
bool walkEntering(const std::shared_ptr<qbpdf::Node> &head, const std::function<WalkStep(const std::shared_ptr<qbpdf::Node> &)> &visit)
{
    std::vector<std::shared_ptr<qbpdf::Node>> cursors{head};
    while (!cursors.empty()) {
        const auto node = cursors.back();
        if (!node) {
            cursors.pop_back();
            continue;
        }
        // Stepped forward before the visit, so that the walk resumes at the next sibling once an
        // entered list ends.
        cursors.back() = node->next();
        const WalkStep step = visit(node);
        if (step.stop)
            return false;
        if (step.enter)
            cursors.push_back(step.enter->elements()->head());
    }
    return true;
}

std::optional<QRectF> drawnRect(const QBPDFStreamElement &element)
{
    // A kind that matches but lacks its payload or its object ends up at nullopt, just like an
    // element that draws nothing.
    switch (element.kind()) {
    case QBPDFStreamElement::Kind::path:
        if (const auto *path = element.payloadIf<std::shared_ptr<QBPDFContentPath>>(); path && *path)
            return (*path)->path().boundingRect();
        break;
    case QBPDFStreamElement::Kind::showText:
        if (const auto *shown = element.payloadIf<QBPDFStreamElement::TextShowing>(); shown && shown->blob)
            return shown->blob->rectForRangeInPageString(shown->blob->rangeInPageString());
        break;
    case QBPDFStreamElement::Kind::image:
        if (const auto *image = element.payloadIf<std::shared_ptr<QBPDFImage>>(); image && *image)
            return QRectF((*image)->x(), (*image)->y(), (*image)->width(), (*image)->height());
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Kinds not named here come back as plain copies and the given child is dropped, so callers pass
// elements that have a child structure.
QBPDFStreamElement copyHolding(const QBPDFStreamElement &element, std::shared_ptr<QBPDFStreamStructure> child)
{
    switch (element.kind()) {
    case QBPDFStreamElement::Kind::substream:
        return QBPDFStreamElement::substream(std::move(child));
    case QBPDFStreamElement::Kind::doX:
        return QBPDFStreamElement::doX(element.payloadIf<QBPDFStreamElement::FormInvocation>()->name, std::move(child));
    case QBPDFStreamElement::Kind::markedSequence: {
        const auto &marking = *element.payloadIf<QBPDFStreamElement::Marking>();
        // Copied so that the two sequences do not share one dictionary object; a sequence without
        // properties stays without.
        const QBPDFObjectPtr properties = marking.properties ? marking.properties->copy() : nullptr;
        return QBPDFStreamElement::markedSequence(marking.tag, properties ? properties->asDictionary() : nullptr,
                                                  marking.propertiesName, std::move(child));
    }
    default:
        return element;
    }
}

} // namespace qbpdf
