#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>

namespace qbpdf {
class Interactable;
class Node;
class UndoManager;
class Undoable;
}
class QBPDFObjectStream;
class QBPDFPage;
class QBPDFStreamStructure;

namespace qbpdf {

// Writes a page's edited content tree back and makes the edits undoable: the whole tree
// becomes one new Flate stream (compressed once it is written out), the page's only /Contents
// entry; edited forms get their own
// streams rewritten; the document rebuilds its bytes on request. Undo records go to the page's
// undo manager, one step per edit. Main thread, like the edits.
class PageContentWriter
{
public:
    explicit PageContentWriter(QBPDFPage &page) : m_page(page) {}

    // The page's tree written into a new stream object under a reserved number, waiting to be
    // installed. Nothing without a document or with an unusable tree.
    void setStreamFromStructure();
    // The new stream, the edited forms, the installation and, on request, the document's bytes.
    void updatePageFromStructure(bool updateDocument);
    // Clears the caches, runs the change on the page's tree and, when it answers true, marks the
    // tree changed and writes back. False for a refused change or an unusable tree.
    bool changeStructure(int cachesToClear, bool updateDocument,
                         const std::function<bool(QBPDFStreamStructure &)> &change);
    // Removes nodes of the page's tree with write-back; with a redo action the removal can be
    // undone, putting consecutive nodes back in their order.
    void removeNodes(const QList<std::shared_ptr<qbpdf::Node>> &nodes, int cachesToClear, bool updateDocument,
                     std::function<void(QBPDFPage &)> redo);

    void remove(const std::shared_ptr<qbpdf::Interactable> &interactable);
    bool apply(const QTransform &transform, const std::shared_ptr<qbpdf::Interactable> &interactable);
    bool position(const std::shared_ptr<qbpdf::Interactable> &interactable, const QRectF &rect);

    // Rewrites the streams of the edited forms invoked inside the structure.
    void updateDoResources(QBPDFStreamStructure &structure);

    struct FormXObject
    {
        std::shared_ptr<QBPDFObjectStream> stream;
        std::shared_ptr<QBPDFObjectDictionary> resources;
    };
    // The form a path of XObject names leads to, outermost first, and the resources declaring it.
    std::optional<FormXObject> findXObject(const QStringList &names) const;
    // The page's resources, inherited along the page tree.
    std::shared_ptr<QBPDFObjectDictionary> pageResources() const;
    // The resources reached by following the names as far as they lead to forms with resources.
    std::shared_ptr<QBPDFObjectDictionary> resourcesObjectForNames(const QStringList &names) const;
    // The names of the forms from the page down to a form invocation node, itself included.
    static QStringList formNamePath(const std::shared_ptr<qbpdf::Node> &node);

private:
    // Takes a stream the page wrote for itself out of the document once its contents no longer
    // list it.
    void dropUnlistedStream(const std::shared_ptr<QBPDFObjectStream> &stream);
    void registerUndoWithInvokeOf(const std::shared_ptr<qbpdf::Undoable> &undoable);
    void registerFormRestore(const std::shared_ptr<QBPDFObjectStream> &stream,
                             const std::shared_ptr<QBPDFStreamStructure> &form);
    // Runs `registering` as one step of the page's undo manager.
    void asOneStep(const std::function<void()> &registering);

    QBPDFPage &m_page;
};

} // namespace qbpdf
