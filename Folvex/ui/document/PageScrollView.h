#pragma once

#include "model/document/PageColumnLayout.h"
#include "render/SeqNumberProvider.h"

#include <QAbstractScrollArea>
#include <QSet>
#include <functional>
#include <memory>

class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class RZPDFPage;

// The document's pages in one scrolling column, as wide as the view. The column is virtual: no
// widget is as tall as the document, only the pages drawn in sight are asked for images, off the
// main thread, and a page that leaves the sight has its request cancelled, so a document of
// thousands of pages scrolls like one of two. A page without its image yet shows the
// placeholder. The page images live in the renderer's cache, within its byte budget. Main thread.
class PageScrollView : public QAbstractScrollArea, public SeqNumberProvider
{
    Q_OBJECT
public:
    // A page is shown in the view for the first time (the page-open script's moment).
    using PageShownHook = std::function<void(const std::shared_ptr<RZPDFPage> &)>;
    // The pointer moved over a page, at a location in the page's space (its bounds, y up).
    using PointerObserver = std::function<void(const std::shared_ptr<RZPDFPage> &, const QPointF &)>;

    explicit PageScrollView(RZPDFBackgroundPageRenderer &renderer, QWidget *parent = nullptr);
    ~PageScrollView() override;

    // Shows the document's pages from the top.
    void setDocument(const std::shared_ptr<RZPDFDocument> &document);
    // The document's page list changed: lays it out anew and asks for the images again.
    void reloadPages();

    const PageColumnLayout &columnLayout() const { return m_layout; }
    // The pages in sight, first and past-the-last.
    std::pair<qsizetype, qsizetype> visiblePages() const;
    bool hasImage(qsizetype index) const;
    qsizetype pendingRequests() const { return m_requested.size(); }

    // The number that stamps the view's requests; it moves on (modulo 1000) whenever the view's
    // zoomed images are removed, so renders asked for before then are dropped.
    qint64 renderingSeq() const { return m_renderingSeq.value(); }
    std::shared_ptr<const std::atomic<qint64>> seqNumberCell() const override { return m_renderingSeq.cell(); }
    // Drops the renders on the way (they are asked for again as the pages are drawn).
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
    // Lays the column out at the scale that fits the view's width; anew when the pages changed.
    void relayout(bool pagesChanged);
    // Cancels the requests on the way; the sequence number moves on.
    void dropRequests();
    void updateScrollBars();
    // Where the viewport's top-left corner lies in the column.
    QPointF columnOffset() const;
    // Cancels the requests of the pages out of sight.
    void updateRequests();
    void request(qsizetype index);
    void imageArrived(qsizetype index);
    void pageShown(qsizetype index);
    double fitWidthScale() const;

    RZPDFBackgroundPageRenderer &m_renderer;
    std::shared_ptr<RZPDFDocument> m_document;
    QList<std::shared_ptr<RZPDFPage>> m_pages;
    QList<QSizeF> m_pageSizes;
    PageColumnLayout m_layout;
    QSet<qsizetype> m_requested;
    QList<bool> m_shownOnce;
    RenderingSeqNumber m_renderingSeq;
    PageShownHook m_pageShown;
    PointerObserver m_pointerObserver;
};
