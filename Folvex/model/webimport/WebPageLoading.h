#pragma once

#include <QUrl>

#include <functional>
#include <memory>

class QBPDFDocument;

// What the web import needs of a page loader: a page loaded off screen and printed to a PDF
// document, or nothing when it could not be. The web engine stands behind it in the services
// layer; tests give a fake. Main thread.
class WebPageLoading
{
public:
    // Told once, on the loader's thread, the printed page or none.
    using Result = std::function<void(const std::shared_ptr<QBPDFDocument> &pdf)>;

    virtual ~WebPageLoading() = default;
    virtual void load(const QUrl &url, Result result) = 0;
    // Stops every load; no result is told after it.
    virtual void stopAll() = 0;
};
