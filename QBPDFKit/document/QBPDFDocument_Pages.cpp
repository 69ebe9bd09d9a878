#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include <QScopeGuard>

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"
#include "support/NestingGuard.h"
#include "page/QBPDFPagePrivate.h"

namespace {
// FolvexFlags bit of the form-submit instruction page that the writer inserts first.
constexpr qint64 kFormSubmitInstructionPageFlag = 1;

// A page dictionary not parsed yet shows a plain Type in its text: the walk leaves it unparsed
// until the page is used.
QString typeNameOf(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    if (!dictionary)
        return {};
    const QString key = QStringLiteral("Type");
    if (const std::optional<QString> type = QBPDFObjectDictionary::EntryGlance::resolvedName(dictionary->glanceAtEntry(key)))
        return *type;
    return QBPDFStringValueOf(dictionary->object(key));
}

// Whether a page tree node (or a reference to one) holds an entry its pages inherit that turns
// or crops them; its own entries are not resolved.
bool holdsRotateOrCropBox(const QBPDFObjectPtr &node)
{
    const QBPDFObjectPtr target = node && node->objectType() == QBPDFObjectTypeReference ? node->resolvedObject() : node;
    const auto dictionary = std::dynamic_pointer_cast<QBPDFObjectDictionary>(target);
    return dictionary && (dictionary->containsKey(QStringLiteral("Rotate")) || dictionary->containsKey(QStringLiteral("CropBox")));
}

// The kids of a page tree node; none when it has no Kids array. A Kids given as one page
// object instead of an array, as some writers make it, becomes the array of that one kid.
std::optional<QBPDFArrayList> kidsOfNode(const std::shared_ptr<QBPDFObjectDictionary> &node)
{
    const QBPDFObjectPtr kids = qbpdf::QBPDFDocumentPrivate::storedKids(node);
    if (kids && kids->objectType() == QBPDFObjectTypeArray)
        return kids->arrayValue();
    const auto single = kids ? kids->asDictionary() : nullptr;
    const QString type = typeNameOf(single);
    if (!single || single->objectNumber() == 0 || (type != u"Page" && type != u"Pages"))
        return std::nullopt;
    qbpdf::logLine(QStringLiteral("Kids of the page tree node %1 is one page object instead of an array").arg(node->objectNumber()));
    const QBPDFArrayList list{QBPDFMakeReference(single)};
    node->setObject(QStringLiteral("Kids"), QBPDFMakeArray(list));
    return list;
}

// Whether each kid names the page at its position, by object numbers that rise from kid to kid:
// each page is then the only one of its number and its index is its position, as a look-up
// of the pages by number would find.
bool kidsNamePagesInOrder(const QBPDFArrayList &kids, const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    quint32 previous = 0;
    for (qsizetype k = 0; k < kids.size(); ++k) {
        const quint32 number = kids.at(k) ? kids.at(k)->objectNumber() : 0;
        if (number <= previous || pages.at(k)->objectNumber() != number)
            return false;
        previous = number;
    }
    return true;
}

// The dictionary of a page the walk found, read now when the walk did not read it.
std::shared_ptr<QBPDFObjectDictionary> dictionaryOf(const qbpdf::QBPDFDocumentPrivate::FoundPage &page)
{
    return page.dictionary ? page.dictionary : page.reference->resolvedDictionary();
}

// A page of the last page's size standing in for a leaf that is not a page.
std::shared_ptr<QBPDFObjectDictionary> replacementPage(const std::vector<qbpdf::QBPDFDocumentPrivate::FoundPage> &pages,
                                                       const std::shared_ptr<QBPDFDocument> &document)
{
    QBPDFDictionaryMap entries{{QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Page"))}};
    const auto last = pages.empty() ? nullptr : dictionaryOf(pages.back());
    if (last) {
        const QBPDFDictionaryMap previous = last->dictionaryValue();
        for (const QString &key : {u"MediaBox"_qs, u"CropBox"_qs, u"Rotate"_qs, u"Parent"_qs}) {
            if (const auto value = previous.value(key))
                entries.insert(key, value);
        }
    }
    return QBPDFMakeDictionaryWithID(entries, qbpdf::objectHolder(document), 0, 0);
}
}

void QBPDFDocument::setPagesObject(const std::shared_ptr<QBPDFObjectDictionary> &pagesObject)
{
    if (pagesObject) {
        const auto kids = qbpdf::QBPDFDocumentPrivate::storedKids(pagesObject);
        const auto kidList = kids && kids->objectType() == QBPDFObjectTypeArray ? kids->arrayValue() : QBPDFArrayList();
        const auto first = kidList.isEmpty() ? nullptr : kidList.first()->resolvedDictionary();
        const auto flags = first ? first->object(QStringLiteral("FolvexFlags")) : nullptr;
        if (flags && flags->objectType() == QBPDFObjectTypeInteger && (flags->longLongValue() & kFormSubmitInstructionPageFlag))
            d->m_hadFormSubmitInstructionsOnOpen = true;
    }
    d->m_pagesObject = pagesObject;
}

void QBPDFDocument::processKids(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects,
                                QList<std::shared_ptr<QBPDFObjectDictionary>> &pageObjects)
{
    for (const qbpdf::QBPDFDocumentPrivate::FoundPage &page : d->findPages(kids, pagesObjects))
        pageObjects.append(dictionaryOf(page));
}

std::vector<qbpdf::QBPDFDocumentPrivate::FoundPage> qbpdf::QBPDFDocumentPrivate::findPages(const QBPDFArrayList &kids,
                                                                                          QBPDFArrayList &pagesObjects)
{
    std::set<const void *> visited;
    if (m_pagesObject)
        visited.insert(m_pagesObject.get());
    std::vector<FoundPage> pages;
    walkKids(kids, pagesObjects, pages, visited, 0);
    return pages;
}

QBPDFObjectPtr qbpdf::QBPDFDocumentPrivate::storedKids(const std::shared_ptr<QBPDFObjectDictionary> &node)
{
    const QBPDFObjectPtr kids = node ? node->storedObject(QStringLiteral("Kids")) : nullptr;
    return kids && kids->objectType() == QBPDFObjectTypeReference ? kids->resolvedObject() : kids;
}

void qbpdf::QBPDFDocumentPrivate::walkKids(const QBPDFArrayList &kids, QBPDFArrayList &pagesObjects, std::vector<FoundPage> &pages,
                                           std::set<const void *> &visited, int depth)
{
    // What the read-ahead found for this array; it is forgotten when the walk ends.
    const auto prefetched = m_prefetchedPages.find(kids.constData());
    const auto *pagesAhead = prefetched != m_prefetchedPages.end() && prefetched->kids.size() == kids.size() ? &prefetched->pages : nullptr;
    for (qsizetype k = 0; k < kids.size(); ++k) {
        const QBPDFObjectPtr &kid = kids.at(k);
        // A page is found by its reference, its dictionary left unread until the page is used.
        if (const PrefetchedPage *ahead = pagesAhead ? &(*pagesAhead)[size_t(k)] : nullptr; ahead && ahead->isPage) {
            pages.push_back({nullptr, kid, ahead->storesNoImprints, ahead->showsNoRotateOrCropBox});
            continue;
        }
        if (std::optional<FoundPage> glanced = glanceAtUnreadPage(kid)) {
            pages.push_back(std::move(*glanced));
            continue;
        }
        const auto dictionary = kid ? kid->resolvedDictionary() : nullptr;
        const QString type = typeNameOf(dictionary);
        if (type == u"Pages") {
            // A node met before closes a cycle; a tree this deep is damage too.
            if (!visited.insert(dictionary.get()).second || depth >= qbpdf::detail::kMaxNestingDepth) {
                qbpdf::logLine(QStringLiteral("Skipping Pages object %1 met again or nested too deep").arg(dictionary->objectID()));
                continue;
            }
            pagesObjects.append(kid);
            if (const std::optional<QBPDFArrayList> subKids = kidsOfNode(dictionary))
                walkKids(*subKids, pagesObjects, pages, visited, depth + 1);
        } else if (type == u"Page") {
            pages.push_back({dictionary, nullptr});
        } else {
            qbpdf::logLine(QStringLiteral("Expected Page or Pages object, found: %1").arg(type.isNull() ? u"(null)"_qs : type));
            pages.push_back({replacementPage(pages, q.shared_from_this()), nullptr});
        }
    }
}

void QBPDFDocument::prepPages()
{
    const auto count = d->m_pagesObject ? d->m_pagesObject->object(QStringLiteral("Count")) : nullptr;
    const quint32 pageCount = count ? quint32(count->longLongValue()) : 0;
    std::optional<QBPDFArrayList> kids = kidsOfNode(d->m_pagesObject);
    if (pageCount != 0 && !kids)
        kids = tryRepairingPages();

    QBPDFArrayList pagesObjects;
    std::vector<qbpdf::QBPDFDocumentPrivate::FoundPage> found;
    {
        // A walk that fails leaves no read-ahead behind for a later one.
        const auto forget = qScopeGuard([this] { d->m_prefetchedPages = {}; });
        found = d->findPages(kids.value_or(QBPDFArrayList()), pagesObjects);
    }

    // Each page is made knowing its position and takes its dictionary over, or the reference
    // that finds it: the list of pages is kept as it is made, nothing is copied or numbered again.
    QList<std::shared_ptr<QBPDFPage>> pages;
    pages.reserve(qsizetype(found.size()));
    d->m_pagesStoringNoImprints.assign(found.size(), false);
    const auto self = shared_from_this();
    for (qbpdf::QBPDFDocumentPrivate::FoundPage &page : found) {
        d->m_pagesStoringNoImprints[size_t(pages.size())] = page.storesNoImprints;
        const auto number = quint32(pages.size());
        pages.append(page.dictionary ? QBPDFPage::pageWithDocument(self, number, std::move(page.dictionary))
                                     : qbpdf::QBPDFPagePrivate::pageFoundBy(self, number, std::move(page.reference)));
    }
    d->m_pages = std::move(pages);
    d->m_pagesKnownUpright.clear();
    if (!holdsRotateOrCropBox(d->m_pagesObject) && std::none_of(pagesObjects.cbegin(), pagesObjects.cend(), holdsRotateOrCropBox))
        std::transform(found.cbegin(), found.cend(), std::back_inserter(d->m_pagesKnownUpright),
                       [](const qbpdf::QBPDFDocumentPrivate::FoundPage &page) { return page.showsNoRotateOrCropBox; });

    if (quint64(d->m_pages.size()) != pageCount && d->m_pagesObject) {
        qbpdf::logLine(QStringLiteral("warning: pageObjects count (%1) does not match pageCount (%2)").arg(d->m_pages.size()).arg(pageCount));
        // The pages exist before the tree is rebuilt from them, so that the rebuild writes
        // them all and rebinds each to its re-read dictionary.
        if (!d->m_pages.isEmpty())
            d->flattenPageTree();
    }
}

void qbpdf::QBPDFDocumentPrivate::flattenPageTree()
{
    QBPDFArrayList kids;
    kids.reserve(m_pages.size());
    for (const auto &page : std::as_const(m_pages))
        kids.append(QBPDFMakeReference(page->pageDictionary()));
    QBPDFDictionaryMap entries = m_pagesObject->dictionaryValue();
    entries.insert(QStringLiteral("Count"), QBPDFMakeDirectInteger(m_pages.size()));
    entries.insert(QStringLiteral("Kids"), QBPDFMakeArray(kids));
    m_pagesObject->setDictionaryValue(entries);
    q.setPagesObject(m_pagesObject);
    setObject(m_pagesObject, m_pagesObject->objectNumber(), m_pagesObject->generation());
    q.updateDocData();
}

void QBPDFDocument::setPages(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    d->m_pages = pages;
    for (qsizetype i = 0; i < d->m_pages.size(); ++i)
        d->m_pages.at(i)->setPageNumber(quint32(i));
}

void QBPDFDocument::updatePageIndexes()
{
    const auto kidsObject = qbpdf::QBPDFDocumentPrivate::storedKids(d->m_pagesObject);
    const QBPDFArrayList kids = kidsObject ? kidsObject->arrayValue() : QBPDFArrayList();
    if (kids.size() != d->m_pages.size()) {
        qbpdf::logLine(QStringLiteral("Number of pages in Pages dictionary (%1) is not equal to number of pages in document object (%2)")
                     .arg(kids.size())
                     .arg(d->m_pages.size()));
        return;
    }
    if (kidsNamePagesInOrder(kids, d->m_pages)) {
        for (qsizetype k = 0; k < d->m_pages.size(); ++k)
            d->m_pages.at(k)->setPageIndex(quint32(k));
        return;
    }
    QHash<quint32, std::shared_ptr<QBPDFPage>> pagesByNumber;
    for (const auto &page : d->m_pages)
        pagesByNumber.insert(page->objectNumber(), page);
    for (qsizetype k = 0; k < kids.size(); ++k) {
        const quint32 number = kids.at(k) ? kids.at(k)->objectNumber() : 0;
        if (const auto page = number ? pagesByNumber.value(number) : nullptr)
            page->setPageIndex(quint32(k));
    }
}
