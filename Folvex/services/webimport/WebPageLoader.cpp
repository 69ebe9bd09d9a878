#include "services/webimport/WebPageLoader.h"

#include "model/commands/PageStamps.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QAuthenticator>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

struct WebPageLoader::Load
{
    quint64 id = 0;
    QUrl url;
    Result result;
    int retries = 0;
    // The end of the current attempt has been seen: later reports of it count for nothing.
    bool handled = false;
    std::unique_ptr<QWebEnginePage> page;
    QTimer timer;
};

namespace {

void refuseCredentials(const QUrl &, QAuthenticator *authenticator)
{
    *authenticator = QAuthenticator();
}

// The page is let go after the engine has returned from the call that reports on it.
void release(std::unique_ptr<QWebEnginePage> &page)
{
    if (page) {
        page->disconnect();
        page->triggerAction(QWebEnginePage::Stop);
        page.release()->deleteLater();
    }
}

} // namespace

WebPageLoader::WebPageLoader(const QPageLayout &layout, bool includeURLs, QObject *parent)
    : QObject(parent), m_profile(new QWebEngineProfile(this)), m_layout(layout), m_includeURLs(includeURLs)
{
    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });
    if (m_includeURLs) {
        QMarginsF margins = m_layout.margins(QPageLayout::Point);
        margins.setBottom(margins.bottom() + kFooterHeight);
        m_layout.setUnits(QPageLayout::Point);
        m_layout.setMinimumMargins({});
        m_layout.setMargins(margins);
    }
}

WebPageLoader::~WebPageLoader()
{
    // Every page goes before the profile it was made with.
    m_loads.clear();
    qDeleteAll(findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly));
    delete m_profile;
}

void WebPageLoader::load(const QUrl &url, Result result)
{
    auto load = std::make_unique<Load>();
    load->id = m_nextId++;
    load->url = url;
    load->result = std::move(result);
    load->timer.setSingleShot(true);
    connect(&load->timer, &QTimer::timeout, this, [this, id = load->id] { settled(id, false, false); });
    Load &started = *load;
    m_loads.emplace(load->id, std::move(load));
    attempt(started);
}

void WebPageLoader::stopAll()
{
    for (auto &[id, load] : m_loads)
        release(load->page);
    m_loads.clear();
}

void WebPageLoader::attempt(Load &load)
{
    release(load.page);
    load.handled = false;
    load.page = std::make_unique<QWebEnginePage>(m_profile, this);
    QWebEnginePage *page = load.page.get();
    connect(page, &QWebEnginePage::authenticationRequired, this, &refuseCredentials);
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &url, QAuthenticator *authenticator, const QString &) { refuseCredentials(url, authenticator); });
    connect(page, &QWebEnginePage::loadingChanged, this, [this, id = load.id](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            return settled(id, true, false);
        case QWebEngineLoadingInfo::LoadFailedStatus:
            return settled(id, false, false);
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            return settled(id, false, true);
        default:
            return;
        }
    });
    load.timer.start(m_timeout);
    page->load(load.url);
}

void WebPageLoader::settled(quint64 id, bool ok, bool cancelled)
{
    const auto found = m_loads.find(id);
    if (found == m_loads.end() || std::exchange(found->second->handled, true))
        return;
    Load &load = *found->second;
    load.timer.stop();
    const bool retry = !ok && !cancelled && load.retries == 0;
    if (!ok && !retry) {
        QTimer::singleShot(kSettleMilliseconds, this, [this, id] { finish(id, nullptr); });
        return;
    }
    if (retry) {
        ++load.retries;
        load.page->triggerAction(QWebEnginePage::Stop);
    }
    QTimer::singleShot(kSettleMilliseconds, this, [this, id, retry] {
        const auto again = m_loads.find(id);
        if (again == m_loads.end())
            return;
        if (retry)
            attempt(*again->second);
        else
            print(id);
    });
}

void WebPageLoader::print(quint64 id)
{
    QWebEnginePage &page = *m_loads.at(id)->page;
    QPointer<WebPageLoader> self(this);
    // Scripts are off for the page itself; the title is read in a world of the program's own.
    page.runJavaScript(u"document.title"_s, QWebEngineScript::ApplicationWorld, [self, id, &page](const QVariant &title) {
        if (!self || !self->m_loads.contains(id))
            return;
        page.printToPdf([self, id, title = title.toString()](const QByteArray &pdf) {
            if (self && self->m_loads.contains(id))
                self->printed(id, pdf, title);
        }, self->m_layout);
    });
}

void WebPageLoader::printed(quint64 id, const QByteArray &pdf, const QString &title)
{
    finish(id, pdf.isEmpty() ? nullptr : documentFrom(pdf, m_loads.at(id)->url, title));
}

void WebPageLoader::finish(quint64 id, const std::shared_ptr<QBPDFDocument> &pdf)
{
    const auto found = m_loads.find(id);
    if (found == m_loads.end())
        return;
    std::unique_ptr<Load> load = std::move(found->second);
    m_loads.erase(found);
    release(load->page);
    load->result(pdf);
}

std::shared_ptr<QBPDFDocument> WebPageLoader::documentFrom(const QByteArray &pdf, const QUrl &url,
                                                           const QString &title) const
{
    const auto document = QBPDFDocument::initWithData(pdf);
    if (!document || document->pageCount() == 0)
        return nullptr;
    QVariantMap attributes = document->documentAttributes();
    attributes.insert(u"Title"_s, title);
    attributes.insert(u"Subject"_s, url.path());
    attributes.insert(u"Creator"_s, u"FolvexHTMLConversion"_s);
    attributes.insert(u"Producer"_s, u"Folvex"_s);
    document->setDocumentAttributes(attributes);
    if (m_includeURLs) {
        QFont font(u"Helvetica"_s);
        font.setPointSizeF(10);
        const QColor darkGrey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
        const QMarginsF margins = m_layout.margins(QPageLayout::Point);
        const QString address = url.toString(QUrl::FullyEncoded);
        for (const auto &page : document->pages()) {
            const QRectF box = page->mediaBox();
            const QRectF band(box.x() + margins.left(), box.y() + margins.bottom() - kFooterHeight,
                              box.width() - margins.left() - margins.right(), kFooterHeight);
            PageStamps::stampFooterLine(*page, address, band, font, darkGrey);
        }
    }
    return document;
}

#include "moc_WebPageLoader.cpp"
