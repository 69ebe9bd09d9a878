#pragma once

#include "model/webimport/WebPageLoading.h"

#include <QObject>
#include <QPageLayout>

#include <map>
#include <memory>

class QWebEngineProfile;

// Pages loaded off screen by the web engine and printed to PDF in memory: an off-the-record
// profile without scripts, plug-ins or local storage; requests for credentials refused and
// downloads cancelled (so a main document the engine does not show fails); a load that fails or
// takes over 60 s is tried once more, one the engine cancelled is not; printing starts 1 s after
// the load is seen to finish. With addresses on, each printed page carries the page's address
// in a 12-pt band at its foot. Main thread.
class WebPageLoader : public QObject, public WebPageLoading
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMilliseconds = 60'000;
    static constexpr int kSettleMilliseconds = 1'000;
    static constexpr double kFooterHeight = 12;

    WebPageLoader(const QPageLayout &layout, bool includeURLs, QObject *parent = nullptr);
    ~WebPageLoader() override;

    void load(const QUrl &url, Result result) override;
    void stopAll() override;

    // The time-out, shorter in tests.
    void setTimeoutMilliseconds(int milliseconds) { m_timeout = milliseconds; }

private:
    struct Load;
    void attempt(Load &load);
    void settled(quint64 id, bool ok, bool cancelled);
    void print(quint64 id);
    void printed(quint64 id, const QByteArray &pdf, const QString &title);
    void finish(quint64 id, const std::shared_ptr<QBPDFDocument> &pdf);
    std::shared_ptr<QBPDFDocument> documentFrom(const QByteArray &pdf, const QUrl &url, const QString &title) const;

    QWebEngineProfile *m_profile;
    QPageLayout m_layout;
    bool m_includeURLs;
    int m_timeout = kTimeoutMilliseconds;
    quint64 m_nextId = 0;
    std::map<quint64, std::unique_ptr<Load>> m_loads;
};
