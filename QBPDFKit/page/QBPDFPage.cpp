#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "page/PageAnnotations.h"
#include "page/PageContent.h"
#include "page/PageFonts.h"
#include "page/PageGeometry.h"
#include "page/PageHost.h"
#include "page/PageSeldomState.h"
#include "page/StoredImprintReader.h"
#include "text/PageTextModel.h"
#include "text/AttributedString.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

bool sameDocument(const std::weak_ptr<QBPDFDocument> &a, const std::weak_ptr<QBPDFDocument> &b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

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
{
}

qbpdf::PageGeometry &QBPDFPage::geometry()
{
    return m_geometry.part([this] {
        return std::make_unique<qbpdf::PageGeometry>([this] { return m_pageDictionary; },
                                                     [this] { return installDefaultMediaBox(); });
    });
}

const qbpdf::PageGeometry &QBPDFPage::cachingGeometry() const
{
    static const qbpdf::PageGeometry notMade({}, {});
    const qbpdf::PageGeometry *made = m_geometry.ifMade();
    return made ? *made : notMade;
}

QBPDFPage::~QBPDFPage() = default;

QString QBPDFPage::uuid() const
{
    qbpdf::PageSeldomState &seldom = *m_seldom;
    std::call_once(seldom.uuidMade, [&seldom] { seldom.uuid = QBPDFUUIDString(); });
    return seldom.uuid;
}

std::shared_ptr<QBPDFPage> QBPDFPage::copy() const
{
    auto entries = m_pageDictionary ? m_pageDictionary->dictionaryValue() : QBPDFDictionaryMap();
    for (auto &value : entries)
        value = value->copy();
    const auto dictionary = m_pageDictionary
        ? QBPDFMakeDictionaryWithID(entries, m_pageDictionary->holder(), m_pageDictionary->objectNumber(),
                                    m_pageDictionary->generation())
        : nullptr;
    auto page = pageWithDocument(pageDocument(), m_pageNumber, dictionary);
    page->m_pageIndex = m_pageIndex;
    page->m_content->hasTransparencyGroup = m_content->hasTransparencyGroup;
    page->m_content->formGroupsRead = m_content->formGroupsRead;
    page->m_content->setGstate(m_content->gstate());
    page->m_content->setGstateStack({m_content->gstate()});
    if (qbpdf::PageSeldomState *seldom = m_seldom.ifMade()) {
        qbpdf::PageSeldomState &copied = *page->m_seldom;
        {
            // The copy takes over the annotations already read, as it takes over the flag.
            std::lock_guard guard(seldom->imprintsLock);
            copied.processedAnnotations = seldom->processedAnnotations;
            copied.annotations = qbpdf::copiedPageAnnotations(seldom->annotations);
        }
        for (const auto &imprint : std::as_const(seldom->imprints))
            copied.imprints.append(imprint->copy());
        copied.deletedTOCEntries = seldom->deletedTOCEntries;
        copied.savedPointingOutlines = seldom->savedPointingOutlines;
    }
    page->m_content->parsedFirstContentObject = m_content->parsedFirstContentObject;
    if (m_text->preparedForSearch()) {
        std::lock_guard guard(m_text->lock());
        page->m_text->setModel(m_text->blobs(), m_text->baselines(),
                               std::make_shared<qbpdf::AttributedString>(*m_text->pageText()));
        page->m_text->setPreparedForSearch(true);
        page->m_text->setPreparedForSelection(m_text->preparedForSelection());
    }
    return page;
}

QString QBPDFPage::description() const
{
    const QString dictionaryID = m_pageDictionary ? m_pageDictionary->objectID() : u"(null)"_s;
    return u"<QBPDFPage: 0x%1> { page #%2, %3 }"_s.arg(quintptr(this), 0, 16).arg(m_pageIndex).arg(dictionaryID);
}

bool QBPDFPage::isEqual(const QBPDFPage &other) const
{
    if (!m_pageDictionary || !other.m_pageDictionary)
        return m_pageDictionary == other.m_pageDictionary;
    return m_pageDictionary->isEqual(other.m_pageDictionary);
}

void QBPDFPage::setPageDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    m_document = document;
    updatePageNumbersAndIndexes(document);
    // Posted on the calling thread; the page holds no lock here.
    qbpdf::NotificationCenter::defaultCenter().post(u"document"_s, shared_from_this());
}

void QBPDFPage::updatePageNumbersAndIndexes(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document)
        return;
    if (const auto position = qbpdf::PageHost::installed().positionOfPage(*document, *this))
        m_pageNumber = m_pageIndex = *position;
}

namespace {
std::atomic<quint64> pageDictionaryChanges{0};
} // namespace

quint64 QBPDFPage::dictionaryChangeCount()
{
    return pageDictionaryChanges.load(std::memory_order_acquire);
}

QList<quint32> QBPDFPage::referenceObjectNumbers() const
{
    const qbpdf::PageSeldomState *seldom = m_seldom.ifMade();
    QList<quint32> numbers;
    numbers.reserve((seldom ? seldom->previousPageReferences.size() : 0) + 1);
    if (objectNumber() != 0)
        numbers.append(objectNumber());
    if (seldom) {
        for (const qbpdf::PageReference &reference : seldom->previousPageReferences)
            numbers.append(reference.objectNumber);
    }
    return numbers;
}

void QBPDFPage::setPageDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    pageDictionaryChanges.fetch_add(1, std::memory_order_acq_rel);
    if (m_pageDictionary && m_pageDictionary->document() && m_pageDictionary->objectNumber() != 0)
        m_seldom->previousPageReferences.append(
            {m_pageDictionary->document(), m_pageDictionary->objectNumber(), m_pageDictionary->generation()});
    m_pageDictionary = dictionary;
    if (qbpdf::PageGeometry *geometry = m_geometry.ifMade())
        geometry->forget();
    if (qbpdf::PageSeldomState *seldom = m_seldom.ifMade())
        seldom->measurements.reset();
}

quint32 QBPDFPage::objectNumber() const
{
    return m_pageDictionary ? m_pageDictionary->objectNumber() : 0;
}

bool QBPDFPage::matchesPageReference(const QBPDFObjectPtr &object) const
{
    if (!object || object->objectType() != QBPDFObjectTypeReference)
        return false;
    QBPDFObjectPtr target;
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
    const qbpdf::PageReference current{m_pageDictionary ? m_pageDictionary->document() : nullptr, objectNumber(),
                                       m_pageDictionary ? m_pageDictionary->generation() : 0};
    const auto matches = [&](const qbpdf::PageReference &reference) {
        return sameDocument(reference.document, document) && reference.objectNumber == number
            && reference.generation == generation;
    };
    if (m_pageDictionary && matches(current))
        return true;
    const qbpdf::PageSeldomState *seldom = m_seldom.ifMade();
    return seldom && std::any_of(seldom->previousPageReferences.cbegin(), seldom->previousPageReferences.cend(), matches);
}

bool QBPDFPage::needsSelectionPreparation() const
{
    return !(processedAnnotations() && m_text->preparedForSelection() && m_text->preparedForSearch());
}

bool QBPDFPage::parsedFirstContentObject() const
{
    return m_content->parsedFirstContentObject;
}

void QBPDFPage::setParsedFirstContentObject(bool done)
{
    m_content->parsedFirstContentObject = done;
}

bool QBPDFPage::usingNewContentStream() const
{
    return m_content->isUsingNewStream();
}

void QBPDFPage::setUsingNewContentStream(bool usingNew)
{
    m_content->setUsingNewStream(usingNew);
}

bool QBPDFPage::skipPageStructureUndo() const
{
    return m_content->skipPageStructureUndo;
}

void QBPDFPage::setSkipPageStructureUndo(bool skip)
{
    m_content->skipPageStructureUndo = skip;
}

bool QBPDFPage::hasTransparencyGroup() const
{
    // Reading every form of every page at open costs a large document most of its open time.
    if (!m_content->formGroupsRead) {
        m_content->formGroupsRead = true;
        if (declaresTransparencyGroup(m_pageDictionary) || qbpdf::StoredImprintReader(m_pageDictionary).hasTransparencyGroup())
            m_content->hasTransparencyGroup = true;
    }
    return m_content->hasTransparencyGroup;
}

void QBPDFPage::setHasTransparencyGroup(bool has)
{
    m_content->hasTransparencyGroup = has;
    m_content->formGroupsRead = true;
}

bool QBPDFPage::hasJBIG2Streams() const
{
    return m_content->hasJBIG2Streams;
}

void QBPDFPage::setHasJBIG2Streams(bool has)
{
    m_content->hasJBIG2Streams = has;
}

quint64 QBPDFPage::cacheCost() const
{
    return m_content->cacheCost;
}

void QBPDFPage::setCacheCost(quint64 cost)
{
    m_content->cacheCost = cost;
}

void QBPDFPage::setParseTreeBytes(quint64 bytes)
{
    m_content->parseTreeBytes = bytes;
}

bool QBPDFPage::preparedForSelection() const
{
    return m_text->preparedForSelection();
}

void QBPDFPage::setPreparedForSelection(bool done)
{
    m_text->setPreparedForSelection(done);
}

bool QBPDFPage::preparedForSearch() const
{
    return m_text->preparedForSearch();
}

void QBPDFPage::setPreparedForSearch(bool done)
{
    m_text->setPreparedForSearch(done);
}

const QList<qbpdf::DetectedLink> & QBPDFPage::clickableURLs() const
{
    return m_text->clickableURLs();
}

void QBPDFPage::setClickableURLs(const QList<qbpdf::DetectedLink> &links)
{
    m_text->setClickableURLs(links);
}

std::recursive_mutex & QBPDFPage::pageLock() const
{
    return m_text->lock();
}

std::mutex & QBPDFPage::prepareForSelectionLock() const
{
    return m_text->prepareForSelectionLock();
}

const std::shared_ptr<QBPDFGraphicsState> & QBPDFPage::gstate() const
{
    return m_content->gstate();
}

void QBPDFPage::setGstate(const std::shared_ptr<QBPDFGraphicsState> &state)
{
    m_content->setGstate(state);
}

QList<std::shared_ptr<QBPDFGraphicsState>> QBPDFPage::gstateStack() const
{
    return m_content->gstateStack();
}

void QBPDFPage::setGstateStack(const QList<std::shared_ptr<QBPDFGraphicsState>> &stack)
{
    m_content->setGstateStack(stack);
}
