/*
 * Stamps the first page of an imprint's document into a page's content, and finds and takes out
 * such stamps again. Embedding picks a place in the content, finds the resources that place draws
 * with, turns the source page into a form, inserts a short drawing sequence and has the page
 * written anew. The names in the resources and the nodes in the stream structure must agree, so
 * removal resolves the names while the nodes still stand in the structure. New objects are stored
 * in the page's document through PageHost. Undo steps hold the page weakly and look up its
 * resources and structure again when they run.
 */
#include "page/PageArtifacts.h"

#include "page/PageContentWriter.h"
#include "page/PageHost.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

using Kind = QBPDFStreamElement::Kind;

// The share of the page's area that the box of an image or path must exceed to count as covering.
// On a 600 by 800 page the limit is 384000: a 600 by 700 image (420000) covers, a 600 by 600 one
// (360000) does not.
constexpr double kCoveringShare = 0.8;

// The name PieceInfo gives the stamp's kind; footers share the headers' name.
QString privateName(const QBPDFArtifactType &type)
{
    // Types outside pagination, like the subtypes not listed below, yield a null string.
    if (type.kind() != QBPDFArtifactType::Kind::pagination)
        return {};
    switch (type.subtype()) {
    case QBPDFArtifactType::PaginationSubtype::header:
    case QBPDFArtifactType::PaginationSubtype::footer:
        return u"Header"_s;
    case QBPDFArtifactType::PaginationSubtype::watermark:
        return u"Watermark"_s;
    default:
        return {};
    }
}

// The lower-left corner of a [x1 y1 x2 y2] array.
QPointF boxOrigin(const std::shared_ptr<QBPDFObjectArray> &box)
{
    // The corners may come in either order, so the smaller of each pair is taken: [612 792 0 0]
    // gives (0, 0). An entry that is missing or not a number counts as 0.
    double numbers[4] = {};
    for (qsizetype index = 0; index < 4; ++index) {
        const QBPDFObjectPtr value = box->object(index);
        numbers[index] = value ? value->asNumber().value_or(0) : 0;
    }
    return {std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3])};
}

// Null when the dictionary is null, the key is absent or its value is no dictionary, so callers
// need a single check.
std::shared_ptr<QBPDFObjectDictionary> resolvedDictionaryEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                               const QString &key)
{
    const QBPDFObjectPtr value = dictionary ? dictionary->object(key) : nullptr;
    return value ? value->asDictionary() : nullptr;
}

// The content of the imprint page as one stream: its own when it has one, else its streams'
// data joined.
std::shared_ptr<QBPDFObjectStream> imprintContent(const std::shared_ptr<QBPDFObjectDictionary> &pageDictionary)
{
    // Contents may be a stream or an array of streams, directly or through a reference; anything
    // else gives null, which makes the embedding fail.
    const QBPDFObjectPtr contents = pageDictionary->object(u"Contents"_s);
    const QBPDFObjectPtr resolved = contents ? contents->resolvedObject() : nullptr;
    if (const auto stream = (resolved ? resolved->asStream() : nullptr))
        return stream;
    const auto array = (resolved ? resolved->asArray() : nullptr);
    if (!array)
        return nullptr;
    // The line feed after each part keeps the last token of one stream from running into the first
    // of the next. Elements without decodable data are passed over, and an array that yields
    // nothing still gives a stream, though an empty one.
    QByteArray joined;
    for (const QBPDFObjectPtr &element : array->arrayValue()) {
        const auto stream = element ? element->asStream() : nullptr;
        const auto decoded = stream ? stream->decodedData() : nullptr;
        if (decoded)
            joined += decoded->data() + '\n';
    }
    return QBPDFMakeStreamByDeflating(joined);
}

// What embedding the artifact at `node` added: the artifact with the "q" and "Q" around it when
// nothing else stands between them, whether side by side as embedding builds them or, read back
// from the written content, around a block holding the artifact alone. Removing the pair too
// leaves the same content either way.
QList<std::shared_ptr<qbpdf::Node>> withEnclosingPair(const std::shared_ptr<qbpdf::Node> &node)
{
    // The step out to the holder is taken when the node is alone in a substream. With a sibling
    // beside it, removing the holder would take other content along.
    std::shared_ptr<qbpdf::Node> inner = node;
    if (const auto holder = node->holder();
        holder && holder->element().kind() == Kind::substream && !node->previous() && !node->next())
        inner = holder;
    // Both neighbours must match: taking out a "q" without its "Q", or the reverse, would
    // unbalance the graphics state of the content that stays.
    const auto before = inner->previous();
    const auto after = inner->next();
    if (before && after && before->element().kind() == Kind::pushGS && after->element().kind() == Kind::popGS)
        return {before, inner, after};
    return {node};
}

} // namespace

// Tries the base name first, then counts up from 1: with "GS" and "GS1" taken, the result is
// "GS2". A null dictionary has no keys, so the base name is returned.
QString PageArtifacts::uniqueName(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &baseName)
{
    const QBPDFDictionaryMap entries = dictionary ? dictionary->dictionaryValue() : QBPDFDictionaryMap();
    QString name = baseName;
    for (qint64 suffix = 1; entries.contains(name); ++suffix)
        name = baseName + QString::number(suffix);
    return name;
}

// Returns false when a document, structure, source page, resources or form is lacking; the stream
// structure has not been touched by then. The resources must be chosen before the names are made,
// since a name has to be unique in the very dictionary that the stamp's place draws with.
bool PageArtifacts::embed(const Stamp &stamp, const std::optional<QTransform> &transform, bool updateDocument)
{
    const auto imprintDocument = stamp.imprint.document();
    const auto document = m_page.pageDocument();
    const auto structure = m_page.streamStructure();
    if (!imprintDocument || !document || !structure || structure->isUnusable())
        return false;
    const auto imprintPages = PageHost::installed().pagesOf(*imprintDocument);
    if (imprintPages.isEmpty() || !imprintPages.first()->pageDictionary())
        return false;
    const auto imprintPage = imprintPages.first();
    // Just a stamp at the start can end up beneath page content, so the search for a covering node
    // is skipped for one at the end.
    const auto covering = stamp.startOfStream ? nodeAfterWhichToInsertWatermarkSoItWontBeCovered() : nullptr;
    const auto resources = targetResources(covering);
    if (!resources)
        return false;

    QBPDFDictionaryMap extras;
    if (stamp.artifactType) {
        const auto compound = QBPDFMakeDictionary({{u"Private"_s, QBPDFMakeName(privateName(*stamp.artifactType))}});
        extras.insert(u"PieceInfo"_s, QBPDFMakeDictionary({{u"ADBE_CompoundType"_s, compound}}));
    }
    QString stateName;
    // An opacity from 0 up to but not including 1 gets a graphics state; 1 or a negative value
    // draws the form as it is. The transparency group makes the form composite as a unit, so that
    // at 0.5 its overlapping parts do not show through one another.
    if (stamp.opacity >= 0 && stamp.opacity < 1) {
        extras.insert(u"Group"_s, QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Group"_s)},
                                                       {u"K"_s, QBPDFMakeBoolean(false)},
                                                       {u"S"_s, QBPDFMakeName(u"Transparency"_s)}}));
        stateName = addExtGState(stamp.opacity, resources);
    }
    // The form is drawn from the stream, while the source page's structure goes into the
    // invocation element, so both are needed before anything is inserted.
    const auto form = streamForXObject(imprintPage, extras);
    const auto imprintStructure = form ? imprintPage->streamStructure() : nullptr;
    if (!imprintStructure)
        return false;
    const auto xObjects = category(resources, u"XObject"_s);
    const QString name = uniqueName(xObjects, stamp.baseName);
    xObjects->setObject(name, QBPDFMakeReference(form));

    // The shift brings the lower-left corner of the form's box to the imprint's location: a BBox
    // of [10 20 110 70] and a location of (100, 200) give a translation by (90, 180).
    const QPointF origin = boxOrigin(form->dictionary()->arrayFor(u"BBox"_s));
    const QPointF location = stamp.imprint.location();
    const auto stampStructure = QBPDFStreamStructure::create();
    // The correction comes first, so that the translation after it is measured in the page's
    // default space and not in whatever space the surrounding content left behind.
    stampStructure->append(QBPDFStreamElement::cm(correctionMatrix(stamp.startOfStream, covering)));
    stampStructure->append(QBPDFStreamElement::cm(QTransform::fromTranslate(location.x() - origin.x(), location.y() - origin.y())));
    if (!stateName.isEmpty())
        stampStructure->append(QBPDFStreamElement::gs(QBPDFMakeName(stateName)));
    stampStructure->append(QBPDFStreamElement::doX(name, imprintStructure));

    // The outer pair confines the matrices and the opacity to the stamp. withEnclosingPair looks
    // for this same arrangement when the stamp is removed.
    const QList<QBPDFStreamElement> elements{
        QBPDFStreamElement::pushGS(),
        stamp.artifactType ? QBPDFStreamElement::markedSequence(QBPDFMakeName(u"Artifact"_s),
                                                                QBPDFMakeDictionary(stamp.artifactType->properties()),
                                                                nullptr, stampStructure)
                           : QBPDFStreamElement::substream(stampStructure),
        QBPDFStreamElement::popGS()};
    QList<std::shared_ptr<qbpdf::Node>> inserted;
    // The covering node may lie inside a form or a marked sequence, so the insertion goes into
    // that node's own list and not the top-level one.
    if (stamp.startOfStream && covering && covering->list()) {
        inserted = structure->insert(elements, covering, covering->list());
    } else if (stamp.startOfStream) {
        // With nothing covering, the stamp is painted before all other content, which then lies
        // over it.
        inserted = structure->prepend(elements);
    } else {
        // Appended one by one, the elements keep their order and are painted last, above the
        // page's content. The nodes are gathered for the transform and the undo.
        for (const auto &element : elements)
            inserted.append(structure->append(element));
    }
    // Applied to the inserted nodes before the page is written, so that the written content
    // already has the stamp in its transformed position.
    if (transform)
        qbpdf::Interactable(inserted).apply(*transform);
    structure->markChanged();
    PageContentWriter(m_page).updatePageFromStructure(updateDocument);
    registerEmbedUndo(inserted, stamp);
    return true;
}

// Finds the last covering image or path ahead of the first text and returns the place behind it,
// or null when there is none. A full-page scan would otherwise hide a stamp painted at the very
// start.
std::shared_ptr<qbpdf::Node> PageArtifacts::nodeAfterWhichToInsertWatermarkSoItWontBeCovered()
{
    const QRectF bounds = m_page.pageBounds();
    const double threshold = kCoveringShare * bounds.width() * bounds.height();
    std::shared_ptr<qbpdf::Node> remembered;
    m_page.streamStructure()->forEachRecursiveNode([&](const std::shared_ptr<qbpdf::Node> &node) {
        const Kind kind = node->element().kind();
        // Returning false ends the walk. A large image after the first text is not considered, so
        // a stamp at the start stays beneath the text.
        if (kind == Kind::beginText)
            return false;
        if (kind != Kind::image && kind != Kind::path)
            return true;
        // A node without bounds gets an empty box and so is not taken. The absolute value lets a
        // box with a negative width or height count by its size.
        const QRectF box = node->bounds().value_or(QRectF());
        if (std::abs(box.width() * box.height()) > threshold)
            remembered = node;
        return true;
    });
    // Moves past the closing "Q" operators and out of lists that end here, so that the stamp is
    // not caught in the clip or state set up for the covering node. In q, cm, image, Q, BT the
    // result moves from the image to the "Q" and stops before the text. An image that ends a form
    // leads out to the form's invocation.
    auto node = remembered;
    while (node) {
        if (const auto next = node->next()) {
            if (next->element().kind() != Kind::popGS)
                break;
            node = next;
        } else if (const auto parent = node->holder()) {
            node = parent;
        } else {
            break;
        }
    }
    return node;
}

// The dictionary in which the content around the stamp looks up names: that of the innermost form
// holding the place, else the page's. A stamp whose names went into another dictionary would not
// be drawn.
std::shared_ptr<QBPDFObjectDictionary> PageArtifacts::targetResources(const std::shared_ptr<qbpdf::Node> &covering)
{
    const PageContentWriter writer(m_page);
    // A covering form invocation itself is drawn by the enclosing content: its resources
    // receive the stamp, which goes beside it.
    QStringList path = covering ? PageContentWriter::formNamePath(covering) : QStringList();
    if (covering && covering->element().kind() == Kind::doX && !path.isEmpty())
        path.removeLast();
    if (!path.isEmpty()) {
        if (const auto form = writer.findXObject(path)) {
            // A form without resources of its own falls through to the page's.
            const QBPDFObjectPtr resources = form->stream->dictionary()->objectFromAncestorsForKey(u"Resources"_s);
            if (const auto dictionary = resources ? resources->asDictionary() : nullptr)
                return dictionary;
        }
    }
    if (const auto resources = writer.pageResources())
        return resources;
    // A page that draws without resources gets its own dictionary for the stamp's names.
    const auto pageDictionary = m_page.pageDictionary();
    if (!pageDictionary)
        return nullptr;
    const auto made = makeAndTrackDictionary({});
    pageDictionary->setObject(u"Resources"_s, QBPDFMakeReference(made));
    return made;
}

// Builds the form from the source page and stores it in this page's document. Null when the page
// has no content or no MediaBox of four entries, since the box becomes the form's BBox.
std::shared_ptr<QBPDFObjectStream> PageArtifacts::streamForXObject(const std::shared_ptr<QBPDFPage> &imprintPage,
                                                                   const QBPDFDictionaryMap &customProperties)
{
    const auto pageDictionary = imprintPage->pageDictionary();
    const auto content = imprintContent(pageDictionary);
    const QBPDFObjectPtr box = pageDictionary->objectFromAncestorsForKey(u"MediaBox"_s);
    const auto mediaBox = box ? box->asArray() : nullptr;
    if (!content || !mediaBox || mediaBox->count() != 4)
        return nullptr;
    const auto document = m_page.pageDocument();
    const QBPDFObjectPtr imprintResources = pageDictionary->objectFromAncestorsForKey(u"Resources"_s);
    // The source resources belong to the imprint's document, so the form refers to a copy in this
    // one. A page without resources gets an empty dictionary.
    const QBPDFObjectPtr resources = imprintResources ? QBPDFObjectPtr(PageHost::installed().sharedCopy(document, imprintResources))
                                                      : QBPDFMakeReference(makeAndTrackDictionary({}));
    if (!resources)
        return nullptr;
    // These bytes are still encoded and are not decoded on the way. The filter and its parameters
    // must therefore go along below, or a reader would take compressed data for drawing operators.
    const QByteArray bytes = content->storedBytes();
    QBPDFDictionaryMap entries{{u"Type"_s, QBPDFMakeName(u"XObject"_s)}, {u"Subtype"_s, QBPDFMakeName(u"Form"_s)},
                               {u"FormType"_s, QBPDFMakeInteger(1)},    {u"BBox"_s, mediaBox->copy()},
                               {u"Length"_s, QBPDFMakeInteger(bytes.size())}, {u"Resources"_s, resources}};
    const auto contentEntries = content->dictionary();
    if (const QBPDFObjectPtr filter = contentEntries ? contentEntries->object(u"Filter"_s) : nullptr) {
        entries.insert(u"Filter"_s, filter);
        for (const QString &key : {u"DecodeParms"_s, u"DP"_s}) {
            if (const QBPDFObjectPtr parameters = contentEntries->object(key))
                entries.insert(key, parameters);
        }
    }
    entries.insert(customProperties);
    // The document's object count serves as the number of the new stream, so the stream is stored
    // at once, before another object is numbered.
    PageHost &host = PageHost::installed();
    const auto stream = QBPDFMakeStreamWithID(entries, bytes, {0, quint64(bytes.size())}, host.holder(document),
                                              host.objectCount(*document), 0);
    host.setObject(*document, stream);
    return stream;
}

// Gives strokes (CA) and fills (ca) the same opacity, and returns the name under which the "gs"
// operator selects the state.
QString PageArtifacts::addExtGState(double opacity, const std::shared_ptr<QBPDFObjectDictionary> &resources)
{
    const auto states = category(resources, u"ExtGState"_s);
    const QString name = uniqueName(states, u"GS"_s);
    const auto state = makeAndTrackDictionary({{u"Type"_s, QBPDFMakeName(u"ExtGState"_s)},
                                               {u"CA"_s, QBPDFMakeReal(opacity)},
                                               {u"ca"_s, QBPDFMakeReal(opacity)}});
    states->setObject(name, QBPDFMakeReference(state));
    return name;
}

// Numbered by the object count, like the form's stream, and stored before returning, so two calls
// in a row do not take the same number. Callers enter it elsewhere by reference.
std::shared_ptr<QBPDFObjectDictionary> PageArtifacts::makeAndTrackDictionary(const QBPDFDictionaryMap &entries)
{
    const auto document = m_page.pageDocument();
    PageHost &host = PageHost::installed();
    const auto dictionary = QBPDFMakeDictionaryWithID(entries, host.holder(document), host.objectCount(*document), 0);
    host.setObject(*document, dictionary);
    return dictionary;
}

std::shared_ptr<QBPDFObjectDictionary> PageArtifacts::category(const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                                               const QString &key)
{
    // An entry that is there but is no dictionary counts as missing and is replaced. The resources
    // must not be null when the category has to be made.
    if (const auto existing = resolvedDictionaryEntry(resources, key))
        return existing;
    const auto made = makeAndTrackDictionary({});
    resources->setObject(key, QBPDFMakeReference(made));
    return made;
}

// The inverse of the matrix in force where the stamp goes, which brings drawing back to the page's
// default space. If the content ends scaled by 2, the correction scales by 0.5, and a stamp meant
// for (100, 200) lands there and not at (200, 400). Qt returns the identity for a matrix that has
// no inverse.
QTransform PageArtifacts::correctionMatrix(bool startOfStream, const std::shared_ptr<qbpdf::Node> &covering)
{
    if (startOfStream)
        return covering ? QBPDFStreamStructure::combinedCTM(covering).inverted() : QTransform();
    // An empty page has changed no matrix, so no correction is needed.
    const auto last = m_page.streamStructure()->elements()->tail();
    if (!last)
        return {};
    QTransform before = QBPDFStreamStructure::combinedCTM(last);
    // The combined matrix of a node leaves out what the node itself sets, so a matrix operator at
    // the very end is multiplied in. Qt applies the left factor first: a scale by 2 after a shift
    // by 10 to the right takes (1, 1) to (2, 2) and then to (12, 2).
    const Kind kind = last->element().kind();
    if (kind == Kind::cm || kind == Kind::textMatrix)
        before = last->matrix() * before;
    return before.inverted();
}

bool PageArtifacts::hasArtifacts(const QString &subtype)
{
    const auto structure = m_page.streamStructure();
    bool found = false;
    if (structure) {
        structure->forEachRecursiveNode([&](const std::shared_ptr<qbpdf::Node> &node) {
            // The walk must stop at the first match, because the next node would overwrite the
            // result.
            found = node->element().isArtifact(subtype);
            return !found;
        });
    }
    return found;
}

QList<std::shared_ptr<qbpdf::Node>> PageArtifacts::artifactNodes(const QString &subtype)
{
    QList<std::shared_ptr<qbpdf::Node>> nodes;
    if (const auto structure = m_page.streamStructure()) {
        structure->forEachRecursiveNode([&](const std::shared_ptr<qbpdf::Node> &node) {
            if (node->element().isArtifact(subtype))
                nodes.append(node);
            return true;
        });
    }
    return nodes;
}

// Returns false, with no undo group opened, when the page has no such artifact.
bool PageArtifacts::removeArtifacts(const QString &subtype, bool updateDocument)
{
    QList<std::shared_ptr<qbpdf::Node>> nodes;
    for (const auto &artifact : artifactNodes(subtype))
        nodes.append(withEnclosingPair(artifact));
    if (nodes.isEmpty())
        return false;
    qbpdf::UndoManager &manager = m_page.undoManager();
    manager.beginUndoGrouping();
    // The names go first, while the invocations still have their place in the structure, from
    // which their name paths are read. The group makes the names and the content come back in one
    // undo.
    removeXObjectsReferenced(nodes, true);
    PageContentWriter(m_page).removeNodes(nodes, 0, updateDocument, [subtype, updateDocument](QBPDFPage &page) {
        PageArtifacts(page).removeArtifacts(subtype, updateDocument);
    });
    manager.endUndoGrouping();
    return true;
}

void PageArtifacts::removeXObjectsReferenced(const QList<std::shared_ptr<qbpdf::Node>> &nodes, bool registerUndo)
{
    const PageContentWriter writer(m_page);
    for (const auto &doNode : QBPDFStreamStructure::doNodes(nodes)) {
        const QStringList path = PageContentWriter::formNamePath(doNode);
        const auto found = path.isEmpty() ? std::nullopt : writer.findXObject(path);
        const auto xObjects = found ? resolvedDictionaryEntry(found->resources, u"XObject"_s) : nullptr;
        // A name stays when an invocation that is not being removed uses the same path. A path of
        // one name lies in the page's resources, which other pages may share, so there the page
        // must also be the sole owner.
        if (!xObjects || pathUsedOutside(path, nodes) || (path.size() == 1 && !pageOwnsResources(found->resources)))
            continue;
        const QString name = path.last();
        xObjects->addEntriesFromDictionary({}, {name});
        if (!registerUndo || m_page.skipPageStructureUndo())
            continue;
        // The undo keeps the stream itself, since its name is about to be gone. For the path
        // "Fm0", "Im1" the outer part is "Fm0", whose resources get "Im1" back.
        const auto stream = found->stream;
        const QStringList outer = path.mid(0, path.size() - 1);
        const std::weak_ptr<QBPDFPage> weakPage = m_page.weak_from_this();
        m_page.undoManager().registerUndo([weakPage, outer, name, stream] {
            const auto page = weakPage.lock();
            const auto document = page ? page->pageDocument() : nullptr;
            const auto resources = document ? PageContentWriter(*page).resourcesObjectForNames(outer) : nullptr;
            if (!resources)
                return;
            // The category is made again if it has gone meanwhile. The stream is then stored in
            // the document once more, so that the reference leads to it.
            PageArtifacts(*page).category(resources, u"XObject"_s)->setObject(name, QBPDFMakeReference(stream));
            PageHost::installed().setObject(*document, stream);
            PageHost::installed().updateDocData(*document, false);
        });
    }
}

// Null resources or a page without a document count as not owned, which leaves the names in place.
bool PageArtifacts::pageOwnsResources(const std::shared_ptr<QBPDFObjectDictionary> &resources)
{
    const auto document = m_page.pageDocument();
    if (!resources || !document)
        return false;
    // A dictionary written inside the page's own is the page's alone: no other page can reach
    // it, and every page need not be asked.
    const auto pageDictionary = m_page.pageDictionary();
    // The value is read without resolving it. Resources held by reference therefore do not match
    // here, and the other pages are asked.
    const QBPDFObjectPtr own = pageDictionary ? pageDictionary->dictionaryValue().value(u"Resources"_s) : nullptr;
    if (own && own.get() == resources.get())
        return true;
    // Another page draws with these resources when its own or inherited ones are the same
    // dictionary: the same object, or the same stored number read again.
    const quint32 number = resources->objectNumber();
    for (const auto &other : PageHost::installed().pagesOf(*document)) {
        const auto theirs = other.get() == &m_page ? nullptr : PageContentWriter(*other).pageResources();
        // Number 0 marks a dictionary without an object number, so two of those are not taken for
        // the same one.
        if (theirs && (theirs == resources || (number != 0 && theirs->objectNumber() == number)))
            return false;
    }
    return true;
}

bool PageArtifacts::pathUsedOutside(const QStringList &path, const QList<std::shared_ptr<qbpdf::Node>> &nodes)
{
    // The whole subtree of each node counts as removed, since an invocation usually lies deep
    // inside its artifact. Two stamps that draw "Fm0" thus leave it unused when both are removed,
    // but still used when one stays.
    QSet<const qbpdf::Node *> removed;
    for (const auto &node : nodes)
        node->forEachSubtreeNode([&removed](const std::shared_ptr<qbpdf::Node> &inside) { removed.insert(inside.get()); });
    bool used = false;
    m_page.streamStructure()->forEachRecursiveNode([&](const std::shared_ptr<qbpdf::Node> &node) {
        // The whole path is compared, so "Fm0" on the page differs from an "Fm0" inside another
        // form.
        used = node->element().kind() == Kind::doX && !removed.contains(node.get())
            && PageContentWriter::formNamePath(node) == path;
        return !used;
    });
    return used;
}

void PageArtifacts::registerEmbedUndo(const QList<std::shared_ptr<qbpdf::Node>> &inserted, const Stamp &stamp)
{
    if (m_page.skipPageStructureUndo())
        return;
    // The undo manager belongs to the page, so a strong pointer here would keep the page alive
    // through its own undo steps.
    const std::weak_ptr<QBPDFPage> weakPage = m_page.weak_from_this();
    m_page.undoManager().registerUndo([weakPage, inserted, stamp] {
        const auto page = weakPage.lock();
        const auto structure = page ? page->streamStructure() : nullptr;
        if (!structure)
            return;
        PageArtifacts artifacts(*page);
        // No undo is registered for the names: the step registered below embeds the stamp afresh
        // and chooses a name again. As in removal, this comes before the nodes are taken out.
        artifacts.removeXObjectsReferenced(inserted, false);
        // A failed removal is logged, and the page is still written from the structure as it
        // stands.
        try {
            QBPDFStreamStructure::remove(inserted);
        } catch (const QBPDFStreamStructureError &error) {
            qInfo().noquote() << "Couldn't undo embedding of imprint: " + QString::number(int(error.code())) + u' ';
        }
        structure->markChanged();
        PageContentWriter(*page).updatePageFromStructure(true);
        // Embedding again makes new nodes and a new form, and registers its own undo, so the two
        // steps can alternate.
        page->undoManager().registerUndo([weakPage, stamp] {
            if (const auto again = weakPage.lock())
                PageArtifacts(*again).embed(stamp, std::nullopt, true);
        });
    });
}

} // namespace qbpdf
