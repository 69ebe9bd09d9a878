#include "services/find/RZSearchController.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QPointer>
#include <QThreadPool>

namespace {

struct PageToSearch
{
    qint64 index;
    std::shared_ptr<RZPDFPage> page;
    std::shared_ptr<QBPDFPage> pdfPage;
};

// The text of the context on one line, so that a match spanning lines reads in one row.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

} // namespace

RZSearchController::RZSearchController(QObject *parent) : QObject(parent)
{
    m_delivery.setSingleShot(true);
    m_delivery.setInterval(kDeliveryIntervalMs);
    connect(&m_delivery, &QTimer::timeout, this, &RZSearchController::deliver);
}

RZSearchController::~RZSearchController()
{
    cancel();
}

void RZSearchController::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    cancel();
    m_document = document;
    m_results.clear();
    if (document) {
        connect(document.get(), &RZPDFDocument::pagesChanged, this, [this] {
            if (const auto current = m_document.lock())
                m_results.removeResultsOfMissingPages(*current);
        });
    }
}

void RZSearchController::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    ++m_generation;
    m_pending.clear();
    m_delivery.stop();
    m_searching = false;
    m_finishPending = false;
}

void RZSearchController::search(const QString &string)
{
    cancel();
    m_searchString = string;
    m_results.clear();
    m_results.setHasSearchString(hasSearchString());
    const auto document = m_document.lock();
    if (!document || string.isEmpty())
        return;
    // The page objects are the main thread's; the worker reads only the engine pages' text.
    std::vector<PageToSearch> pages;
    for (qint64 index = 0; index < document->pageCount(); ++index) {
        const auto page = document->pageAtIndex(index);
        pages.push_back({index, page, page ? page->pdfPage() : nullptr});
    }
    if (pages.empty())
        return;
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    m_searching = true;
    QThreadPool::globalInstance()->start([self = QPointer(this), cancelled = m_cancelled, generation = m_generation,
                                          pages = std::move(pages), string] {
        for (size_t i = 0; i < pages.size() && !cancelled->load(); ++i) {
            const PageToSearch &page = pages[i];
            std::vector<FindResult> batch;
            if (page.pdfPage) {
                batch = matchesInText(page.pdfPage->pageString(), string);
                page.pdfPage->releaseContentModel();
            }
            for (FindResult &result : batch) {
                result.pageIndex = page.index;
                result.page = page.page;
            }
            const bool last = i + 1 == pages.size();
            if (batch.empty() && !last)
                continue;
            QMetaObject::invokeMethod(
                self, [self, generation, batch = std::move(batch), last]() mutable {
                    if (self)
                        self->receive(generation, std::move(batch), last);
                },
                Qt::QueuedConnection);
        }
    });
}

void RZSearchController::receive(quint64 generation, std::vector<FindResult> batch, bool last)
{
    if (generation != m_generation)
        return;
    m_pending.insert(m_pending.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    m_finishPending = m_finishPending || last;
    if (!m_delivery.isActive())
        m_delivery.start();
}

void RZSearchController::deliver()
{
    const auto document = m_document.lock();
    if (document)
        m_results.append(std::exchange(m_pending, {}), *document);
    if (!m_finishPending)
        return;
    m_searching = false;
    m_finishPending = false;
    Q_EMIT searchFinished();
}

std::vector<FindResult> RZSearchController::matchesInText(const QString &text, const QString &string)
{
    std::vector<FindResult> matches;
    if (string.isEmpty())
        return matches;
    for (qsizetype at = text.indexOf(string, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(string, at + string.size(), Qt::CaseInsensitive)) {
        const qsizetype from = std::max<qsizetype>(0, at - kContextLength);
        const qsizetype to = std::min(text.size(), at + string.size() + kContextLength);
        matches.push_back({0, {}, {at, string.size()}, oneLine(text.mid(from, to - from)).simplified()});
    }
    return matches;
}

#include "moc_RZSearchController.cpp"
