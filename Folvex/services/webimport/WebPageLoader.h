#pragma once

#include "model/webimport/WebPageLoading.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class WebPagePrinter;

// The web import's page loader: each page printed by the web engine's module, opened as a PDF
// document with the page's title, address, "FolvexHTMLConversion" and "Folvex" in its
// attributes and, with addresses on, the page's address in a 12-pt band at each printed page's
// foot (in Helvetica 10, dark grey). When the engine cannot be started every page fails and
// unavailableReason says why. Main thread.
class WebPageLoader : public WebPageLoading
{
public:
    static constexpr double kFooterHeight = 12;

    WebPageLoader(const QPageLayout &layout, bool includeURLs);
    ~WebPageLoader() override;

    void load(const QUrl &url, Result result) override;
    void stopAll() override;
    // Why the web engine cannot print here; empty when it can.
    QString unavailableReason() const { return m_unavailableReason; }

private:
    std::shared_ptr<QBPDFDocument> documentFrom(const QByteArray &pdf, const QUrl &url, const QString &title) const;

    QPageLayout m_layout;
    bool m_includeURLs;
    std::unique_ptr<WebPagePrinter> m_printer;
    QString m_unavailableReason;
};
