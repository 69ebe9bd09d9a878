/*
 * Moves, fits, removes and restores a group of content nodes as one object. A move goes through
 * apply(), which finds or inserts a matrix node, the carrier, in the structure the group carries,
 * multiplies the page transform into the matrices there, and then transforms the drawn objects'
 * own geometry to match. position() reduces to such a transform, while unrotateCTM() overwrites a
 * matrix directly. remove() and restore() share m_nodes and the undo manager, so the order in
 * which undo actions run decides the order of the restored group.
 */
#include <QBPDFKit/content/Interactable.h>

#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/geometry/GeometryHelpers.h>
#include <QBPDFKit/graphics/QBPDFTransformable.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/content/QBPDFContentPath.h>
#include "content/TreeHelpers.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <cmath>

using Kind = QBPDFStreamElement::Kind;

namespace {

// Checks the six affine entries; one NaN or infinity among them is enough to refuse a transform
// before it reaches a matrix node.
bool isFinite(const QTransform &t)
{
    for (const double value : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Zero sizes are refused because position() divides by the current width and height. Negative
// sizes pass.
bool isUsableRect(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height()) && rect.width() != 0 && rect.height() != 0;
}

// T conjugated into the space of matrix C: what a matrix applied where C is in force must be
// multiplied by to move the result by T in page space.
QTransform conjugated(const QTransform &t, const QTransform &c)
{
    // QTransform applies the left factor first. With c scaling by 2 and t shifting x by 10, x
    // becomes 2x, then 2x + 10, then x + 5: a page shift of 10 is a shift of 5 in content space.
    return c * t * c.inverted();
}

// The pointer is borrowed from the element's payload. It is null for kinds without geometry of
// their own and for an empty payload.
QBPDFTransformable *transformable(const QBPDFStreamElement &element)
{
    switch (element.kind()) {
    case Kind::path:
    case Kind::clipPath:
        return element.payloadIf<std::shared_ptr<QBPDFContentPath>>()->get();
    case Kind::image:
        return element.payloadIf<std::shared_ptr<QBPDFImage>>()->get();
    case Kind::showText:
        return element.payloadIf<QBPDFStreamElement::TextShowing>()->blob.get();
    default:
        return nullptr;
    }
}

// QRectF sizes may be negative, so the absolute values keep such a box from counting as the
// smallest.
double boxArea(const QRectF &rect)
{
    return std::abs(rect.width()) * std::abs(rect.height());
}

} // namespace

qbpdf::Interactable::Interactable(QList<std::shared_ptr<qbpdf::Node>> nodes) : m_nodes(std::move(nodes)) {}

// The node itself decides how far the group reaches: a container brings its expanded contents, and
// an image may bring its whole level.
std::shared_ptr<qbpdf::Interactable> qbpdf::Interactable::including(const std::shared_ptr<qbpdf::Node> &node)
{
    return std::make_shared<qbpdf::Interactable>(node->expandedNodesForInteractable());
}

// Nodes without bounds are skipped, so positions in the result need not match positions in
// m_nodes.
QList<QRectF> qbpdf::Interactable::allBounds() const
{
    QList<QRectF> rects;
    for (const auto &node : m_nodes) {
        if (const auto rect = node->bounds())
            rects.append(*rect);
    }
    return rects;
}

QRectF qbpdf::Interactable::bounds() const
{
    return qbpdf::unionRect(allBounds());
}

double qbpdf::Interactable::area() const
{
    return boxArea(bounds());
}

std::shared_ptr<qbpdf::Node> qbpdf::Interactable::smallestNode() const
{
    std::shared_ptr<qbpdf::Node> smallest;
    double smallestArea = 0;
    for (const auto &node : m_nodes) {
        const auto rect = node->bounds();
        if (!rect)
            continue;
        // The strict comparison keeps the earlier node when two areas are equal.
        if (!smallest || smallestArea > boxArea(*rect)) {
            smallest = node;
            smallestArea = boxArea(*rect);
        }
    }
    return smallest;
}

std::optional<QRectF> qbpdf::Interactable::smallestNodeBounds() const
{
    const auto node = smallestNode();
    return node ? node->bounds() : std::nullopt;
}

// Takes the node as it stands, without the expansion that including() does and without looking for
// duplicates.
void qbpdf::Interactable::add(const std::shared_ptr<qbpdf::Node> &node)
{
    m_nodes.append(node);
}

// The first child structure in group order wins. After wrapInGraphicsState() that is the new
// block, since the nodes around it have none.
std::shared_ptr<QBPDFStreamStructure> qbpdf::Interactable::carriedStructure() const
{
    for (const auto &node : m_nodes) {
        if (auto child = node->element().childStructure())
            return child;
    }
    return nullptr;
}

// Encloses the group in a saved and restored graphics state, so a matrix placed in the new block
// ends with it. On success m_nodes holds the three new nodes instead of the old ones.
bool qbpdf::Interactable::wrapInGraphicsState()
{
    const auto first = m_nodes.first();
    const auto list = first->list();
    const auto structure = list ? list->streamStructure() : nullptr;
    if (!structure || structure->isUnusable())
        return false;
    // Taken before the move, while the first node still has its place; null when that node heads
    // its list.
    const auto anchor = first->previous();
    const auto block = QBPDFStreamStructure::create();
    // The whole group is checked before the first removal, so a node from another list makes the
    // call fail with the content untouched.
    for (const auto &node : std::as_const(m_nodes)) {
        if (node->list() != list)
            return false;
    }
    QList<std::shared_ptr<qbpdf::Node>> moved;
    for (const auto &node : std::as_const(m_nodes)) {
        QBPDFStreamStructure::remove(node);
        moved.append(block->elements()->append(QBPDFStreamElement(node->element())));
    }
    block->setModified(true);
    m_nodes = structure->insert({QBPDFStreamElement::pushGS(), QBPDFStreamElement::substream(block),
                                 QBPDFStreamElement::popGS()},
                                anchor, list);
    std::reverse(m_nodes.begin(), m_nodes.end());
    return true;
}

// Searches the top level of the structure for a matrix to reuse; null tells apply() to insert one.
std::shared_ptr<qbpdf::Node> qbpdf::Interactable::carrierIn(QBPDFStreamStructure &structure, bool text) const
{
    // Only a carrier ahead of everything that draws or clips moves all of the group with it.
    for (const auto &node : structure.elements()->nodes()) {
        const Kind kind = node->element().kind();
        if (text) {
            if (kind == Kind::textMatrix)
                return node;
            if (kind == Kind::substream || kind == Kind::showText || kind == Kind::cm || kind == Kind::hScale
                || kind == Kind::td || kind == Kind::tD || kind == Kind::tStar || kind == Kind::beginText
                || kind == Kind::data || kind == Kind::streamable)
                return nullptr;
            continue;
        }
        if (kind == Kind::cm)
            return node;
        // A blanked-out image does not end the search, so a cm that follows it can still be the
        // carrier.
        const bool blanked = kind == Kind::image && (*node->element().payloadIf<std::shared_ptr<QBPDFImage>>())->hasBeenBlankedOut();
        if (node->element().childStructure() || kind == Kind::pushGS || kind == Kind::beginText
            || (kind == Kind::image && !blanked) || kind == Kind::path || kind == Kind::clipPath || kind == Kind::data
            || kind == Kind::streamable || kind == Kind::showText)
            return nullptr;
    }
    return nullptr;
}

// Works in three steps: find the carrier, convert the page transform into its space, then update
// matrices and geometry. An empty group or a transform that is singular or not finite is refused
// before anything changes.
bool qbpdf::Interactable::apply(const QTransform &pageTransform)
{
    if (m_nodes.isEmpty() || !isFinite(pageTransform) || !pageTransform.isInvertible())
        return false;
    // A matrix inside the child structure of these kinds would become part of the form or marked
    // sequence itself, so the group first gets an enclosing block to hold it.
    const Kind firstKind = m_nodes.first()->element().kind();
    if ((firstKind == Kind::doX || firstKind == Kind::markedSequence) && !wrapInGraphicsState())
        return false;
    const auto structure = carriedStructure();
    if (!structure)
        return false;
    const bool text = m_nodes.first()->element().kind() == Kind::beginText;
    auto carrier = carrierIn(*structure, text);
    std::shared_ptr<qbpdf::Node> inserted;
    if (!carrier) {
        // An identity matrix changes nothing by itself, so it can be inserted first and multiplied
        // later.
        const auto identity = text ? QBPDFStreamElement::textMatrix({}) : QBPDFStreamElement::cm({});
        const auto nodes = structure->insert({identity}, nullptr, structure->elements());
        if (nodes.isEmpty())
            return false;
        carrier = inserted = nodes.first();
    }
    const QTransform inForce = QBPDFStreamStructure::combinedCTM(carrier) * m_contentToPage;
    const QTransform inContent = conjugated(pageTransform, inForce);
    // QTransform::inverted() returns the identity for a singular matrix, so inContent can look
    // finite even then; inForce needs its own test. A carrier inserted by this call is taken out
    // again.
    if (!inForce.isInvertible() || !isFinite(inContent)) {
        if (inserted)
            QBPDFStreamStructure::remove(inserted);
        return false;
    }
    if (text)
        transformTextMatrixes(*structure, inForce, pageTransform);
    else
        carrier->setMatrix(carrier->matrix() * inContent);

    // This geometry is kept in page space, so it takes pageTransform itself rather than the
    // converted inContent. The structure that owns the changed node is marked too, as it may lie
    // deeper than the carried one.
    structure->forEachRecursiveNode([&pageTransform](const std::shared_ptr<qbpdf::Node> &node) {
        if (auto *payload = transformable(node->element())) {
            payload->applyTransform(pageTransform);
            if (const auto list = node->list(); list && list->streamStructure())
                list->streamStructure()->markChanged();
        }
        return true;
    });
    structure->markChanged();
    return true;
}

// A text matrix replaces the one before it instead of adding to it, so changing just the first
// would leave later lines behind. The walk also enters marked sequences, whose text matrices
// belong to the same text object.
void qbpdf::Interactable::transformTextMatrixes(QBPDFStreamStructure &structure, const QTransform &preceding,
                                         const QTransform &applying)
{
    const QTransform inContent = conjugated(applying, preceding);
    qbpdf::walkEntering(structure.elements()->head(), [&inContent](const std::shared_ptr<qbpdf::Node> &node) {
        if (node->element().kind() == Kind::textMatrix)
            node->setMatrix(node->matrix() * inContent);
        const bool marked = node->element().kind() == Kind::markedSequence;
        return qbpdf::WalkStep{false, marked ? node->element().childStructure() : nullptr};
    });
}

bool qbpdf::Interactable::position(const QRectF &rect)
{
    const QRectF current = bounds();
    if (!isUsableRect(current) || !isUsableRect(rect))
        return false;
    const QPointF from = current.center();
    const QPointF to = rect.center();
    // Scales about the centre. From (0, 0, 10, 10) to (20, 20, 20, 10), the corner (0, 0) goes to
    // (-5, -5), is scaled by 2 and 1 to (-10, -5), and lands at (20, 20).
    const QTransform fit = QTransform::fromTranslate(-from.x(), -from.y())
        * QTransform::fromScale(rect.width() / current.width(), rect.height() / current.height())
        * QTransform::fromTranslate(to.x(), to.y());
    return apply(fit);
}

bool qbpdf::Interactable::unrotateCTM()
{
    if (!carriedStructure())
        return false;
    const QRectF current = bounds();
    const auto carrier = QBPDFStreamStructure::nearestCTMNode(m_nodes.last());
    if (!carrier || !isUsableRect(current))
        return false;
    // The old rotation, skew and offset are all dropped: a group with bounds 30 by 20 gets the
    // matrix 30 0 0 20 0 0.
    carrier->setMatrix(QTransform(current.width(), 0, 0, current.height(), 0, 0));
    return true;
}

void qbpdf::Interactable::remove()
{
    m_undoManager.beginUndoGrouping();
    // m_nodes is emptied first, so that restore() can rebuild it node by node from an empty list.
    const auto removing = std::exchange(m_nodes, {});
    bool first = true;
    for (const auto &node : removing) {
        const auto list = node->list();
        const auto structure = list ? list->streamStructure() : nullptr;
        if (!structure)
            continue;
        structure->reset(QBPDFStreamStructure::CacheSet::paths);
        list->remove(node);
        // Undo runs the first registered action last, when the group is whole again, so that
        // action alone registers the redo. The flag is used up after the structure check and so
        // falls to the first node really removed.
        structure->markChanged();
        // The manager lives in this object, so its actions never outlive it.
        const bool registersRedo = std::exchange(first, false);
        m_undoManager.registerUndo([this, node, registersRedo] {
            restore(node);
            if (registersRedo)
                m_undoManager.registerUndo([this] { remove(); });
        });
    }
    m_undoManager.endUndoGrouping();
}

void qbpdf::Interactable::restore(const std::shared_ptr<qbpdf::Node> &node)
{
    // If the list is gone, the node is not put back into m_nodes either.
    const auto list = node->list();
    if (!list)
        return;
    list->insertBack(node);
    if (const auto structure = list->streamStructure())
        structure->markChanged();
    // Restores run last removed first, so each goes in front of those already back.
    m_nodes.prepend(node);
}

QString qbpdf::Interactable::description() const
{
    QString text;
    // Latin-1 maps each byte to one character, so binary operands and a cut at 80 bytes cannot
    // break the decoding.
    for (const auto &node : m_nodes)
        text += QString::fromLatin1(node->element().dataForStream().left(80)) + u'\n';
    return text;
}
