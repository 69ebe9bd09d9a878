#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Pages loaded off screen by the web engine and printed to PDF in memory. The web engine (and
// the Qt Quick, Network and Kerberos libraries it brings) lives in a module of its own
// (webengine/), loaded the first time a page is to be printed, so that a program that imports
// none never loads it. The module sits beside the script runtime's, in the folder "folvex"
// beside the engine's library. Main thread.
class WebPagePrinter
{
public:
    // The module's entry point, `extern "C"`: a new printer for the paper, orientation and
    // margins given, owned by the caller.
    static constexpr const char *entryName = "folvexWebPagePrinter";
    using Entry = WebPagePrinter *(*)(const QPageLayout &layout);
    // Told once, later, the printed PDF and the page's title; an empty PDF when the page could
    // not be loaded or printed.
    using Printed = std::function<void(const QByteArray &pdf, const QString &title)>;

    virtual ~WebPagePrinter() = default;
    virtual void load(const QUrl &url, Printed printed) = 0;
    // Stops every load; nothing is told after it.
    virtual void stopAll() = 0;

    // Whether the web engine would end the process at its start: run as root with its sandbox on.
    static bool sandboxRefusesRoot();
    // A printer from the module; none, with `error` saying why, when the module cannot be loaded.
    static std::unique_ptr<WebPagePrinter> create(const QPageLayout &layout, QString *error);
};
