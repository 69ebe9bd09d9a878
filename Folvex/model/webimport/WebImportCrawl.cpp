/*
 * Works through a queue of web addresses that grows while it is being loaded. start() empties the
 * state and lists the first address, and startLoads() fills the free load slots from the list.
 * Each result comes back to received(), which may list the page's links and then calls
 * startLoads() again. The crawl is over when the count of done entries reaches the length of the
 * list.
 */
#include "model/webimport/WebImportCrawl.h"

#include "model/webimport/WebPageLoading.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QPointer>

using namespace Qt::StringLiterals;

WebImportCrawl::WebImportCrawl(WebPageLoading &loader, WebImportOptions options, QObject *parent)
    : QObject(parent), m_loader(loader), m_options(std::move(options))
{
}

void WebImportCrawl::start(const QUrl &first)
{
    m_entries.clear();
    m_listed.clear();
    append(WebImportLinks::withoutFragment(first), m_options.levels);
    m_nextLoad = 0;
    m_running = 0;
    m_done = 0;
    m_totalPages = 0;
    m_pagesExceeded = false;
    m_cancelled = false;
    m_reportedAll = false;
    startLoads();
}

void WebImportCrawl::cancel()
{
    // Raised before stopAll(), so that received() drops a result told while the loads are being
    // stopped.
    if (std::exchange(m_cancelled, true))
        return;
    m_loader.stopAll();
}

QString WebImportCrawl::progressText(const QUrl &url)
{
    QString address = url.toString(QUrl::FullyEncoded);
    // The query is cut first because it may hold slashes: docs/page.html?back=/a gives page.html.
    const qsizetype query = address.lastIndexOf(u'?');
    if (query >= 0)
        address.truncate(query);
    return address.mid(address.lastIndexOf(u'/') + 1);
}

void WebImportCrawl::startLoads()
{
    while (!m_cancelled && m_running < kMaximumLoads && m_nextLoad < m_entries.size()) {
        const qsizetype index = m_nextLoad++;
        // Once the limit is passed nothing more is kept: later pages are not loaded at all.
        if (m_pagesExceeded) {
            m_entries[index].done = true;
            ++m_done;
            continue;
        }
        ++m_running;
        const QUrl url = m_entries.at(index).url;
        Q_EMIT progress(index + 1, m_entries.size(), progressText(url));
        QPointer<WebImportCrawl> self(this);
        m_loader.load(url, [self, index](const std::shared_ptr<QBPDFDocument> &pdf) {
            if (self)
                self->received(index, pdf);
        });
    }
    if (!m_cancelled && m_done == m_entries.size() && !std::exchange(m_reportedAll, true))
        Q_EMIT loadedAll();
}

void WebImportCrawl::received(qsizetype index, const std::shared_ptr<QBPDFDocument> &pdf)
{
    if (m_cancelled)
        return;
    --m_running;
    if (pdf && !m_pagesExceeded) {
        const auto pages = qint64(pdf->pageCount());
        // With a limit of 200 and 198 pages so far, a document of 3 is dropped whole and the total
        // stays 198.
        if (m_totalPages + pages > m_options.maximumPages) {
            m_pagesExceeded = true;
            Q_EMIT pageLimitReached();
        }
        m_totalPages += pages;
    }
    WebImportEntry &entry = m_entries[index];
    entry.done = true;
    ++m_done;
    entry.document = m_pagesExceeded ? nullptr : pdf;
    // Links must be listed before startLoads() compares the counts, or the crawl would end with
    // this page's links unloaded.
    if (entry.document)
        follow(entry);
    startLoads();
}

void WebImportCrawl::follow(const WebImportEntry &entry)
{
    if (entry.levels < 2)
        return;
    // Copied now because append() can reallocate the list that entry refers into.
    const qint64 levels = entry.levels - 1;
    QList<QUrl> ignored;
    const QList<QUrl> links = WebImportLinks::filter(
        WebImportLinks::webLinksOf(*entry.document, m_options.excludeExtensions), m_entries.first().url,
        m_options.followOption, &ignored);
    for (const QUrl &link : ignored) {
        QBLogging::write(u"IGNORING LINK: %1"_s.arg(link.toString(QUrl::FullyEncoded)));
        Q_EMIT linkIgnored(link);
    }
    for (const QUrl &link : links)
        append(link, levels);
}

void WebImportCrawl::append(const QUrl &url, qint64 levels)
{
    // An address keeps the depth it was first listed with, even if found again with more levels
    // left.
    const QString address = WebImportLinks::comparable(url);
    if (m_listed.contains(address))
        return;
    m_listed.insert(address);
    m_entries.append(WebImportEntry{url, levels});
}

#include "moc_WebImportCrawl.cpp"
