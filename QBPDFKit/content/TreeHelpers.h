#pragma once

#include <QBPDFKit/content/QBPDFStreamElement.h>

#include <QRectF>
#include <functional>
#include <optional>

namespace qbpdf {

// What a walk over a list does after visiting a node: stop, or go on, entering a structure
// first when one is given.
struct WalkStep
{
    bool stop = false;
    std::shared_ptr<QBPDFStreamStructure> enter;
};
// Visits the list from `head` in order, walking each entered structure's list before going on.
// Iterative, so nesting depth costs no stack. Answers whether it ran to the end.
bool walkEntering(const std::shared_ptr<qbpdf::Node> &head, const std::function<WalkStep(const std::shared_ptr<qbpdf::Node> &)> &visit);

// The page-space box of a drawing leaf: a path's box (curve control points left out), a text
// run's rectangle for its page-text range, an image's placement. None for every other element,
// containers and clips included.
std::optional<QRectF> drawnRect(const QBPDFStreamElement &element);
// A container element like `element` that holds `child` (a marked sequence with a copy of its
// properties); any other element as it is.
QBPDFStreamElement copyHolding(const QBPDFStreamElement &element, std::shared_ptr<QBPDFStreamStructure> child);

} // namespace qbpdf
