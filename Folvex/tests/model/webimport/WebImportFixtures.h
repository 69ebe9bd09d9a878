#pragma once

#include "model/webimport/WebPageLoading.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>
#include <vector>

class QBPDFDocument;

// A link printed on a page: to an address, or to a page of the same document.
struct PrintedLink
{
    int onPage = 0;
    QByteArray uri;
    int toPage = -1;
};

// A printed web page as the loader gives it: pages, links as annotations, a title.
std::shared_ptr<QBPDFDocument> printedPage(const QByteArray &title, int pageCount, const std::vector<PrintedLink> &links);

// A loader whose pages are set by the test and whose loads end when the test says.
class FakePageLoader : public WebPageLoading
{
public:
    struct Page
    {
        int pageCount = 1;
        QStringList links;
        bool fails = false;
    };

    void load(const QUrl &url, Result result) override;
    void stopAll() override;
    // Ends the oldest running load (or the one of `url`); false when none runs.
    bool finishOne(const QString &url = {});
    void finishAll();

    QMap<QString, Page> site;
    QStringList started;
    qsizetype mostAtOnce = 0;
    bool stopped = false;

private:
    QList<std::pair<QString, Result>> m_running;
};
