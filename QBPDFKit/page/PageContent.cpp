/*
 * Holds what parsing and editing a page's content yield, and decides when a rewritten stream
 * becomes the page's /Contents and when the parsed tree may go. An edit hands in a stream with
 * setPotentialNewStream, then useNewStream stores it in the document and points the page at it.
 * Both stream and tree setters note the tree's latest change, which releaseTree compares to tell
 * written edits from unwritten ones. Accessors take m_lock and return copies, so callers work on
 * their own lists and pointers; pushGraphicsState and popGraphicsState take no lock.
 */
#include "page/PageContent.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/Log.h"
#include "page/PageHost.h"

using namespace Qt::StringLiterals;

namespace qbpdf {

// The stack starts with the current state itself, so one restore without a matching save hands
// back that same state. Further ones find the stack empty and change nothing.
PageContent::PageContent() : m_gstate(std::make_shared<QBPDFGraphicsState>()), m_gstateStack{m_gstate} {}

PageContent::~PageContent() = default;

std::shared_ptr<QBPDFObjectStream> PageContent::potentialNewStream() const
{
    std::lock_guard guard(m_lock);
    return m_potentialNewStream;
}

void PageContent::setPotentialNewStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    std::lock_guard guard(m_lock);
    m_potentialNewStream = stream;
    // Ties the stream to the state of the tree it was written from. Written at change 5, the tree
    // counts as unwritten once its latest change is 6, and releaseTree then keeps it. The tree's
    // change must therefore be marked before the stream is set.
    m_writtenChange = m_streamStructure ? m_streamStructure->latestChange() : 0;
}

bool PageContent::hasNewStream() const
{
    std::lock_guard guard(m_lock);
    return m_potentialNewStream != nullptr;
}

bool PageContent::isUsingNewStream() const
{
    std::lock_guard guard(m_lock);
    return m_usingNewContentStream;
}

// Only flips the flag; the page dictionary stays as it is. Clearing it is what lets useNewStream
// install the next stream, since that returns at once while the flag is set.
void PageContent::setUsingNewStream(bool usingNew)
{
    std::lock_guard guard(m_lock);
    m_usingNewContentStream = usingNew;
}

void PageContent::useNewStream(QBPDFObjectDictionary &pageDictionary, const std::shared_ptr<QBPDFDocument> &document,
                               quint32 pageNumber)
{
    std::lock_guard guard(m_lock);
    if (!m_potentialNewStream || m_usingNewContentStream)
        return;
    // A tree from an incomplete read lacks part of the content, so a stream written from it would
    // lose that part for good.
    if (m_streamStructure && m_streamStructure->isUnusable()) {
        logLine(u"Content of page %1 was not read completely; its content streams are kept"_s.arg(pageNumber + 1));
        return;
    }
    if (!document)
        return;
    PageHost &host = PageHost::installed();
    // Number 0 marks a stream that is not yet an indirect object. It is made again from its
    // decoded bytes under a reserved number, because the reference in /Contents needs one.
    if (m_potentialNewStream->objectNumber() == 0) {
        m_potentialNewStream = QBPDFMakeStreamByDeflatingWithID(m_potentialNewStream->decodedData()->data(), host.holder(document),
                                                                host.reserveObjectNumber(*document), 0);
    }
    // The document gets the object before /Contents names it, so the reference made below has
    // something to resolve to.
    host.setObject(*document, m_potentialNewStream);
    // The cached OCR data belongs to the content being replaced.
    m_ocrPDFData.clear();
    pageDictionary.setObject(u"Contents"_s, QBPDFMakeArray({QBPDFMakeReference(m_potentialNewStream)}));
    m_usingNewContentStream = true;
}

// The returned pointer counts as a holder of the tree: while a caller keeps it, releaseTree
// answers Busy instead of dropping the tree.
std::shared_ptr<QBPDFStreamStructure> PageContent::streamStructure() const
{
    std::lock_guard guard(m_lock);
    return m_streamStructure;
}

void PageContent::setStreamStructure(const std::shared_ptr<QBPDFStreamStructure> &structure)
{
    std::lock_guard guard(m_lock);
    m_streamStructure = structure;
    m_writtenChange = structure ? structure->latestChange() : 0;
}

QBPDFPage::ContentRelease PageContent::releaseTree(EditedTree edited)
{
    using Release = QBPDFPage::ContentRelease;
    // A thread that already holds this recursive lock gets it again, so Busy here means another
    // thread has it.
    std::unique_lock guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock())
        return Release::Busy;
    if (!m_streamStructure)
        return Release::Released;
    // The user's edits live in the tree until saved, unless the caller keeps no undo steps
    // pointing into it and the stream written from it, after its latest edit, is the page's content.
    const quint64 latestChange = m_streamStructure->latestChange();
    // An installed new stream counts as an edit even when the latest change is 0, as after an undo
    // has put a fresh tree in place.
    const bool edits = m_usingNewContentStream || latestChange != 0;
    const bool written = m_usingNewContentStream && edited == EditedTree::dropWhenWritten
        && latestChange == m_writtenChange;
    if (m_rewritesDictionary || (edits && !written))
        return Release::Kept;
    // Held elsewhere (a parse, a walk of the tree): the holder expects the page's tree.
    if (m_streamStructure.use_count() > 1)
        return Release::Busy;
    // The use count was checked under m_lock, through which streamStructure() hands out copies, so
    // no new holder can come from there in between.
    m_streamStructure.reset();
    // Once installed, the stream is the page's content and has to outlive the tree. One that was
    // never installed can be written again from a new parse.
    if (!m_usingNewContentStream)
        m_potentialNewStream.reset();
    m_images.clear();
    m_softMaskGroups.clear();
    cacheCost = 0;
    parseTreeBytes = 0;
    return Release::Released;
}

QList<std::shared_ptr<QBPDFImage>> PageContent::images() const
{
    std::lock_guard guard(m_lock);
    return m_images;
}

void PageContent::addImage(const std::shared_ptr<QBPDFImage> &image)
{
    std::lock_guard guard(m_lock);
    m_images.append(image);
}

void PageContent::addFormRead(const std::shared_ptr<QBPDFObjectStream> &form)
{
    std::lock_guard guard(m_lock);
    // Keyed by address, so a form drawn many times is noted once. A new form at the address of one
    // already gone replaces the expired entry.
    m_formsRead.insert(form.get(), form);
}

QList<std::shared_ptr<QBPDFObjectStream>> PageContent::takeFormsRead()
{
    std::lock_guard guard(m_lock);
    QList<std::shared_ptr<QBPDFObjectStream>> forms;
    for (const auto &weak : std::as_const(m_formsRead)) {
        // Forms destroyed since they were noted are left out. The order of the rest is that of the
        // hash, not of drawing.
        if (auto form = weak.lock())
            forms.append(std::move(form));
    }
    m_formsRead.clear();
    return forms;
}

void PageContent::setImages(const QList<std::shared_ptr<QBPDFImage>> &images)
{
    std::lock_guard guard(m_lock);
    m_images = images;
}

QList<AppearanceImages::Drawn> PageContent::softMaskGroups() const
{
    std::lock_guard guard(m_lock);
    return m_softMaskGroups;
}

// Only the last group is compared, so the sequence A, A, B, A is kept as A, B, A.
void PageContent::addSoftMaskGroup(const AppearanceImages::Drawn &group)
{
    std::lock_guard guard(m_lock);
    // Content often sets the same state again where it stands: its group is noted once there.
    if (!m_softMaskGroups.isEmpty() && m_softMaskGroups.last().stream == group.stream
        && m_softMaskGroups.last().transform == group.transform)
        return;
    m_softMaskGroups.append(group);
}

void PageContent::setSoftMaskGroups(const QList<AppearanceImages::Drawn> &groups)
{
    std::lock_guard guard(m_lock);
    m_softMaskGroups = groups;
}

// Leaves the tree, the merged stream and the noted forms alone. The stack gets the new state as
// its first entry, just as in the constructor.
void PageContent::resetParseProducts()
{
    std::lock_guard guard(m_lock);
    m_images.clear();
    m_softMaskGroups.clear();
    m_gstate = std::make_shared<QBPDFGraphicsState>();
    m_gstateStack = {m_gstate};
}

std::optional<QMap<quint64, QByteArray>> PageContent::rewritesDictionary() const
{
    std::lock_guard guard(m_lock);
    return m_rewritesDictionary;
}

void PageContent::setRewritesDictionary(const std::optional<QMap<quint64, QByteArray>> &rewrites)
{
    std::lock_guard guard(m_lock);
    m_rewritesDictionary = rewrites;
}

bool PageContent::hasRewritesDictionary() const
{
    std::lock_guard guard(m_lock);
    return m_rewritesDictionary.has_value();
}

// Without a rewrites dictionary the text is dropped: setRewritesDictionary has to come first. A
// second text for the same key replaces the first.
void PageContent::setRewriteText(quint64 blobKey, const QByteArray &text)
{
    std::lock_guard guard(m_lock);
    if (m_rewritesDictionary)
        m_rewritesDictionary->insert(blobKey, text);
}

QByteArray PageContent::ocrPDFData() const
{
    std::lock_guard guard(m_lock);
    return m_ocrPDFData;
}

void PageContent::setOcrPDFData(const QByteArray &data)
{
    std::lock_guard guard(m_lock);
    m_ocrPDFData = data;
}

void PageContent::pushGraphicsState()
{
    // The stack takes the state object itself and work goes on in a copy. A reference to the state
    // taken before the push therefore points at the saved state afterwards, and has to be fetched
    // again.
    m_gstateStack.append(m_gstate);
    m_gstate = std::make_shared<QBPDFGraphicsState>(*m_gstate);
}

void PageContent::popGraphicsState()
{
    if (m_gstateStack.isEmpty())
        return;
    m_gstate = m_gstateStack.takeLast();
}

} // namespace qbpdf
