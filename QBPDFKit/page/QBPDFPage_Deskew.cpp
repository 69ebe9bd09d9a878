#include <QBPDFKit/page/QBPDFPage.h>

#include "page/PageContentWriter.h"

#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamElement.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

namespace {

constexpr int kPathsAndBounds = QBPDFStreamStructure::CacheSet::paths | QBPDFStreamStructure::CacheSet::bounds;

bool isOCRText(const std::shared_ptr<qbpdf::Node> &node)
{
    const auto *text = node->element().payloadIf<QBPDFStreamElement::TextShowing>();
    return node->element().kind() == QBPDFStreamElement::Kind::showText && text && text->blob
        && text->blob->gstate().isOCRLayer();
}

// The page's tree when it can be edited; none for content that gave no usable tree.
std::shared_ptr<QBPDFStreamStructure> editableStructure(QBPDFPage &page)
{
    const auto structure = page.streamStructure();
    return structure && !structure->isUnusable() ? structure : nullptr;
}

// Puts a "cm" at the head of the page's top-level list; the node it went into.
std::shared_ptr<qbpdf::Node> prependTransform(QBPDFStreamStructure &structure, const QTransform &transform)
{
    structure.reset(kPathsAndBounds);
    const auto nodes = structure.prepend({QBPDFStreamElement::cm(transform)});
    structure.markChanged();
    return nodes.value(0);
}

// Whether the node is still linked in its list: unlinking one that is not would cut the list.
bool isLinked(const std::shared_ptr<qbpdf::Node> &node)
{
    const auto list = node ? node->list() : nullptr;
    if (!list)
        return false;
    for (const auto &each : list->nodes()) {
        if (each == node)
            return true;
    }
    return false;
}

// Registers the undo of the transform `node` put in front of the page's content. The undo
// registers the redo, which puts the transform in front of the tree the page has then (an undo
// put back before it the tree the transform was taken out of) and registers the undo again.
void registerDeskewUndo(QBPDFPage &page, const std::shared_ptr<qbpdf::Node> &node, const QTransform &transform)
{
    page.undoManager().registerUndo([weakPage = page.weak_from_this(), node, transform] {
        const auto undone = weakPage.lock();
        const auto tree = undone ? editableStructure(*undone) : nullptr;
        if (!tree)
            return;
        tree->reset(kPathsAndBounds);
        // A node no longer in the tree leaves the content as it is, written back all the same.
        if (isLinked(node))
            QBPDFStreamStructure::remove(node);
        tree->markChanged();
        qbpdf::PageContentWriter(*undone).updatePageFromStructure(true);
        undone->undoManager().registerUndo([weakPage, transform] {
            const auto redone = weakPage.lock();
            const auto structure = redone ? editableStructure(*redone) : nullptr;
            if (!structure)
                return;
            registerDeskewUndo(*redone, prependTransform(*structure, transform), transform);
            qbpdf::PageContentWriter(*redone).updatePageFromStructure(true);
        });
    });
}

} // namespace

void QBPDFPage::removeOCRText()
{
    const auto structure = editableStructure(*this);
    if (!structure)
        return;
    QList<std::shared_ptr<qbpdf::Node>> nodes;
    structure->forEachRecursiveNode([&nodes](const std::shared_ptr<qbpdf::Node> &node) {
        if (isOCRText(node))
            nodes.append(node);
        return true;
    });
    if (nodes.isEmpty())
        return;
    qbpdf::PageContentWriter(*this).changeStructure(QBPDFStreamStructure::CacheSet::bounds, true,
                                                    [&nodes](QBPDFStreamStructure &) {
                                                        QBPDFStreamStructure::remove(nodes);
                                                        return true;
                                                    });
}

void QBPDFPage::addPageRotation(const QTransform &transform)
{
    const auto structure = editableStructure(*this);
    if (!structure)
        return;
    prependTransform(*structure, transform);
    qbpdf::PageContentWriter(*this).setStreamFromStructure();
    useNewStream();
}

void QBPDFPage::deskew(double angle)
{
    const auto structure = editableStructure(*this);
    if (!structure)
        return;
    const QTransform transform = pageTransformForSmallRotation(angle, croppedMediaBox());
    const auto node = prependTransform(*structure, transform);
    if (!skipPageStructureUndo())
        registerDeskewUndo(*this, node, transform);
    qbpdf::PageContentWriter(*this).updatePageFromStructure(false);
}
