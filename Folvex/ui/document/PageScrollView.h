#pragma once

#include "model/document/PageColumnLayout.h"
#include "render/CancelToken.h"
#include "ui/document/MainThreadDelivery.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <functional>
#include <memory>

class PageImageService;
class RZPDFDocument;
class RZPDFPage;

// The document's pages in one scrolling column, as wide as the view. The column is virtual: no
// widget is as tall as the document, only the pages in sight (and one beyond each end) are asked
// for images, off the main thread, and a page that leaves the sight has its request cancelled
// and its image forgotten, so a document of thousands of pages scrolls like one of two. A page
// without its image yet shows a placeholder. Main thread.
class PageScrollView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // A page is shown in the view for the first time (the page-open script's moment).
    using PageShownHook = std::function<void(const std::shared_ptr<RZPDFPage> &)>;
    // The pointer moved over a page, at a location in the page's space (its bounds, y up).
    using PointerObserver = std::function<void(const std::shared_ptr<RZPDFPage> &, const QPointF &)>;

    explicit PageScrollView(PageImageService &images, QWidget *parent = nullptr);
    ~PageScrollView() override;

    // Shows the document's pages from the top.
    void setDocument(const std::shared_ptr<RZPDFDocument> &document);
    // The document's page list changed: lays it out anew and asks for the images again.
    void reloadPages();

    const PageColumnLayout &columnLayout() const { return m_layout; }
    // The pages in sight, first and past-the-last.
    std::pair<qsizetype, qsizetype> visiblePages() const;
    bool hasImage(qsizetype index) const;
    qsizetype pendingRequests() const;

    // The number that stamps the view's requests; it moves on (modulo 1000) whenever the view's
    // zoomed images are removed, so renders asked for before then are dropped.
    qint64 renderingSeq() const { return m_renderingSeq; }
    // Forgets the page images drawn for the current magnification, cancels those on the way and
    // asks again for the pages in sight.
    void removeZoomedCache();

    void setPageShownHook(PageShownHook hook) { m_pageShown = std::move(hook); }
    void setPointerObserver(PointerObserver observer) { m_pointerObserver = std::move(observer); }

Q_SIGNALS:
    void pageImageArrived(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Shown
    {
        QImage image;
        CancelToken cancel;
        quint64 requestSeq = 0;
    };

    // Lays the column out at the scale that fits the view's width; anew when the pages changed.
    void relayout(bool pagesChanged);
    // Cancels the requests on the way and forgets the images; the sequence number moves on.
    void forgetImages();
    void updateScrollBars();
    // Where the viewport's top-left corner lies in the column.
    QPointF columnOffset() const;
    // Asks for the images of the pages in sight, cancels and forgets those of the others.
    void updateRequests();
    void request(qsizetype index, int priority);
    void imageArrived(qsizetype index, quint64 requestSeq, const QImage &image);
    void pageShown(qsizetype index);
    double fitWidthScale() const;

    PageImageService &m_images;
    std::shared_ptr<RZPDFDocument> m_document;
    QList<std::shared_ptr<RZPDFPage>> m_pages;
    QList<QSizeF> m_pageSizes;
    PageColumnLayout m_layout;
    QHash<qsizetype, Shown> m_shown;
    QList<bool> m_shownOnce;
    qint64 m_renderingSeq = 0;
    quint64 m_nextRequestSeq = 0;
    PageShownHook m_pageShown;
    PointerObserver m_pointerObserver;
    MainThreadDelivery m_delivery{this};
};
