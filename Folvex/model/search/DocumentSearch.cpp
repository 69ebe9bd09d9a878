#include "model/search/DocumentSearch.h"

#include "model/document/PageChange.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImprintSnapshot.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <mutex>

// What the workers and the main thread share: the generation of the current search, and the
// pages it completed that the main thread has not taken yet.
struct DocumentSearch::Shared
{
    std::atomic<quint64> generation{0};
    std::mutex mutex;
    std::vector<std::pair<qint64, std::vector<SearchRecord>>> completed;
    qint64 remaining = 0;
};

// One page to search: the engine page and copies of its objects' texts.
struct DocumentSearch::WorkItem
{
    qint64 page = 0;
    std::shared_ptr<QBPDFPage> pdfPage;
    struct ObjectText
    {
        int index;
        std::shared_ptr<const QString> text;
        std::weak_ptr<RZPDFImprint> object;
    };
    std::vector<ObjectText> objects;
};

namespace {

void addMatches(std::vector<SearchRecord> &records, const SearchRecord &prototype, const QString &needle,
                Qt::CaseSensitivity cs)
{
    const QString &text = *prototype.text;
    for (qsizetype at = text.indexOf(needle, 0, cs); at >= 0; at = text.indexOf(needle, at + needle.size(), cs)) {
        records.push_back(prototype);
        records.back().location = at;
    }
}

} // namespace

DocumentSearch::DocumentSearch(std::weak_ptr<RZPDFDocument> document, QObject *parent)
    : QObject(parent), m_document(std::move(document)), m_shared(std::make_shared<Shared>())
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_reportTimer.setInterval(kReportIntervalMs);
    connect(&m_reportTimer, &QTimer::timeout, this, [this] { report(false); });
    m_againTimer.setSingleShot(true);
    m_againTimer.setInterval(kReportIntervalMs);
    connect(&m_againTimer, &QTimer::timeout, this, &DocumentSearch::searchChangedPages);
    if (const auto owner = m_document.lock()) {
        // The list follows edits, undo and moved pages.
        const auto searchSoon = [this] {
            if (!m_text.isEmpty())
                m_againTimer.start();
        };
        const auto again = [this, searchSoon] {
            m_wholeSearchWanted = true;
            searchSoon();
        };
        connect(owner.get(), &RZPDFDocument::pagesChanged, this, [this, again, searchSoon](const PageChange &change) {
            // A worker may have read the page while its content was replaced: what it built
            // goes, and the page is read again.
            const auto pdfPage = change.page && m_searching ? change.page->pdfPage() : nullptr;
            if (pdfPage) {
                stopWork();
                pdfPage->releaseContentModel();
            }
            // An edit of one page searches that page again; undo and redo may have touched any.
            const auto document = m_document.lock();
            const bool undoing = document && (document->undoManager().isUndoing() || document->undoManager().isRedoing());
            if (!change.page || undoing)
                return again();
            // A run of edits to one page asks for it once.
            if (m_changedPages.empty() || m_changedPages.back().lock() != change.page)
                m_changedPages.push_back(change.page);
            searchSoon();
        });
        connect(owner.get(), &RZPDFDocument::pagesWereReordered, this, again);
        connect(owner.get(), &RZPDFDocument::pagesWereSavedOrReverted, this, again);
    }
}

DocumentSearch::~DocumentSearch()
{
    // Pages being searched finish before the engine pages they read may go.
    stopWork();
}

void DocumentSearch::stopWork()
{
    ++m_shared->generation;
    m_pool.clear();
    // The pages being read finish (one each at most): never two workers on one page, and never
    // more workers than the pool's threads however fast searches follow each other.
    m_pool.waitForDone();
    std::lock_guard lock(m_shared->mutex);
    m_shared->completed.clear();
    m_shared->remaining = 0;
}

void DocumentSearch::start(const QString &text, bool ignoreCase)
{
    stopWork();
    const bool wasSearching = std::exchange(m_searching, false);
    m_reportTimer.stop();
    m_text = text;
    m_ignoreCase = ignoreCase;
    m_searchWanted = false;
    m_wholeSearchWanted = false;
    m_changedPages.clear();
    m_againTimer.stop();
    m_pageRecords.clear();
    m_rowStart.clear();
    const auto document = m_document.lock();
    if (!document || text.isEmpty() || document->pageCount() == 0) {
        Q_EMIT resultsChanged();
        if (wasSearching)
            Q_EMIT actionEnded();
        Q_EMIT searchFinished(0);
        return;
    }
    const qint64 pageCount = document->pageCount();
    m_pageRecords.resize(size_t(pageCount));
    m_rowStart.assign(size_t(pageCount) + 1, 0);
    const quint64 generation = m_shared->generation;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->remaining = pageCount;
    }
    m_searching = true;
    if (!wasSearching)
        Q_EMIT actionStarted();
    Q_EMIT resultsChanged();
    m_sinceReport.start();
    m_reportTimer.start();
    for (qint64 index = 0; index < pageCount; ++index)
        queuePage(workItem(*document, index), generation);
}

DocumentSearch::WorkItem DocumentSearch::workItem(const RZPDFDocument &document, qint64 index)
{
    const auto page = document.pageAtIndex(index);
    WorkItem item{index, page ? page->pdfPage() : nullptr, {}};
    // The objects are the main thread's: their texts are copied here for the workers.
    if (page && page->hasImprints()) {
        const auto imprints = page->imprints();
        for (qsizetype i = 0; imprints && i < imprints->size(); ++i) {
            const auto snapshot = imprints->at(i)->snapshot();
            if (snapshot && !snapshot->searchText.isEmpty())
                item.objects.push_back({int(i), std::make_shared<const QString>(snapshot->searchText), imprints->at(i)});
        }
    }
    return item;
}

void DocumentSearch::searchChangedPages()
{
    const auto changed = std::exchange(m_changedPages, {});
    const auto document = m_document.lock();
    if (m_acting || std::exchange(m_wholeSearchWanted, false) || m_searching || !document
        || size_t(document->pageCount()) != m_pageRecords.size())
        return searchAgain();
    std::vector<qint64> pages;
    for (const auto &weakPage : changed) {
        const qint64 index = document->indexOfPage(weakPage.lock());
        if (index < 0)
            return searchAgain();
        if (std::find(pages.begin(), pages.end(), index) == pages.end())
            pages.push_back(index);
    }
    if (pages.empty() || m_text.isEmpty())
        return;
    // The other pages' rows stay; each changed page's are replaced once it has been read again.
    const quint64 generation = m_shared->generation;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->remaining = qint64(pages.size());
    }
    m_searching = true;
    Q_EMIT actionStarted();
    m_sinceReport.start();
    m_reportTimer.start();
    for (const qint64 index : pages)
        queuePage(workItem(*document, index), generation);
}

void DocumentSearch::queuePage(WorkItem item, quint64 generation)
{
    m_pool.start([this, shared = m_shared, item = std::move(item), generation, text = m_text,
                  cs = m_ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive] {
        if (shared->generation != generation)
            return;
        auto records = searchPage(item, text, cs);
        std::lock_guard lock(shared->mutex);
        if (shared->generation != generation)
            return;
        shared->completed.emplace_back(item.page, std::move(records));
        if (--shared->remaining == 0)
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    // Not for a search stopped meanwhile.
                    if (m_shared->generation == generation)
                        report(true);
                },
                Qt::QueuedConnection);
    });
}

std::vector<SearchRecord> DocumentSearch::searchPage(const WorkItem &item, const QString &text, Qt::CaseSensitivity cs)
{
    std::vector<SearchRecord> records;
    if (item.pdfPage) {
        auto pageText = std::make_shared<const QString>(item.pdfPage->pageString());
        // One page's parse held at a time; and a text model built while an edit replaced the
        // content is not kept for the selection to find.
        item.pdfPage->releaseContentModel();
        addMatches(records, {item.page, 0, pageText, -1, {}}, text, cs);
    } else {
        QBLogging::write(QStringLiteral("DocumentSearch: page %1 has no text to search").arg(item.page + 1));
    }
    // Page objects match whatever the case.
    for (const auto &object : item.objects)
        addMatches(records, {item.page, 0, object.text, object.index, object.object}, text, Qt::CaseInsensitive);
    return records;
}

void DocumentSearch::report(bool final)
{
    if (!m_searching)
        return;
    std::vector<std::pair<qint64, std::vector<SearchRecord>>> completed;
    bool done = false;
    {
        std::lock_guard lock(m_shared->mutex);
        completed.swap(m_shared->completed);
        done = m_shared->remaining == 0;
    }
    if (!completed.empty()) {
        for (auto &[page, records] : completed) {
            if (size_t(page) < m_pageRecords.size())
                m_pageRecords[size_t(page)] = std::move(records);
        }
        for (size_t page = 0; page < m_pageRecords.size(); ++page)
            m_rowStart[page + 1] = m_rowStart[page] + qsizetype(m_pageRecords[page].size());
        m_sinceReport.restart();
        Q_EMIT resultsChanged();
    }
    if (!done || !final)
        return;
    m_reportTimer.stop();
    m_searching = false;
    Q_EMIT actionEnded();
    Q_EMIT searchFinished(count());
}

void DocumentSearch::searchAgain()
{
    if (m_acting) {
        m_searchWanted = true;
        return;
    }
    if (!m_text.isEmpty())
        start(m_text, m_ignoreCase);
}

const SearchRecord *DocumentSearch::record(qsizetype row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    const auto after = std::upper_bound(m_rowStart.begin(), m_rowStart.end(), row);
    const size_t page = size_t(after - m_rowStart.begin()) - 1;
    return &m_pageRecords[page][size_t(row - m_rowStart[page])];
}

std::vector<SearchRecord> DocumentSearch::records() const
{
    std::vector<SearchRecord> all;
    all.reserve(size_t(count()));
    for (const auto &page : m_pageRecords)
        all.insert(all.end(), page.begin(), page.end());
    return all;
}

qsizetype DocumentSearch::pagesWithResults() const
{
    return std::count_if(m_pageRecords.begin(), m_pageRecords.end(), [](const auto &page) { return !page.empty(); });
}

void DocumentSearch::beginAction()
{
    m_acting = true;
    Q_EMIT actionStarted();
}

void DocumentSearch::endAction(bool textChanged)
{
    m_acting = false;
    Q_EMIT actionEnded();
    if (std::exchange(m_searchWanted, false) || textChanged)
        searchAgain();
}

void DocumentSearch::waitForFinished()
{
    if (!m_searching)
        return;
    QEventLoop loop;
    connect(this, &DocumentSearch::searchFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

#include "moc_DocumentSearch.cpp"
