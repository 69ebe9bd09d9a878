#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <memory>

class RZPDFBackgroundPageRenderer;
class RZPDFPage;
class SeqNumberProvider;

// The page images one view asks the background renderer for: at most one request per page on
// the way, made only when the cached image is missing, stale or drawn at another scale, and
// cancelled once the page leaves the view's sight. The images themselves live in the
// renderer's cache. Main thread.
class PageImageRequests : public QObject
{
    Q_OBJECT
public:
    // `provider` stamps the requests: when its number moves on their results are dropped.
    PageImageRequests(RZPDFBackgroundPageRenderer &renderer, const SeqNumberProvider &provider,
                      QObject *parent = nullptr);
    ~PageImageRequests() override;

    // Whether the cache holds no current image of the page at `scale` pixels per point.
    bool needsImage(RZPDFPage &page, double scale) const;
    // Asks for the page's image at `scale` when it needs one and none is on the way.
    void ensure(const std::shared_ptr<RZPDFPage> &page, double scale);
    // Has the bitmaps of the page's objects at `scale` made on a render thread unless that is
    // on the way (PageDrawing::drawObjectBitmaps); imageArrived follows.
    void ensureObjectBitmaps(const std::shared_ptr<RZPDFPage> &page, double scale);
    // Whether a render-thread pass for the page's object bitmaps was done since the last call,
    // and takes that mark off. The one paint after such a pass draws what is still missing
    // itself, so that bitmaps the cache could not keep are not asked for again and again.
    bool takeObjectBitmapsMade(const RZPDFPage &page) { return m_objectBitmapsMade.remove(&page); }
    // Cancels the requests of every page not among `pages` and forgets their passes.
    void keepOnly(const QSet<const RZPDFPage *> &pages);
    void cancelAll();
    qsizetype pendingCount() const { return m_requested.size(); }

Q_SIGNALS:
    void imageArrived(const std::shared_ptr<RZPDFPage> &page);

private:
    RZPDFBackgroundPageRenderer &m_renderer;
    const SeqNumberProvider &m_provider;
    QHash<const RZPDFPage *, std::shared_ptr<RZPDFPage>> m_requested;
    QSet<const RZPDFPage *> m_objectBitmapsAsked;
    QSet<const RZPDFPage *> m_objectBitmapsMade;
};
