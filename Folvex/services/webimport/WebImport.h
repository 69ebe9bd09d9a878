#pragma once

#include "model/webimport/WebImportAssembly.h"
#include "model/webimport/WebImportCrawl.h"

#include <QObject>
#include <QPageLayout>

#include <atomic>
#include <memory>

class WebPageLoader;

// What an import is asked to do: the first page, what to follow and how pages print.
struct WebImportRequest
{
    QUrl first;
    WebImportOptions options;
    QPageLayout layout;
    // Each page's address printed at its foot.
    bool includeURLs = true;
};

// What it gave: the document's bytes, or the message saying why there are none.
struct WebImportResult
{
    QByteArray pdf;
    QString errorMessage;
    // The kept pages in order, with where each starts.
    QList<WebImportPart> parts;
    QList<QUrl> ignored;
};

// A web import from the first address to the assembled document: the crawl over the web
// engine's loader, then the assembly on a worker thread. The window, folvexdoc and the HTML
// file conversion all run it. Main thread.
class WebImport : public QObject
{
    Q_OBJECT
public:
    explicit WebImport(WebImportRequest request, QObject *parent = nullptr);
    ~WebImport() override;

    static QString noPageMessage();
    // Converts one local HTML file: 36-pt margins, at most 100 pages, its links not followed,
    // no address at the foot.
    static WebImportRequest htmlFileRequest(const QString &path, const QPageLayout &paper);
    // Runs the import to its end, turning the event loop meanwhile.
    static WebImportResult run(const WebImportRequest &request);

    void start();
    // Stops the loads and any assembly; finished is not told.
    void cancel();
    WebImportCrawl &crawl() { return *m_crawl; }

Q_SIGNALS:
    void finished(const WebImportResult &result);

private:
    void assemble();

    WebImportRequest m_request;
    std::unique_ptr<WebPageLoader> m_loader;
    std::unique_ptr<WebImportCrawl> m_crawl;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    QList<QUrl> m_ignored;
};
