/*
 * Keeps the list of imprints that stand for an engine page's content, annotations and embedded
 * images, and carries edits of that list over to the engine page. The list is built on first
 * demand and published as an immutable snapshot: an edit copies the current list, changes the copy
 * and publishes it, so readers keep a consistent list meanwhile. Edits then mirror the change into
 * the engine and report it to the document through a weak link. The build mutex keeps two builds
 * apart, while the snapshot mutex covers only the pointer. List order is drawing order, with later
 * members on top.
 */
#include "model/page/RZPDFPage.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/PageObjectStandIn.h"
#include "platform/MainThread.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QSet>

#include <algorithm>

// Pages have to be owned by a shared_ptr: building the list and reporting changes both call
// shared_from_this.
std::shared_ptr<RZPDFPage> RZPDFPage::pageWith(const std::shared_ptr<QBPDFPage> &pdfPage,
                                               const std::shared_ptr<RZPageDocumentLink> &document)
{
    return std::make_shared<RZPDFPage>(pdfPage, document);
}

RZPDFPage::RZPDFPage(const std::shared_ptr<QBPDFPage> &pdfPage, const std::shared_ptr<RZPageDocumentLink> &document)
    : m_pdfPage(pdfPage), m_document(document)
{
    shareDocumentUndo();
}

// Only the engine page, the document link and the applied rotation are carried over. The copy
// wraps its own engine objects when its list is first asked for, and shares no imprints with this
// page.
std::shared_ptr<RZPDFPage> RZPDFPage::copy() const
{
    auto page = pageWith(m_pdfPage ? m_pdfPage->copy() : nullptr, m_document.lock());
    page->m_appliedRotation = m_appliedRotation;
    return page;
}

// No value means that the validity is not known, which is also the answer once the document is
// gone.
std::optional<bool> RZPDFPage::signatureValidity(quint32 signatureObject) const
{
    const auto link = m_document.lock();
    return link ? link->signatureValidity(signatureObject) : std::nullopt;
}

std::shared_ptr<RZPDFDocument> RZPDFPage::document() const
{
    const auto link = m_document.lock();
    return link ? link->linkedDocument() : nullptr;
}

std::shared_ptr<QBPDFPage> RZPDFPage::pdfPage() const
{
    return m_pdfPage;
}

void RZPDFPage::setPdfPage(const std::shared_ptr<QBPDFPage> &pdfPage)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    m_pdfPage = pdfPage;
    shareDocumentUndo();
}

void RZPDFPage::setDocument(const std::shared_ptr<RZPageDocumentLink> &document)
{
    m_document = document;
    shareDocumentUndo();
}

// Has to run after each change of the engine page or the document link, since the undo manager
// depends on both. A page without a document gets none.
void RZPDFPage::shareDocumentUndo() const
{
    if (!m_pdfPage)
        return;
    // One history per document: an engine page's content edits join the document's steps in
    // the order they are made, never a history of the page's own behind it.
    const auto owner = m_document.lock();
    // The aliasing pointer refers to the manager but shares ownership of the link, so it never
    // deletes the manager by itself.
    m_pdfPage->setUndoManager(owner ? std::shared_ptr<qbpdf::UndoManager>(owner, &owner->documentUndoManager())
                                    : std::shared_ptr<qbpdf::UndoManager>());
}

// --- Snapshots ---

void RZPDFPage::publish(const ImprintList &list)
{
    // The copy is made before the lock is taken, so readers wait only for the pointer to be
    // swapped. Published lists are const: a change takes a new one.
    auto snapshot = std::make_shared<const ImprintList>(list);
    const std::lock_guard guard(m_snapshotMutex);
    m_snapshot = std::move(snapshot);
}

RZPDFPage::ImprintList RZPDFPage::currentList() const
{
    const Snapshot snapshot = imprintsForSaving();
    return snapshot ? *snapshot : ImprintList();
}

// Builds nothing, so it is null until something has been published; currentList turns that into an
// empty list.
RZPDFPage::Snapshot RZPDFPage::imprintsForSaving() const
{
    const std::lock_guard guard(m_snapshotMutex);
    return m_snapshot;
}

// --- Building ---

RZPDFPage::Snapshot RZPDFPage::imprints()
{
    if (!(m_processedContentImprints && m_processedAnnotationImprints))
        buildList(true);
    return imprintsForSaving();
}

// Ensures only that the content is wrapped. The snapshot is the page's whole list, so it also
// holds annotations once they have been gathered, and image proxies.
RZPDFPage::Snapshot RZPDFPage::contentImprints()
{
    if (!m_processedContentImprints)
        buildList(false);
    return imprintsForSaving();
}

void RZPDFPage::buildList(bool withAnnotations)
{
    const std::lock_guard build(m_buildMutex);
    // Another thread may have built the list while this one waited.
    const bool wrapContent = !m_processedContentImprints;
    const bool wrapAnnotations = withAnnotations && !m_processedAnnotationImprints;
    if (!wrapContent && !wrapAnnotations)
        return;
    // While this is up, insertImprint gathers nothing and pageChanged reports nothing, so wrapping
    // what the page already holds does not count as an edit.
    m_duringInitialization = true;
    // Starting from the current list keeps what is already there, such as image proxies. Content
    // is appended before annotations, which therefore draw above it; after contentImprints, a
    // later call of imprints adds just the annotations.
    ImprintList list = currentList();
    if (wrapContent)
        list += wrappedContentImprints();
    if (wrapAnnotations)
        list += wrappedAnnotationImprints();
    publish(list);
    // The flags go up after the snapshot, so a reader that sees them finds the whole list.
    m_processedContentImprints = true;
    if (wrapAnnotations)
        m_processedAnnotationImprints = true;
    m_duringInitialization = false;
}

RZPDFPage::ImprintList RZPDFPage::wrappedContentImprints()
{
    ImprintList wrapped;
    if (!m_pdfPage)
        return wrapped;
    const auto self = shared_from_this();
    for (const auto &pdfImprint : m_pdfPage->contentImprints())
        wrapped.append(RZPDFImprint::imprintWith(pdfImprint, self));
    return wrapped;
}

namespace {

// Parses whose proxies are kept for an undo or redo that puts them back; older ones get new
// proxies when they come back.
constexpr qsizetype kKeptParses = 8;

std::shared_ptr<QBPDFImage> proxiedImage(const RZPDFImprint &item)
{
    const auto *proxy = dynamic_cast<const RZPDFProxyImageImprint *>(&item);
    return proxy ? proxy->pdfImage() : nullptr;
}

} // namespace

// Brings the image proxies in line with the engine's latest parse. If a page parsed into images a
// and b is edited and parsed again into c and d, the proxies of a and b leave the list and are
// kept with their parse; when an undo brings a and b back, the same proxy objects return.
void RZPDFPage::processEmbeddedImages()
{
    const std::lock_guard build(m_buildMutex);
    if (m_processedEmbeddedImages && !parseChanged())
        return;
    const auto images = m_pdfPage ? m_pdfPage->images() : QList<std::shared_ptr<QBPDFImage>>();
    // Proxies of another parse act on a tree the page no longer draws from: they leave the page,
    // kept with their parse for when it comes back.
    ImprintList list = currentList();
    if (!m_contentImages.isEmpty()) {
        // The first entry is the parse whose proxies are on the page. They are collected from the
        // list only now, as it leaves, so a proxy removed in the meantime does not come back with
        // it.
        ContentImages &left = m_contentImages.first();
        left.proxies.clear();
        for (const auto &item : std::as_const(list))
            if (const auto image = proxiedImage(*item); image && left.images.contains(image))
                left.proxies.append(item);
    }
    list.removeIf([&images](const auto &item) {
        const auto image = proxiedImage(*item);
        return image && !images.contains(image);
    });
    ImprintList proxies;
    const auto kept = std::find_if(m_contentImages.cbegin(), m_contentImages.cend(),
                                   [&images](const ContentImages &parse) { return parse.images == images; });
    // Reusing the kept proxies preserves their identity for whoever still holds them. The entry is
    // erased because this parse goes to the front again below.
    if (kept != m_contentImages.cend()) {
        proxies = kept->proxies;
        m_contentImages.erase(kept);
    } else {
        const auto self = shared_from_this();
        for (const auto &image : images)
            if (!image->hasBeenBlankedOut())
                proxies.append(RZPDFProxyImageImprint::imprintWithPDFImage(image, self));
    }
    // A proxy an undo already put back stays once.
    proxies.removeIf([&list](const auto &proxy) {
        const auto image = proxiedImage(*proxy);
        return std::any_of(list.cbegin(), list.cend(), [&image](const auto &item) { return proxiedImage(*item) == image; });
    });
    // The proxies stay empty while the parse is current, and are filled in when another replaces
    // it. A ninth entry pushes out the oldest.
    m_contentImages.prepend({images, {}});
    if (m_contentImages.size() > kKeptParses)
        m_contentImages.removeLast();
    // Proxies go before the other members, and so beneath them.
    publish(proxies + list);
    m_processedEmbeddedImages = true;
}

bool RZPDFPage::parseChanged() const
{
    if (!m_pdfPage)
        return false;
    // Read without preparing the page: a click must not parse it again. A parse the cache let go
    // leaves neither images nor a tree; the pictures of the last parse stay until one comes.
    const auto images = m_pdfPage->imagesWithoutPrep();
    if (images.isEmpty() && !m_pdfPage->hasStreamStructure())
        return false;
    // Images are compared as pointers and in order, so a new parse counts as changed even when its
    // pictures look the same.
    return !m_contentImages.isEmpty() && m_contentImages.first().images != images;
}

// Finds the proxy to edit in place of one that may belong to an earlier parse. An imprint that is
// no image proxy, or a proxy still on the page, is returned as it is. Otherwise the image with the
// same name, pixel size and exact position is taken; null means that there is none, so callers
// have to check.
std::shared_ptr<RZPDFImprint> RZPDFPage::currentContentImage(const std::shared_ptr<RZPDFImprint> &proxy)
{
    const auto stale = proxiedImage(*proxy);
    if (!stale)
        return proxy;
    // An edit acts on the tree the page draws: a parse the cache let go is read again first.
    if (m_pdfPage)
        m_pdfPage->images();
    processEmbeddedImages();
    const ImprintList list = currentList();
    if (list.contains(proxy))
        return proxy;
    const QRectF place(stale->x(), stale->y(), stale->width(), stale->height());
    const auto same = std::find_if(list.cbegin(), list.cend(), [&](const auto &item) {
        const auto image = proxiedImage(*item);
        return image && image->name() == stale->name() && image->pixelWidth() == stale->pixelWidth()
               && image->pixelHeight() == stale->pixelHeight()
               && QRectF(image->x(), image->y(), image->width(), image->height()) == place;
    });
    return same == list.cend() ? nullptr : *same;
}

std::shared_ptr<const qbpdf::ParsedContent> RZPDFPage::parseRead(const QBPDFPage &pdfPage)
{
    return pdfPage.preparedForSearch() || pdfPage.preparedForSelection() ? pdfPage.parsedContent() : nullptr;
}

bool RZPDFPage::hasProcessedImprints() const
{
    return m_processedContentImprints || m_processedAnnotationImprints || m_processedEmbeddedImages;
}

// Answers without building the list: until both content and annotations are wrapped, the engine
// page is asked instead.
bool RZPDFPage::hasImprints() const
{
    if (m_processedContentImprints && m_processedAnnotationImprints)
        return !currentList().isEmpty();
    if (!m_pdfPage)
        return false;
    return !m_pdfPage->imprints().isEmpty();
}

RZPDFPage::ImprintList RZPDFPage::widgets()
{
    ImprintList found;
    for (const auto &imprint : *imprints()) {
        if (std::dynamic_pointer_cast<QBPDFAnnotationWidget>(imprint->pdfImprint()))
            found.append(imprint);
    }
    return found;
}

// --- Editing ---

void RZPDFPage::mirrorInsertion(const RZPDFImprint &imprint, qsizetype engineIndex)
{
    if (m_pdfPage && imprint.pdfImprint())
        m_pdfPage->insertImprint(imprint.pdfImprint(), engineIndex, false);
}

void RZPDFPage::mirrorRemoval(const RZPDFImprint &imprint)
{
    if (m_pdfPage && imprint.pdfImprint())
        m_pdfPage->removeImprint(imprint.pdfImprint(), false);
}

// Adds the imprint to the list and to the engine page, under a field name not yet in use. The
// index is clamped, so one beyond the end appends.
void RZPDFPage::insertImprint(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    // The page's own objects are gathered first: gathered after, they would wrap the engine's
    // copy of this object a second time.
    if (!m_duringInitialization)
        imprints();
    if (const auto name = imprint->fieldName())
        imprint->setFieldName(uniqueFieldName(*name));
    ImprintList list = currentList();
    index = std::clamp<qsizetype>(index, 0, list.size());
    // Members without an engine object have no place in the engine's list and are not counted: at
    // index 3, with one such member among the first three, the engine index is 2.
    const auto engineIndex = std::count_if(list.cbegin(), list.cbegin() + index,
                                           [](const auto &member) { return member->pdfImprint() != nullptr; });
    list.insert(index, imprint);
    publish(list);
    // Has to come before setPage, which replaces the page that leads to the source document.
    keepSourceDocumentAlive(imprint->page());
    imprint->setPage(shared_from_this());
    mirrorInsertion(*imprint, engineIndex);
    imprint->postAddTo(*this);
    pageChanged(imprint, imprint->geometry().bounds(), imprint->geometry().bounds());
}

// A taken name loses its trailing digits and gets the first free number: with "Sign" and "Sign1"
// in use, "Sign1" becomes "Sign2". Names are compared across the whole document, or within this
// page when it has none.
QString RZPDFPage::uniqueFieldName(const QString &name)
{
    const auto owner = m_document.lock();
    const QStringList names = owner ? owner->documentWidgetNames() : widgetNames().value_or(QStringList());
    if (!names.contains(name))
        return name;
    const QString base = baseName(name);
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

// Holds a strong reference to the document an imprint came from, once for each document and not
// for the page's own.
void RZPDFPage::keepSourceDocumentAlive(const std::shared_ptr<RZPDFPage> &sourcePage)
{
    const auto source = sourcePage ? sourcePage->document() : nullptr;
    if (source && source != document()
        && std::find(m_extraDocuments.cbegin(), m_extraDocuments.cend(), source) == m_extraDocuments.cend())
        m_extraDocuments.push_back(source);
}

void RZPDFPage::insertImprint(const std::shared_ptr<RZPDFImprint> &imprint)
{
    // Places the imprint just above the topmost member of its layer or, without one, of the
    // nearest lower layer. A result of -1 becomes 0, the bottom.
    qsizetype index = maxIndexForLayer(imprint->layer());
    if (index < currentList().size())
        ++index;
    insertImprint(imprint, std::max<qsizetype>(index, 0));
}

qsizetype RZPDFPage::insertImprintOnTop(const std::shared_ptr<RZPDFImprint> &imprint)
{
    const ImprintList list = *imprints();
    // The page content always draws under the annotations.
    const auto isAnnotation = [](const auto &member) { return member->storedForm().isAnnotation(); };
    // Content goes right below the first annotation: in a list of two content items and a note,
    // new content takes index 2 and the note moves to 3.
    const qsizetype index = isAnnotation(imprint)
        ? list.size()
        : std::find_if(list.cbegin(), list.cend(), isAnnotation) - list.cbegin();
    insertImprint(imprint, index);
    return index;
}

void RZPDFPage::addImprintsFromArray(const ImprintList &imprints)
{
    for (const auto &imprint : imprints)
        insertImprint(imprint, currentList().size());
}

void RZPDFPage::removeImprint(const std::shared_ptr<RZPDFImprint> &imprint)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    // Runs while the imprint is still in the list and still knows its page.
    imprint->preRemoveFrom(*this);
    ImprintList list = currentList();
    if (!list.removeOne(imprint))
        return;
    publish(list);
    mirrorRemoval(*imprint);
    imprint->setPage(nullptr);
    pageChanged(imprint, imprint->geometry().bounds(), imprint->geometry().bounds());
}

// The index has to be within the current list; it is not clamped as an insertion's is.
void RZPDFPage::removeImprintAtIndex(qsizetype index)
{
    removeImprint(currentList().at(index));
}

// Members named in the order come first, and the rest follow as they stood. Strangers and repeats
// are dropped: for A B C D, the order C, A, C, X gives C A B D. An order that changes nothing is
// not reported.
void RZPDFPage::reorderImprints(const ImprintList &order)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const ImprintList list = currentList();
    const QSet<RZPDFImprint *> members = [&list] {
        QSet<RZPDFImprint *> set;
        for (const auto &member : list)
            set.insert(member.get());
        return set;
    }();
    ImprintList ordered;
    QSet<RZPDFImprint *> placed;
    for (const auto &member : order)
        if (members.contains(member.get()) && !placed.contains(member.get())) {
            ordered.append(member);
            placed.insert(member.get());
        }
    for (const auto &member : list)
        if (!placed.contains(member.get()))
            ordered.append(member);
    if (ordered == list)
        return;
    publish(ordered);
    if (m_pdfPage) {
        // Only the engine objects out of place move.
        QList<std::shared_ptr<QBPDFImprint>> engine = m_pdfPage->imprints();
        qsizetype at = 0;
        for (const auto &member : ordered) {
            const auto pdf = member->pdfImprint();
            if (!pdf)
                continue;
            if (at >= engine.size() || engine.at(at) != pdf) {
                m_pdfPage->removeImprint(pdf, false);
                m_pdfPage->insertImprint(pdf, at, false);
                engine.removeAll(pdf);
                // The index is bounded because the local list may have just lost a member.
                engine.insert(std::min(at, engine.size()), pdf);
            }
            ++at;
        }
    }
    pageChanged();
}

void RZPDFPage::removeAllImprints()
{
    // Going from the end keeps the indexes still to be visited valid after each removal.
    for (qsizetype index = currentList().size() - 1; index >= 0; --index)
        removeImprintAtIndex(index);
}

// --- Layers ---

qsizetype RZPDFPage::maxIndexForLayer(qint32 layer)
{
    if (!hasImprints())
        return 0;
    const ImprintList list = *imprints();
    for (qsizetype index = list.size() - 1; index >= 0; --index) {
        if (list.at(index)->layer() == layer)
            return index;
    }
    // A missing layer falls back to the next lower one: if layer 3 has no members and layer 2 ends
    // at index 4, the answer is 4. Below layer 0 the search stops with -1.
    return layer <= 0 ? -1 : maxIndexForLayer(layer - 1);
}

qsizetype RZPDFPage::minIndexForLayer(qint32 layer)
{
    if (!hasImprints())
        return 0;
    const ImprintList list = *imprints();
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (list.at(index)->layer() == layer)
            return index;
    }
    // For a missing layer above 0 this is the last index of the nearest lower layer, or -1 when
    // there is none.
    return layer > 0 ? maxIndexForLayer(layer - 1) : 0;
}

RZPDFPage::ImprintList RZPDFPage::lockedItemsInLayer(qint32 layer)
{
    ImprintList locked;
    if (!hasImprints())
        return locked;
    for (const auto &imprint : *imprints()) {
        if (imprint->layer() == layer && imprint->storedForm().locked())
            locked.append(imprint);
    }
    return locked;
}

// --- Change reports ---

void RZPDFPage::pageChanged(const std::shared_ptr<RZPDFImprint> &imprint, const QRectF &rect, const QRectF &prevRect,
                            bool endEditing)
{
    // Nothing is marked or reported while the list is being built. Otherwise the thumbnail flag
    // and the generation change first, so the document finds them up to date when it gets the
    // report.
    if (m_duringInitialization)
        return;
    m_needsThumbnailRefresh = true;
    ++m_imprintsGeneration;
    if (const auto owner = m_document.lock())
        owner->reportPageChange(shared_from_this(), imprint, rect, prevRect, endEditing);
}

// The report for a change that belongs to no single imprint, such as a new order: it names neither
// an imprint nor an area.
void RZPDFPage::pageChanged()
{
    if (m_duringInitialization)
        return;
    m_needsThumbnailRefresh = true;
    ++m_imprintsGeneration;
    if (const auto owner = m_document.lock())
        owner->reportPageChange(shared_from_this(), nullptr, std::nullopt, std::nullopt, false);
}

void RZPDFPage::fieldChanged(RZPDFImprint &field, const QVariant &value)
{
    if (const auto owner = m_document.lock())
        owner->reportFieldChange(field, value);
}

// --- Form fields ---

std::optional<QStringList> RZPDFPage::widgetNames()
{
    if (!hasImprints())
        return std::nullopt;
    QStringList names;
    for (const auto &imprint : *imprints()) {
        if (const auto name = imprint->fieldName())
            names.append(*name);
    }
    // A page without named fields gives no value rather than an empty list.
    return names.isEmpty() ? std::nullopt : std::optional(names);
}

// Strips ASCII digits from the end but keeps at least one character: "Text12" gives "Text", "12"
// gives "1" and "7" stays.
QString RZPDFPage::baseName(const QString &name)
{
    QString base = name;
    while (base.size() > 1 && base.back().isDigit() && base.back().unicode() < 128)
        base.chop(1);
    return base;
}

// --- Geometry ---

QRectF RZPDFPage::boundsWithoutRotation() const
{
    if (!m_pdfPage)
        return {};
    const QRectF media = m_pdfPage->mediaBox();
    // The crop box counts only where it lies on the media box, and the origin is dropped: a crop
    // of 400 by 900 at (50, 50) on a 612 by 792 page gives 400 by 742 at (0, 0).
    const QRectF visible = (m_pdfPage->hasCropBox() ? m_pdfPage->cropBox() : media).intersected(media);
    return QRectF(0, 0, visible.width(), visible.height());
}

QRectF RZPDFPage::bounds() const
{
    const QRectF upright = boundsWithoutRotation();
    const quint64 angle = rotationAngle();
    // A quarter turn either way swaps width and height: 612 by 792 becomes 792 by 612.
    return angle == 90 || angle == 270 ? upright.transposed() : upright;
}

QRectF RZPDFPage::croppedMediaBox() const
{
    return m_pdfPage ? m_pdfPage->croppedMediaBox() : QRectF();
}

quint64 RZPDFPage::rotationAngle() const
{
    return m_pdfPage ? m_pdfPage->rotationAngle() : 0;
}
