#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "text/QBPDFAttributedString.h"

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
                                                       const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    return std::make_shared<QBPDFPage>(document, number, dictionary);
}

QBPDFPage::QBPDFPage(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                     const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
    : m_document(document)
    , m_pageDictionary(dictionary)
    , m_pageNumber(number)
    , m_pageIndex(number)
    , m_uuid(QBPDFUUIDString())
    , m_gstate(std::make_shared<QBPDFGraphicsState>())
    , m_gstateStack{m_gstate}
    , m_pageAttributedString(std::make_shared<QBPDFAttributedString>())
    , m_hasTransparencyGroup(declaresTransparencyGroup(dictionary))
{
}

QBPDFPage::~QBPDFPage() = default;

std::shared_ptr<QBPDFPage> QBPDFPage::copy() const
{
    auto entries = m_pageDictionary ? m_pageDictionary->dictionaryValue() : QBPDFDictionaryMap();
    for (auto &value : entries)
        value = value->copy();
    const auto dictionary = m_pageDictionary
        ? QBPDFMakeDictionaryWithID(entries, m_pageDictionary->document(), m_pageDictionary->objectNumber(),
                                    m_pageDictionary->generation())
        : nullptr;
    auto page = pageWithDocument(pageDocument(), m_pageNumber, dictionary);
    page->m_pageIndex = m_pageIndex;
    page->m_hasTransparencyGroup = m_hasTransparencyGroup;
    page->m_gstate = m_gstate;
    page->m_gstateStack = {m_gstate};
    page->m_processedAnnotations = m_processedAnnotations;
    page->m_parsedFirstContentObject = m_parsedFirstContentObject;
    if (m_preparedForSearch) {
        std::lock_guard guard(m_pageLock);
        page->m_pageTextBlobs = m_pageTextBlobs;
        page->m_pageBaselines = m_pageBaselines;
        page->m_pageAttributedString = std::make_shared<QBPDFAttributedString>(*m_pageAttributedString);
        page->m_preparedForSearch = true;
        page->m_preparedForSelection = m_preparedForSelection.load();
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
    qbpdf::NotificationCenter::defaultCenter().post(u"document"_s, shared_from_this());
}

void QBPDFPage::updatePageNumbersAndIndexes(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document)
        return;
    const auto &pages = document->pages();
    const auto found = std::find_if(pages.cbegin(), pages.cend(), [this](const auto &page) { return page.get() == this; });
    if (found == pages.cend())
        return;
    m_pageNumber = m_pageIndex = quint32(found - pages.cbegin());
}

void QBPDFPage::setPageDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    if (m_pageDictionary && m_pageDictionary->document() && m_pageDictionary->objectNumber() != 0)
        m_previousPageReferences.append(
            {m_pageDictionary->document(), m_pageDictionary->objectNumber(), m_pageDictionary->generation()});
    m_pageDictionary = dictionary;
    setCachedMediaBox(QRectF());
    setCachedCropBox(QRectF());
    m_cachedHasRotationAngle = false;
    m_cachedRotationAngle = 0;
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
    const PageReference current{m_pageDictionary ? m_pageDictionary->document() : nullptr, objectNumber(),
                                m_pageDictionary ? m_pageDictionary->generation() : 0};
    const auto matches = [&](const PageReference &reference) {
        return sameDocument(reference.document, document) && reference.objectNumber == number
            && reference.generation == generation;
    };
    return (m_pageDictionary && matches(current)) || std::any_of(m_previousPageReferences.cbegin(),
                                                                  m_previousPageReferences.cend(), matches);
}

bool QBPDFPage::needsSelectionPreparation() const
{
    return !(m_processedAnnotations && m_preparedForSelection && m_preparedForSearch);
}
