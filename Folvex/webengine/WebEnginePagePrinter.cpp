/*
 * Turns web addresses into PDF bytes and a title, each load in its own page on one shared profile.
 * load() files a record under a fresh id and attempt() starts its page; the page's loading signal
 * and the timer both lead to settled(), which goes on, after a pause, to a second attempt, to
 * print() or to finish(). Delayed steps carry the id and look the record up again, so one that
 * arrives after stopAll() finds nothing and does nothing. A load that fails for good reaches the
 * caller as an empty PDF with an empty title.
 */
#include "webengine/WebEnginePagePrinter.h"

#include <QAuthenticator>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

// One requested address, from load() until finish() or stopAll() drops it. A retry keeps the
// record, and so its id, callback and timer, and replaces only the page.
struct WebEnginePagePrinter::Load
{
    quint64 id = 0;
    QUrl url;
    Printed printed;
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
        // Disconnected before the stop, so that the stop is not reported back to settled() as the
        // end of a load.
        page->disconnect();
        page->triggerAction(QWebEnginePage::Stop);
        page.release()->deleteLater();
    }
}

} // namespace

WebEnginePagePrinter::WebEnginePagePrinter(const QPageLayout &layout)
    : m_profile(new QWebEngineProfile(this)), m_layout(layout)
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
}

WebEnginePagePrinter::~WebEnginePagePrinter()
{
    // Every page goes before the profile it was made with.
    m_loads.clear();
    // Pages that release() handed to deleteLater() are no longer in m_loads but are still children
    // of this object; left to the base destructor they would outlive the profile.
    qDeleteAll(findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly));
    delete m_profile;
}

void WebEnginePagePrinter::load(const QUrl &url, Printed printed)
{
    auto load = std::make_unique<Load>();
    load->id = m_nextId++;
    load->url = url;
    load->printed = std::move(printed);
    load->timer.setSingleShot(true);
    connect(&load->timer, &QTimer::timeout, this, [this, id = load->id] { settled(id, false, false); });
    // The reference stays good after the move below, since the map takes over the same heap
    // object.
    Load &started = *load;
    m_loads.emplace(load->id, std::move(load));
    attempt(started);
}

void WebEnginePagePrinter::stopAll()
{
    // The callbacks of the loads dropped here are never called.
    for (auto &[id, load] : m_loads)
        release(load->page);
    m_loads.clear();
}

void WebEnginePagePrinter::attempt(Load &load)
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
    // Restarted for each attempt: an address that never answers takes 60 s, a pause of 1 s, 60 s
    // again and 1 s more, so its empty result comes after about 122 s.
    load.timer.start(kTimeoutMilliseconds);
    page->load(load.url);
}

void WebEnginePagePrinter::settled(quint64 id, bool ok, bool stopped)
{
    const auto found = m_loads.find(id);
    // The first report of an attempt wins. After a timeout, for example, the Stop sent below may
    // itself be reported as a stopped load, which must not end the retry.
    if (found == m_loads.end() || std::exchange(found->second->handled, true))
        return;
    Load &load = *found->second;
    load.timer.stop();
    const bool retry = !ok && !stopped && load.retries == 0;
    if (!ok && !retry) {
        QTimer::singleShot(kSettleMilliseconds, this, [this, id] { finish(id, {}, {}); });
        return;
    }
    if (retry) {
        ++load.retries;
        load.page->triggerAction(QWebEnginePage::Stop);
    }
    // The record is looked up again because stopAll() may have run during the pause.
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

void WebEnginePagePrinter::print(quint64 id)
{
    // Called only when the record is known to exist. The callbacks below test that it still does
    // before they touch the page, which goes with it.
    QWebEnginePage &page = *m_loads.at(id)->page;
    QPointer<WebEnginePagePrinter> self(this);
    // Scripts are off for the page itself; the title is read in a world of the program's own.
    page.runJavaScript(u"document.title"_s, QWebEngineScript::ApplicationWorld, [self, id, &page](const QVariant &title) {
        if (!self || !self->m_loads.contains(id))
            return;
        page.printToPdf([self, id, title = title.toString()](const QByteArray &pdf) {
            if (self)
                self->finish(id, pdf, title);
        }, self->m_layout);
    });
}

void WebEnginePagePrinter::finish(quint64 id, const QByteArray &pdf, const QString &title)
{
    const auto found = m_loads.find(id);
    if (found == m_loads.end())
        return;
    // Taken out of the map before the callback runs, so that the callback may start another load
    // or call stopAll() without destroying the record in use.
    std::unique_ptr<Load> load = std::move(found->second);
    m_loads.erase(found);
    release(load->page);
    load->printed(pdf, title);
}

extern "C" Q_DECL_EXPORT WebPagePrinter *folvexWebPagePrinter(const QPageLayout &layout)
{
    // The caller owns the printer.
    return new WebEnginePagePrinter(layout);
}

#include "moc_WebEnginePagePrinter.cpp"
