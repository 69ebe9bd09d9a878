#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/support/Undoable.h>

#include <QList>
#include <QRectF>
#include <QTransform>
#include <memory>
#include <optional>

class QBPDFStreamStructure;

namespace qbpdf {
class Node;

// One piece of page content that the user picks, moves, resizes, places or deletes: a few nodes
// of the page's content tree (a "q" block, a text object, a form invocation, an image, a marked
// sequence) with an undo manager of its own for removals. Geometry is in page space, the space
// in which the content parser stored the geometry of paths, text and images.
//
// The edits change the tree in place and never write the page: the page's edit operations call
// them and write back. Not thread-safe: one thread (the main thread) uses it and its tree.
class QBPDFKIT_EXPORT Interactable final : public Undoable
{
public:
    // The nodes given, in order.
    explicit Interactable(QList<std::shared_ptr<qbpdf::Node>> nodes);
    // The group that a hit on `node` grows into.
    static std::shared_ptr<Interactable> including(const std::shared_ptr<qbpdf::Node> &node);

    UndoManager &undoManager() override { return m_undoManager; }
    const QList<std::shared_ptr<qbpdf::Node>> &nodes() const { return m_nodes; }
    bool isMoveable() const { return m_isMoveable; }
    bool isResizable() const { return m_isResizable; }
    bool isRemoveable() const { return m_isRemoveable; }

    // The transform from the content's own user space (before any "cm") to page space; the
    // identity unless the page is shown turned or its visible box is not at the origin.
    void setContentToPageTransform(const QTransform &transform) { m_contentToPage = transform; }

    // The box of every node that has one, in node order.
    QList<QRectF> allBounds() const;
    // Their union; the null rectangle (origin at infinity) when there is none.
    QRectF bounds() const;
    double area() const;
    // The node with the smallest box (the earlier on equal areas), or none.
    std::shared_ptr<qbpdf::Node> smallestNode() const;
    std::optional<QRectF> smallestNodeBounds() const;
    void add(const std::shared_ptr<qbpdf::Node> &node);

    // Moves, scales or turns everything the interactable draws by the page-space transform, by
    // rewriting one carrier matrix ("cm", or the "Tm"s of a text object) and the stored geometry.
    // A form invocation or marked sequence is first wrapped in "q" … "Q" in the content that
    // calls it, so that a shared form and the content after the sequence stay where they are.
    // False, with nothing changed, when there is nothing to carry a matrix, or the transform or
    // the matrix in force cannot be inverted or holds a number that is not finite.
    bool apply(const QTransform &pageTransform);
    // The text-object step of apply: every "Tm" at this level and in marked sequences becomes
    // Tm × C × T × C⁻¹ for the matrix C in force before the text object.
    static void transformTextMatrixes(QBPDFStreamStructure &structure, const QTransform &preceding,
                                      const QTransform &applying);
    // Transforms so that bounds() becomes `rect`. False, with nothing changed, when either
    // rectangle is empty or not finite.
    bool position(const QRectF &rect);
    // The nearest carrier's matrix becomes a plain scale by the size of bounds(). False when
    // there is no carrier or the bounds are empty.
    bool unrotateCTM();
    // Unlinks every node from its list as one undo step of undoManager(); undoing it links them
    // back between their old neighbours and gives nodes() its former order again.
    void remove();

    QString description() const;

private:
    // The structure whose matrix carries a transform: the first container's. None without one.
    std::shared_ptr<QBPDFStreamStructure> carriedStructure() const;
    // Wraps the nodes in a new "q" block where they stand, so a new "cm" stays confined to them.
    bool wrapInGraphicsState();
    std::shared_ptr<qbpdf::Node> carrierIn(QBPDFStreamStructure &structure, bool text) const;
    void restore(const std::shared_ptr<qbpdf::Node> &node);

    QList<std::shared_ptr<qbpdf::Node>> m_nodes;
    UndoManager m_undoManager;
    QTransform m_contentToPage;
    bool m_isMoveable = true;
    bool m_isResizable = true;
    bool m_isRemoveable = true;
};
} // namespace qbpdf
