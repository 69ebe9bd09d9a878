/*
 * Gives a page its identity and passes requests for its content, text and rarely needed state on
 * to the parts held behind d. The page dictionary may start as a mere reference that is resolved
 * on first need, so comparing, describing and matching pages go through identifyingObject, which
 * does not force that read. Replacing the dictionary records the old object number, which
 * matchesPageReference searches later. The rarely needed state is created only where something
 * must be stored in it; other code asks for it with seldomIfMade and accepts null.
 */
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "page/PageAnnotations.h"
#include "support/Log.h"
#include "page/PageContent.h"
#include "page/PageFonts.h"
#include "page/PageGeometry.h"
#include "page/PageHost.h"
#include "page/PageSeldomState.h"
#include "page/QBPDFPagePrivate.h"
#include "page/StoredImprintReader.h"
#include "text/PageTextModel.h"
#include "text/AttributedString.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Compares ownership rather than locked pointers, so two references to a document that is already
// gone still match. Two empty pointers count as the same document too.
bool sameDocument(const std::weak_ptr<QBPDFDocument> &a, const std::weak_ptr<QBPDFDocument> &b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// A missing dictionary, a missing group or a group of another kind all give false.
bool declaresTransparencyGroup(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const QBPDFObjectPtr group = dictionary ? dictionary->object(u"Group"_s) : nullptr;
    const auto groupDictionary = group ? group->resolvedDictionary() : nullptr;
    return groupDictionary && QBPDFStringValueOf(groupDictionary->object(u"S"_s)) == u"Transparency"_s;
}

} // namespace

std::shared_ptr<QBPDFPage> QBPDFPage::pageWithDocument(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                       std::shared_ptr<QBPDFObjectDictionary> dictionary)
{
    return std::make_shared<QBPDFPage>(document, number, std::move(dictionary));
}

QBPDFPage::QBPDFPage(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                     std::shared_ptr<QBPDFObjectDictionary> dictionary)
    : m_document(document)
    , m_pageDictionary(std::move(dictionary))
    , m_pageNumber(number)
    , m_pageIndex(number)
    , d(std::make_unique<qbpdf::QBPDFPagePrivate>(*this))
{
}

// Defined here, where QBPDFPagePrivate is a complete type, as the unique_ptr holding it needs that
// to delete it.
QBPDFPage::~QBPDFPage() = default;

std::shared_ptr<QBPDFObjectDictionary> QBPDFPage::pageDictionary() const
{
    // The acquire load pairs with the release store below: a thread that sees the flag set also
    // sees the dictionary written before it, and skips call_once.
    if (!m_dictionaryFound.load(std::memory_order_acquire)) {
        std::call_once(m_dictionaryLookup, [this] {
            m_pageDictionary = m_dictionaryReference->resolvedDictionary();
            if (!m_pageDictionary)
                qbpdf::logLine(u"Page %1 names object %2, which is no page dictionary"_s.arg(m_pageIndex)
                                   .arg(m_dictionaryReference->objectNumber()));
            // Set even when the lookup found nothing, so a broken reference is logged once and
            // later calls return null without trying again.
            m_dictionaryFound.store(true, std::memory_order_release);
        });
    }
    return m_pageDictionary;
}

// Before the lookup this is the reference, afterwards the dictionary, which can be null. Callers
// use it for number, generation, holder and document without reading the page.
QBPDFObjectPtr QBPDFPage::identifyingObject() const
{
    return m_dictionaryFound.load(std::memory_order_acquire) ? QBPDFObjectPtr(m_pageDictionary) : m_dictionaryReference;
}

QString QBPDFPage::uuid() const
{
    qbpdf::PageSeldomState &seldom = d->seldom();
    // Two threads may ask first at the same time; call_once lets one make the identifier and the
    // other wait for it, so both get the same string.
    std::call_once(seldom.uuidMade, [&seldom] { seldom.uuid = QBPDFUUIDString(); });
    return seldom.uuid;
}

std::shared_ptr<QBPDFPage> QBPDFPage::copy() const
{
    const auto original = pageDictionary();
    auto entries = original ? original->dictionaryValue() : QBPDFDictionaryMap();
    // Each value is copied, so that replacing or changing a value in the copy's dictionary leaves
    // the original's entry alone.
    for (auto &value : entries)
        value = value->copy();
    // Rebuilt with the original's holder, object number and generation, the values isEqual
    // compares for indirect dictionaries.
    const auto dictionary = original
        ? QBPDFMakeDictionaryWithID(entries, original->holder(), original->objectNumber(), original->generation())
        : nullptr;
    auto page = pageWithDocument(pageDocument(), m_pageNumber, dictionary);
    // The constructor set both positions to the page number. For a page with number 4 and index 6
    // the copy starts as 4 and 4, and this line restores the 6.
    page->m_pageIndex = m_pageIndex;
    const qbpdf::PageContent &content = d->content();
    qbpdf::PageContent &copiedContent = page->d->content();
    copiedContent.hasTransparencyGroup = content.hasTransparencyGroup;
    copiedContent.formGroupsRead = content.formGroupsRead;
    page->d->fonts().share(d->fonts());
    copiedContent.setGstate(content.gstate());
    // The copy's stack starts with the current state alone; states saved deeper in the original's
    // stack are not carried over.
    copiedContent.setGstateStack({content.gstate()});
    // An original without this state gives a copy without it. The identifier, the former page
    // references and the undo managers are not taken along.
    if (qbpdf::PageSeldomState *seldom = d->seldomIfMade()) {
        qbpdf::PageSeldomState &copied = page->d->seldom();
        {
            // The copy takes over the annotations already read, as it takes over the flag.
            std::lock_guard guard(seldom->imprintsLock);
            // Flag and list are read under one lock so that they agree. A set flag with a list
            // from before the gathering would leave the copy without its annotations.
            copied.processedAnnotations = seldom->processedAnnotations;
            copied.imprints = qbpdf::pageAnnotationFunctions().copiedPageImprints(seldom->imprints);
        }
        copied.deletedTOCEntries = seldom->deletedTOCEntries;
        copied.savedPointingOutlines = seldom->savedPointingOutlines;
    }
    copiedContent.parsedFirstContentObject = content.parsedFirstContentObject;
    const qbpdf::PageTextModel &text = d->text();
    // Text not yet prepared for search is left out, even if prepared for selection, and the copy
    // keeps its own unprepared text state.
    if (text.preparedForSearch()) {
        std::lock_guard guard(text.lock());
        qbpdf::PageTextModel &copiedText = page->d->text();
        // Blobs and baselines are handed on as they are, while the page text is duplicated. This
        // relies on the text existing once preparedForSearch is set. The flags follow the model,
        // so the copy is not marked prepared before it has its text.
        copiedText.setModel(text.blobs(), text.baselines(), std::make_shared<qbpdf::AttributedString>(*text.pageText()));
        copiedText.setPreparedForSearch(true);
        copiedText.setPreparedForSelection(text.preparedForSelection());
    }
    return page;
}

QString QBPDFPage::description() const
{
    const QBPDFObjectPtr identifying = identifyingObject();
    const QString dictionaryID = identifying ? identifying->objectID() : u"(null)"_s;
    return u"<QBPDFPage: 0x%1> { page #%2, %3 }"_s.arg(quintptr(this), 0, 16).arg(m_pageIndex).arg(dictionaryID);
}

bool QBPDFPage::isEqual(const QBPDFPage &other) const
{
    // Indirect dictionaries are equal by identity: a page not read yet is not read to compare it.
    const QBPDFObjectPtr mine = identifyingObject();
    const QBPDFObjectPtr theirs = other.identifyingObject();
    // Number and generation are unique only within one file, so object 12 generation 0 of two
    // documents differs by holder. A null holder never gives equality here.
    if (mine && theirs && mine->objectNumber() != 0 && theirs->objectNumber() != 0)
        return mine->objectNumber() == theirs->objectNumber() && mine->generation() == theirs->generation()
            && mine->holder() && mine->holder() == theirs->holder();
    // Reached when at least one page has no object number to go by; now both dictionaries are read
    // and compared by content. Two pages without a dictionary are equal, one with and one without
    // are not.
    const auto dictionary = pageDictionary();
    const auto otherDictionary = other.pageDictionary();
    if (!dictionary || !otherDictionary)
        return dictionary == otherDictionary;
    return dictionary->isEqual(otherDictionary);
}

void QBPDFPage::setPageDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    m_document = document;
    // Positions are updated before the notification, so its receivers see the new ones. The post
    // needs the page to be owned by a shared_ptr already, as shared_from_this throws otherwise.
    updatePageNumbersAndIndexes(document);
    // Posted on the calling thread; the page holds no lock here.
    qbpdf::NotificationCenter::defaultCenter().post(u"document"_s, shared_from_this());
}

void QBPDFPage::updatePageNumbersAndIndexes(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document)
        return;
    // A page not found in the document keeps its old number and index; a found one gets the same
    // position for both.
    if (const auto position = qbpdf::PageHost::installed().positionOfPage(*document, *this))
        m_pageNumber = m_pageIndex = *position;
}

void QBPDFPage::setPageDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    qbpdf::QBPDFPagePrivate::countDictionaryChange();
    // A dictionary not looked up yet is never looked up: the lookup is spent here.
    std::call_once(m_dictionaryLookup, [] {});
    // Must run before the dictionary and the reference are replaced, since identifyingObject reads
    // them. If the page moves from object 12 to object 40, 12 is noted here and a link to 12 still
    // finds the page. Direct dictionaries, numbered 0, are not noted because no reference can name
    // them.
    if (const QBPDFObjectPtr previous = identifyingObject(); previous && previous->document() && previous->objectNumber() != 0)
        d->seldom().previousPageReferences.append({previous->document(), previous->objectNumber(), previous->generation()});
    m_pageDictionary = dictionary;
    m_dictionaryReference.reset();
    m_dictionaryFound.store(true, std::memory_order_release);
    // Geometry and measurements belonging to the old dictionary are dropped. Parts not made yet
    // are not created just to be cleared.
    if (qbpdf::PageGeometry *geometry = d->geometryIfMade())
        geometry->forget();
    if (qbpdf::PageSeldomState *seldom = d->seldomIfMade())
        seldom->measurements.reset();
}

quint32 QBPDFPage::objectNumber() const
{
    const QBPDFObjectPtr identifying = identifyingObject();
    return identifying ? identifying->objectNumber() : 0;
}

bool QBPDFPage::matchesPageReference(const QBPDFObjectPtr &object) const
{
    if (!object || object->objectType() != QBPDFObjectTypeReference)
        return false;
    QBPDFObjectPtr target;
    // Resolving may mean reading the object, so it is put off until the reference turns out to
    // lack a document or a number, and a target once found is reused.
    const auto resolvedTarget = [&]() {
        if (!target)
            target = object->resolvedObject();
        return target;
    };
    std::weak_ptr<QBPDFDocument> document = object->document();
    if (!object->document() && resolvedTarget())
        document = target->document();
    quint32 number = object->objectNumber();
    quint32 generation = object->generation();
    if (number == 0 && resolvedTarget()) {
        number = target->objectNumber();
        generation = target->generation();
    }
    const QBPDFObjectPtr identifying = identifyingObject();
    const qbpdf::PageReference current{identifying ? identifying->document() : nullptr, objectNumber(),
                                       identifying ? identifying->generation() : 0};
    const auto matches = [&](const qbpdf::PageReference &reference) {
        return sameDocument(reference.document, document) && reference.objectNumber == number
            && reference.generation == generation;
    };
    // Without the check for an identifying object, a page with none would stand as number 0 of no
    // document and could match a reference that leads nowhere.
    if (identifying && matches(current))
        return true;
    const qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    return seldom && std::any_of(seldom->previousPageReferences.cbegin(), seldom->previousPageReferences.cend(), matches);
}

bool QBPDFPage::needsSelectionPreparation() const
{
    // All three preparations must be done before selection can start; one missing is enough to
    // give true.
    return !(processedAnnotations() && d->text().preparedForSelection() && d->text().preparedForSearch());
}

bool QBPDFPage::parsedFirstContentObject() const
{
    return d->content().parsedFirstContentObject;
}

void QBPDFPage::setParsedFirstContentObject(bool done)
{
    d->content().parsedFirstContentObject = done;
}

bool QBPDFPage::usingNewContentStream() const
{
    return d->content().isUsingNewStream();
}

void QBPDFPage::setUsingNewContentStream(bool usingNew)
{
    d->content().setUsingNewStream(usingNew);
}

bool QBPDFPage::skipPageStructureUndo() const
{
    return d->content().skipPageStructureUndo;
}

void QBPDFPage::setSkipPageStructureUndo(bool skip)
{
    d->content().skipPageStructureUndo = skip;
}

bool QBPDFPage::hasTransparencyGroup() const
{
    // Reading every form of every page at open costs a large document most of its open time.
    if (!d->content().formGroupsRead) {
        // Noted first, so the read happens once whatever it finds. The page's own group is checked
        // before the stored forms, which are read only if it declares none. A true already set is
        // never turned back to false here.
        d->content().formGroupsRead = true;
        const auto dictionary = pageDictionary();
        if (declaresTransparencyGroup(dictionary) || qbpdf::StoredImprintReader(dictionary).hasTransparencyGroup())
            d->content().hasTransparencyGroup = true;
    }
    return d->content().hasTransparencyGroup;
}

void QBPDFPage::setHasTransparencyGroup(bool has)
{
    d->content().hasTransparencyGroup = has;
    // Marks the question as settled: after setting false, hasTransparencyGroup answers false
    // without reading the forms.
    d->content().formGroupsRead = true;
}

bool QBPDFPage::hasJBIG2Streams() const
{
    return d->content().hasJBIG2Streams;
}

bool QBPDFPage::hasUndecodableContent() const
{
    return d->content().hasUndecodableContent;
}

quint64 QBPDFPage::cacheCost() const
{
    return d->content().cacheCost;
}

void QBPDFPage::setCacheCost(quint64 cost)
{
    d->content().cacheCost = cost;
}

bool QBPDFPage::preparedForSelection() const
{
    return d->text().preparedForSelection();
}

void QBPDFPage::setPreparedForSelection(bool done)
{
    d->text().setPreparedForSelection(done);
}

bool QBPDFPage::preparedForSearch() const
{
    return d->text().preparedForSearch();
}

void QBPDFPage::setPreparedForSearch(bool done)
{
    d->text().setPreparedForSearch(done);
}

const QList<qbpdf::DetectedLink> & QBPDFPage::clickableURLs() const
{
    // Refers to the list held by the page, so it must not outlive the page; take a copy to keep
    // the links across a later setClickableURLs.
    return d->text().clickableURLs();
}

void QBPDFPage::setClickableURLs(const QList<qbpdf::DetectedLink> &links)
{
    d->text().setClickableURLs(links);
}

const std::shared_ptr<QBPDFGraphicsState> & QBPDFPage::gstate() const
{
    return d->content().gstate();
}

void QBPDFPage::setGstate(const std::shared_ptr<QBPDFGraphicsState> &state)
{
    d->content().setGstate(state);
}

QList<std::shared_ptr<QBPDFGraphicsState>> QBPDFPage::gstateStack() const
{
    // Returned by value: pushing onto the result does not change the page, which needs
    // setGstateStack for that.
    return d->content().gstateStack();
}

void QBPDFPage::setGstateStack(const QList<std::shared_ptr<QBPDFGraphicsState>> &stack)
{
    d->content().setGstateStack(stack);
}

QString qbpdf::aa(const QByteArray &bytes)
{
    // The cast matters where char is signed: byte 0xE9 would be -23 there and pass as below 0x80.
    // One such byte makes the whole result a null string rather than a partly converted one.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return uchar(byte) < 0x80; });
    return ascii ? QString::fromLatin1(bytes) : QString();
}
