#pragma once

#include "model/webimport/WebImportLinks.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <memory>

class QBPDFDocument;
class WebPageLoading;

// One address of an import, in discovery order.
struct WebImportEntry
{
    QUrl url;
    // The depth still allowed from this page: links found on it get one less.
    qint64 levels = 0;
    // Told its result: the printed page, or none when it failed or came after the page limit.
    bool done = false;
    std::shared_ptr<QBPDFDocument> document;
};

// What the crawl follows.
struct WebImportOptions
{
    // 1 loads only the first page; each further level follows the links of the level before.
    qint64 levels = 2;
    qint32 followOption = WebImportLinks::sameFolder;
    qint64 maximumPages = 200;
    QStringList excludeExtensions = WebImportLinks::defaultExcludedExtensions();
};

// The crawl of a web import: which addresses are loaded, in which order and how many at once,
// and the page limit. The list is kept in discovery order, the first page first; at most four
// loads run, started in list order. Main thread.
class WebImportCrawl : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaximumLoads = 4;

    WebImportCrawl(WebPageLoading &loader, WebImportOptions options, QObject *parent = nullptr);

    void start(const QUrl &first);
    // Stops the loads; nothing is reported after it.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    const QList<WebImportEntry> &entries() const { return m_entries; }
    // The text shown under the progress line: the address's last path component.
    static QString progressText(const QUrl &url);

Q_SIGNALS:
    // A load starts: the address's number (from 1) among the addresses known so far.
    void progress(qsizetype number, qsizetype count, const QString &progressText);
    // The pages would pass the page limit: the page and every later one are dropped.
    void pageLimitReached();
    void linkIgnored(const QUrl &link);
    // Every address has its result.
    void loadedAll();

private:
    void startLoads();
    void received(qsizetype index, const std::shared_ptr<QBPDFDocument> &pdf);
    void follow(const WebImportEntry &entry);
    void append(const QUrl &url, qint64 levels);

    WebPageLoading &m_loader;
    WebImportOptions m_options;
    QList<WebImportEntry> m_entries;
    // Every listed address in its compared form, failed ones included.
    QSet<QString> m_listed;
    qsizetype m_nextLoad = 0;
    qsizetype m_running = 0;
    qsizetype m_done = 0;
    qint64 m_totalPages = 0;
    bool m_pagesExceeded = false;
    bool m_cancelled = false;
    bool m_reportedAll = false;
};
