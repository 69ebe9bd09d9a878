/*
 * Writes an edited content tree back to the page and registers the steps that undo it. An edit
 * goes through changeStructure, which clears caches, changes the tree, marks it changed and calls
 * updatePageFromStructure. That serialises the tree into a new numbered stream, writes edited
 * forms back to their XObjects, installs the stream and drops the one it replaces. Undo steps take
 * the same way back: they alter the tree and write the page again, so tree and document stay in
 * step. They hold the page weakly and do nothing once it is gone.
 */
#include "page/PageContentWriter.h"

#include "page/PageHost.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

constexpr int bothCaches = QBPDFStreamStructure::CacheSet::paths | QBPDFStreamStructure::CacheSet::bounds;

// Gives null for a missing dictionary, a missing key or a value of another type, so lookups can be
// chained without a check at each step.
std::shared_ptr<QBPDFObjectDictionary> dictionaryEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                       const QString &key)
{
    const QBPDFObjectPtr value = dictionary ? dictionary->object(key) : nullptr;
    return value ? value->asDictionary() : nullptr;
}

std::shared_ptr<QBPDFObjectStream> streamEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                               const QString &key)
{
    const QBPDFObjectPtr value = dictionary ? dictionary->object(key) : nullptr;
    return value ? value->asStream() : nullptr;
}

} // namespace

void PageContentWriter::setStreamFromStructure()
{
    const auto structure = m_page.streamStructure();
    const auto document = m_page.pageDocument();
    // Returning here leaves the earlier stream and its flag as they were, so a tree not read
    // completely is never written out.
    if (!structure || !document || structure->isUnusable())
        return;
    const QByteArray bytes = structure->streamData();
    // The number is taken in one step, so a concurrent edit can never get the same one.
    PageHost &host = PageHost::installed();
    const quint32 number = host.reserveObjectNumber(*document);
    // While the flag is set, PageContent::useNewStream returns at once, and the stream made here
    // would never reach /Contents.
    m_page.setUsingNewContentStream(false);
    // Compressed when written out: a run of edits and undos writes only its last stream.
    const auto stream = QBPDFObjectStream::streamDeflatingLater(bytes, host.holder(document), number, 0);
    m_page.setPotentialNewStream(stream);
    host.setObject(*document, stream);
}

void PageContentWriter::updatePageFromStructure(bool updateDocument)
{
    // The stream an earlier edit wrote for the page is replaced by this one.
    const auto earlier = m_page.isUsingNewStream() ? m_page.potentialNewStream() : nullptr;
    setStreamFromStructure();
    // Forms are written apart from the page's stream, which only invokes them by name.
    if (const auto structure = m_page.streamStructure())
        updateDoResources(*structure);
    m_page.useNewStream();
    // Only after useNewStream does /Contents list the new stream; before that the earlier one
    // would still be found there and kept.
    dropUnlistedStream(earlier);
    if (const auto document = m_page.pageDocument(); document && updateDocument)
        PageHost::installed().updateDocDataLater(*document);
}

void PageContentWriter::dropUnlistedStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    // Made by the page for itself, the stream has no other holder than the page's contents: once
    // they no longer list it, it goes from the document, else every edit and every undo of one
    // would leave a copy of the page's content in the file.
    const auto document = m_page.pageDocument();
    const auto dictionary = m_page.pageDictionary();
    // When no new stream was written, the page's stream is still the earlier one, and it must
    // stay.
    if (!stream || stream->objectNumber() == 0 || !document || !dictionary || stream == m_page.potentialNewStream())
        return;
    const QBPDFObjectPtr contents = dictionary->object(u"Contents"_s);
    const auto array = contents ? contents->asArray() : nullptr;
    // /Contents may be one stream instead of an array and is then treated as a list of one. A
    // missing entry gives a list holding null, which the test below passes over.
    const QBPDFArrayList listed = array ? array->arrayValue() : QBPDFArrayList{contents};
    const bool stillListed = std::any_of(listed.cbegin(), listed.cend(), [&stream](const QBPDFObjectPtr &entry) {
        const auto listedStream = entry ? entry->asStream() : nullptr;
        return listedStream && listedStream->objectNumber() == stream->objectNumber();
    });
    if (stillListed)
        return;
    PageHost &host = PageHost::installed();
    // A null object takes over the number and generation. If one edit wrote object 12 and the next
    // wrote 13, then 12 becomes null once /Contents lists only 13.
    host.setObject(*document, QBPDFMakeNullWithID(host.holder(document), stream->objectNumber(), stream->generation()));
}

// Returns false, with nothing marked or written, when there is no usable tree or the change itself
// reports failure. The caches named are cleared in the latter case all the same.
bool PageContentWriter::changeStructure(int cachesToClear, bool updateDocument,
                                        const std::function<bool(QBPDFStreamStructure &)> &change)
{
    const auto structure = m_page.streamStructure();
    if (!structure || structure->isUnusable())
        return false;
    structure->reset(cachesToClear);
    if (!change(*structure))
        return false;
    // Comes before the write because the new stream is noted together with the tree's latest
    // change. Marked afterwards, the tree would look as if it had unwritten edits and could not be
    // released.
    structure->markChanged();
    updatePageFromStructure(updateDocument);
    return true;
}

// Without a redo function, or while the page skips undo, the nodes are removed and written with no
// step to bring them back.
void PageContentWriter::removeNodes(const QList<std::shared_ptr<qbpdf::Node>> &nodes, int cachesToClear, bool updateDocument,
                                    std::function<void(QBPDFPage &)> redo)
{
    asOneStep([&] {
        changeStructure(cachesToClear, updateDocument, [&](QBPDFStreamStructure &) {
            QBPDFStreamStructure::remove(nodes);
            if (!redo || m_page.skipPageStructureUndo())
                return true;
            const std::weak_ptr<QBPDFPage> weakPage = m_page.weak_from_this();
            // The step holds the removed nodes themselves, which keeps them alive for putting
            // back.
            m_page.undoManager().registerUndo([weakPage, nodes, cachesToClear, updateDocument, redo] {
                const auto page = weakPage.lock();
                const auto structure = page ? page->streamStructure() : nullptr;
                if (!structure)
                    return;
                structure->reset(cachesToClear);
                // Each node goes back after the neighbour it had; consecutive nodes all remember
                // the one before the first, so the last goes back first.
                for (auto node = nodes.crbegin(); node != nodes.crend(); ++node) {
                    // With A, B and C removed after X, C goes in after X, then B after X, then A
                    // after X, giving X, A, B, C. A node whose list is gone is passed over.
                    if (const auto list = (*node)->list())
                        list->insertBack(*node);
                }
                structure->markChanged();
                PageContentWriter(*page).updatePageFromStructure(updateDocument);
                // Registered while the undo runs, this becomes the redo. It calls the caller's
                // function, which is expected to remove the nodes afresh and so register the next
                // undo.
                page->undoManager().registerUndo([weakPage, redo] {
                    if (const auto again = weakPage.lock())
                        redo(*again);
                });
            });
            return true;
        });
    });
}

void PageContentWriter::remove(const std::shared_ptr<qbpdf::Interactable> &interactable)
{
    if (!interactable->isRemoveable())
        return;
    asOneStep([&] {
        const bool removed = changeStructure(QBPDFStreamStructure::CacheSet::paths, true, [&](QBPDFStreamStructure &) {
            interactable->remove();
            return true;
        });
        // A step is registered only for a removal that took place; otherwise undo would invoke the
        // interactable's manager with nothing to take back.
        if (removed)
            registerUndoWithInvokeOf(interactable);
    });
}

// False means that the page has no usable tree or the interactable refused the transformation, and
// the page's stream was not rewritten.
bool PageContentWriter::apply(const QTransform &transform, const std::shared_ptr<qbpdf::Interactable> &interactable)
{
    bool applied = false;
    asOneStep([&] {
        applied = changeStructure(bothCaches, true,
                                  [&](QBPDFStreamStructure &) { return interactable->apply(transform); });
    });
    return applied;
}

bool PageContentWriter::position(const std::shared_ptr<qbpdf::Interactable> &interactable, const QRectF &rect)
{
    bool placed = false;
    asOneStep([&] {
        placed = changeStructure(bothCaches, true,
                                 [&](QBPDFStreamStructure &) { return interactable->position(rect); });
    });
    return placed;
}

// The undoable keeps its own undo manager with the details of its change. The page's step invokes
// that manager and then writes the page anew.
void PageContentWriter::registerUndoWithInvokeOf(const std::shared_ptr<qbpdf::Undoable> &undoable)
{
    if (m_page.skipPageStructureUndo())
        return;
    const std::weak_ptr<QBPDFPage> weakPage = m_page.weak_from_this();
    m_page.undoManager().registerUndo([weakPage, undoable] {
        const auto page = weakPage.lock();
        const auto structure = page ? page->streamStructure() : nullptr;
        if (!structure)
            return;
        structure->reset(QBPDFStreamStructure::CacheSet::paths);
        page->undoManager().invoke(undoable->undoManager());
        structure->markChanged();
        PageContentWriter writer(*page);
        writer.updatePageFromStructure(true);
        // The same step is registered again each time it runs, so undo and redo alternate through
        // this one function.
        writer.registerUndoWithInvokeOf(undoable);
    });
}

// Whatever is registered inside, such as an interactable's step and the restores of several forms,
// is undone together by one undo.
void PageContentWriter::asOneStep(const std::function<void()> &registering)
{
    qbpdf::UndoManager &manager = m_page.undoManager();
    manager.beginUndoGrouping();
    registering();
    manager.endUndoGrouping();
}

// Names the forms around a node from the outermost inwards, the order in which findXObject
// descends from the page's resources. Parents that are not form invocations add no name: a node in
// Fm1, drawn within a nested block of Fm0, gives Fm0, Fm1.
QStringList PageContentWriter::formNamePath(const std::shared_ptr<qbpdf::Node> &node)
{
    QStringList names;
    for (const auto &each : node->parentNodes()) {
        if (const auto *form = each->element().payloadIf<QBPDFStreamElement::FormInvocation>();
            form && each->element().kind() == QBPDFStreamElement::Kind::doX)
            names.prepend(form->name);
    }
    return names;
}

void PageContentWriter::updateDoResources(QBPDFStreamStructure &structure)
{
    // Every edit walks this: only nodes holding structures are looked into, through a list of
    // structures still to read (content nests as deep as its "q" operators go).
    QList<std::shared_ptr<qbpdf::Node>> edited;
    std::vector<QBPDFStreamStructure *> pending{&structure};
    while (!pending.empty()) {
        const std::shared_ptr<QBPDFStreamList> list = pending.back()->elements();
        pending.pop_back();
        for (const qbpdf::Node *node = list ? list->head().get() : nullptr; node; node = node->nextNode()) {
            QBPDFStreamStructure *child = node->element().childStructureIf();
            if (!child)
                continue;
            // Edited forms are only collected here and written after the walk. Other nested
            // structures are part of the stream around them and need no write of their own.
            if (node->element().kind() == QBPDFStreamElement::Kind::doX && child->recursiveModified())
                edited.append(std::const_pointer_cast<qbpdf::Node>(node->shared_from_this()));
            // Unmodified children are followed as well, not just the edited ones.
            pending.push_back(child);
        }
    }
    for (const auto &node : std::as_const(edited)) {
        // A form whose name leads to no stream in the resources is skipped, and the others are
        // still written.
        const auto found = findXObject(formNamePath(node));
        if (!found)
            continue;
        const auto form = node->element().childStructure();
        // Must come before updateWithData, because it copies the stream's present bytes and
        // dictionary for the undo.
        registerFormRestore(found->stream, form);
        found->stream->updateWithData(form->streamData());
    }
}

void PageContentWriter::registerFormRestore(const std::shared_ptr<QBPDFObjectStream> &stream,
                                            const std::shared_ptr<QBPDFStreamStructure> &form)
{
    // An undo or redo writes the page back from its tree, forms included: restoring older
    // bytes then would leave a form behind its tree.
    qbpdf::UndoManager &manager = m_page.undoManager();
    if (m_page.skipPageStructureUndo() || manager.isUndoing() || manager.isRedoing())
        return;
    // Stored bytes and dictionary entries are kept as a pair, since entries such as /Filter
    // describe how those very bytes are encoded. Putting back one without the other would make the
    // stream unreadable.
    const QByteArray bytes = stream->storedBytes();
    const auto dictionary = stream->dictionary();
    const QBPDFDictionaryMap entries = dictionary ? dictionary->dictionaryValue() : QBPDFDictionaryMap();
    const std::weak_ptr<QBPDFPage> weakPage = m_page.weak_from_this();
    manager.registerUndo([weakPage, stream, bytes, entries, form] {
        stream->updateRawData(bytes);
        if (const auto restored = stream->dictionary())
            restored->setDictionaryValue(entries);
        // Stores the restored stream under its own number again. A stream with number 0 is not an
        // indirect object and has no place to be stored in.
        if (const auto holder = stream->holder(); holder && stream->objectNumber() != 0)
            holder->setObject(stream, stream->objectNumber(), stream->generation());
        const auto page = weakPage.lock();
        if (!page)
            return;
        page->undoManager().registerUndo([weakPage, form] {
            if (const auto again = weakPage.lock())
                PageContentWriter(*again).updateDoResources(*form);
        });
    });
}

std::shared_ptr<QBPDFObjectDictionary> PageContentWriter::pageResources() const
{
    const auto dictionary = m_page.pageDictionary();
    const QBPDFObjectPtr resources = dictionary ? dictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
    return resources ? resources->asDictionary() : nullptr;
}

// For Fm0, Fm1 it looks up Fm0 in the page's resources, then Fm1 in Fm0's own, and returns Fm1's
// stream with the resources that list it. A name not found ends the search, as does a form on the
// way without resources; an empty path finds nothing.
std::optional<PageContentWriter::FormXObject> PageContentWriter::findXObject(const QStringList &names) const
{
    auto resources = pageResources();
    for (qsizetype index = 0; index < names.size(); ++index) {
        const auto stream = streamEntry(dictionaryEntry(resources, u"XObject"_s), names.at(index));
        if (!stream)
            return std::nullopt;
        if (index == names.size() - 1)
            return FormXObject{stream, resources};
        resources = dictionaryEntry(stream->dictionary(), u"Resources"_s);
    }
    return std::nullopt;
}

// Unlike findXObject, this falls back: a name not found, or a form without resources, leaves the
// resources reached so far in force. For Fm0 without its own, the result is the page's resources,
// and so it is for an empty path.
std::shared_ptr<QBPDFObjectDictionary> PageContentWriter::resourcesObjectForNames(const QStringList &names) const
{
    auto resources = pageResources();
    for (const QString &name : names) {
        const auto stream = streamEntry(dictionaryEntry(resources, u"XObject"_s), name);
        if (const auto inner = stream ? dictionaryEntry(stream->dictionary(), u"Resources"_s) : nullptr)
            resources = inner;
    }
    return resources;
}

} // namespace qbpdf
