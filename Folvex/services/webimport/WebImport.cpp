/*
 * Crawls web pages from a first address and joins their printed documents into one PDF. start()
 * runs the crawl, whose loadedAll leads to assemble(); that works on a pool thread and posts its
 * result back to the main thread, where finished is emitted. The shared m_cancelled flag links the
 * object to the worker, which may outlive it. run() wraps the sequence in a local event loop.
 */
#include "services/webimport/WebImport.h"

#include "services/webimport/WebPageLoader.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

WebImport::WebImport(WebImportRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request)),
      m_loader(std::make_unique<WebPageLoader>(m_request.layout, m_request.includeURLs)),
      m_crawl(std::make_unique<WebImportCrawl>(*m_loader, m_request.options))
{
    connect(m_crawl.get(), &WebImportCrawl::linkIgnored, this, [this](const QUrl &link) { m_ignored.append(link); });
    connect(m_crawl.get(), &WebImportCrawl::loadedAll, this, &WebImport::assemble);
}

// The crawl was given the loader by reference, so it is destroyed first; the flag lives on through
// the worker's own shared pointer.
WebImport::~WebImport()
{
    *m_cancelled = true;
    m_crawl.reset();
}

QString WebImport::noPageMessage()
{
    return tr("No web page could be imported.");
}

WebImportRequest WebImport::htmlFileRequest(const QString &path, const QPageLayout &paper)
{
    WebImportRequest request;
    request.first = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    request.options.levels = 1;
    request.options.followOption = WebImportLinks::sameSite;
    request.options.maximumPages = 100;
    request.layout = paper;
    // The units change before the margins are set, so 36 means points, half an inch, whatever unit
    // the paper came in.
    request.layout.setUnits(QPageLayout::Point);
    request.layout.setMargins(QMarginsF(36, 36, 36, 36));
    request.includeURLs = false;
    return request;
}

WebImportResult WebImport::run(const WebImportRequest &request)
{
    if (request.first.isLocalFile() && !QFileInfo(request.first.toLocalFile()).isReadable())
        return {{}, tr("The file “%1” could not be read.").arg(request.first.toLocalFile()), {}, {}};
    WebImport import(request);
    WebImportResult result;
    QEventLoop loop;
    connect(&import, &WebImport::finished, &loop, [&](const WebImportResult &done) {
        result = done;
        loop.quit();
    });
    import.start();
    loop.exec();
    return result;
}

void WebImport::start()
{
    *m_cancelled = false;
    m_ignored.clear();
    if (const QString reason = m_loader->unavailableReason(); !reason.isEmpty()) {
        // Queued because run() enters its loop only after start() returns; a quit() before exec()
        // has no effect, and the loop would then wait forever.
        QMetaObject::invokeMethod(this, [this, reason] { Q_EMIT finished({{}, reason, {}, {}}); }, Qt::QueuedConnection);
        return;
    }
    m_crawl->start(m_request.first);
}

void WebImport::cancel()
{
    *m_cancelled = true;
    m_crawl->cancel();
}

void WebImport::assemble()
{
    QList<WebImportPart> parts;
    for (const WebImportEntry &entry : m_crawl->entries())
        parts.append({entry.url, entry.document, 0});
    QPointer<WebImport> self(this);
    // The printed documents pass to the worker, which alone touches them from here on.
    QThreadPool::globalInstance()->start([self, parts, cancelled = m_cancelled, ignored = m_ignored]() mutable {
        WebImportResult result;
        result.pdf = WebImportAssembly::assemble(parts, *cancelled);
        // The worker lets go of the documents here, so the result carries the parts without them.
        for (auto &part : parts)
            part.document.reset();
        result.parts = parts;
        result.ignored = ignored;
        if (result.pdf.isEmpty())
            result.errorMessage = noPageMessage();
        // Posted to the application object because self may be deleted while the worker runs; it
        // is tested only on the main thread, where a late cancel() is noticed too.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, result, cancelled] {
            if (self && !*cancelled)
                Q_EMIT self->finished(result);
        }, Qt::QueuedConnection);
    });
}

#include "moc_WebImport.cpp"
