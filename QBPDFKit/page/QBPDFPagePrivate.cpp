#include "page/QBPDFPagePrivate.h"

#include "text/AttributedString.h"

#include <atomic>

namespace qbpdf {

namespace {
std::atomic<quint64> pageDictionaryChanges{0};
} // namespace

QBPDFPagePrivate::QBPDFPagePrivate(QBPDFPage &page)
    : m_page(page)
{
}

QBPDFPagePrivate::~QBPDFPagePrivate() = default;

std::shared_ptr<QBPDFPage> QBPDFPagePrivate::pageFoundBy(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                         QBPDFObjectPtr reference)
{
    auto page = QBPDFPage::pageWithDocument(document, number, nullptr);
    // The page was made with a null dictionary; this reference and the cleared flag below are what
    // the later lookup starts from.
    page->m_dictionaryReference = std::move(reference);
    // Published to other threads with the page itself.
    page->m_dictionaryFound.store(false, std::memory_order_relaxed);
    return page;
}

PageGeometry &QBPDFPagePrivate::geometry()
{
    return m_geometry.part([this] {
        return std::make_unique<PageGeometry>([this] { return m_page.pageDictionary(); },
                                              [this] { return installDefaultMediaBox(); });
    });
}

const PageGeometry &QBPDFPagePrivate::cachingGeometry() const
{
    // One instance serves every page whose geometry is not made. Its callbacks are empty, so it is
    // fit for reading caches and not for computing boxes.
    static const PageGeometry notMade({}, {});
    const PageGeometry *made = m_geometry.ifMade();
    return made ? *made : notMade;
}

quint64 QBPDFPagePrivate::dictionaryChangeCount()
{
    // Acquire pairs with the release in countDictionaryChange: a thread that sees the new count
    // also sees what the counting thread wrote before it.
    return pageDictionaryChanges.load(std::memory_order_acquire);
}

void QBPDFPagePrivate::countDictionaryChange()
{
    pageDictionaryChanges.fetch_add(1, std::memory_order_acq_rel);
}

QList<quint32> QBPDFPagePrivate::referenceObjectNumbers() const
{
    const PageSeldomState *seldom = m_seldom.ifMade();
    QList<quint32> numbers;
    numbers.reserve((seldom ? seldom->previousPageReferences.size() : 0) + 1);
    // Object number 0 stands for a dictionary that is not an indirect object, so there is nothing
    // to match. With own number 12 and earlier ones 7 and 9 the result is 12, 7, 9.
    if (m_page.objectNumber() != 0)
        numbers.append(m_page.objectNumber());
    if (seldom) {
        for (const PageReference &reference : seldom->previousPageReferences)
            numbers.append(reference.objectNumber);
    }
    return numbers;
}

void QBPDFPagePrivate::appendAnnotation(const std::shared_ptr<QBPDFImprint> &annotation)
{
    // Runs before the guard because it takes imprintsLock itself. Without it the processed flag
    // could still be unset, and a later first read would append the file's annotations behind this
    // one.
    m_page.processAnnotations();
    std::lock_guard guard(m_seldom->imprintsLock);
    m_seldom->imprints.append(annotation);
}

const QStringList &QBPDFPagePrivate::imprintFormNames() const
{
    static const QStringList none;
    const PageSeldomState *seldom = m_seldom.ifMade();
    return seldom ? seldom->imprintFormNames : none;
}

void QBPDFPagePrivate::setImprintFormNames(const QStringList &names)
{
    m_seldom->imprintFormNames = names;
}

std::unique_lock<std::recursive_mutex> QBPDFPagePrivate::ensurePreparedForSearch() const
{
    // One caller prepares while the others wait here; prepareForSearch, under the same
    // (recursive) lock, does nothing for a prepared page.
    std::unique_lock parsing(m_content->parseLock());
    m_page.prepareForSearch();
    return parsing;
}

std::shared_ptr<AttributedString> QBPDFPagePrivate::richPageString() const
{
    // The lock needs a name: it then lives until the returned pointer has been copied, whereas an
    // unnamed result would be released at the end of this statement.
    const auto prepared = ensurePreparedForSearch();
    return m_text->pageText();
}

} // namespace qbpdf
