#pragma once

#include "model/document/PageChange.h"
#include "model/view/Navigation.h"
#include "model/view/PageLayout.h"
#include "model/view/ViewSettings.h"
#include "model/view/ZoomModel.h"
#include "render/PageImageRequests.h"
#include "render/ZoomedTileCache.h"
#include "services/pageview/FormScriptBridge.h"
#include "ui/pageview/PageViewPainter.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBPDFDestination;
class QMouseEvent;
class OcrLayerImages;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class RZPDFPage;
class ScriptConsoleLog;
class ScriptConsoleWindow;

// The page view of a document window: the document's pages as the layout places them, zoomed,
// in a scroll area whose content is virtual (no widget is as tall as the document): painting
// maps view space (y up, one unit a point) onto the viewport through one transform and draws
// only the pages in the dirty part, from the images the render layer holds. Content smaller
// than the sight is centred; resizing and zooming keep the point in the middle of the sight
// where it was. Page sizes are read for the pages coming into sight at once and for the rest a
// slice at a time while the view is idle, so a document of thousands of pages shows its first
// page without reading every size. Main thread.
class RZPDFDocDisplay : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // A page is shown in the view for the first time (the page-open script's moment).
    using PageShownHook = std::function<void(const std::shared_ptr<RZPDFPage> &)>;
    // The pointer moved over a page, at a location in the page's space (its bounds, y up).
    using PointerObserver = std::function<void(const std::shared_ptr<RZPDFPage> &, const QPointF &)>;
    // Where a viewport point lies: in view space, and on which page (-1 for none) at which
    // point of the page's space (from its frame's lower-left corner, y up).
    struct Location
    {
        QPointF view;
        qint64 pageIndex = -1;
        QPointF inPage;
        // For a mouse event, the pressure (0 to 1) of the tablet pen that moved the pointer; 1 for a mouse.
        double pressure = 1;
    };
    // A link leads to a file at an absolute path, to be shown at the destination.
    using LinkedFileOpener = std::function<void(const QString &path, const std::shared_ptr<QBPDFDestination> &)>;
    // Gets each mouse press, move, release and double click first; true when it took the event.
    using MouseDispatcher = std::function<bool(QMouseEvent *event, const Location &location)>;

    // Points scrolled by a line (an arrow key).
    static constexpr double lineScroll = 14;
    // Page sizes read per pass of the idle reader.
    static constexpr qint64 sizesPerPass = 400;

    explicit RZPDFDocDisplay(RZPDFBackgroundPageRenderer &renderer, QWidget *parent = nullptr);
    ~RZPDFDocDisplay() override;

    // Shows the document's pages from the top and redraws as they change. The view holds the
    // document weakly.
    void setDocument(const std::shared_ptr<RZPDFDocument> &document);
    std::shared_ptr<RZPDFDocument> document() const { return m_document.lock(); }
    // The document's page list changed: lays it out anew and asks for the images again.
    void reloadPages();

    const PageLayout &layout() const { return m_layout; }
    bool allPageSizesKnown() const { return m_nextSizeToRead >= m_layout.pageCount(); }

    // --- How the pages are shown (each keeps the starting page in sight) ---
    // 0 single pages, 1 facing pairs (any other value: single). Forgets the link history.
    void setViewState(qint32 state);
    void setFacingPageOne(bool facingPageOne);
    void setContinuousScrolling(bool continuous);
    void setPagesRightToLeft(bool rightToLeft);
    // Opens the comment margins beside the pages; what is in sight stays where it is.
    void needsCommentSpace();

    // What the view keeps between openings of its document: how the pages are shown, the zoom
    // and the page in view (continuous: the one nearest the middle of the sight).
    ViewSettings viewSettings() const;
    // Shows the pages as the settings say, the start page in sight and still fitting.
    void applyViewSettings(const ViewSettings &settings);

    // --- Zoom (the centre of the sight stays where it is) ---
    const ZoomModel &zoomModel() const { return m_zoom; }
    float zoom() const { return m_zoom.zoom(); }
    void setZoom(float zoom);
    void zoomIn();
    void zoomOut();
    // The starting page (or pair) fits the sight, or its width does; resizing keeps it fitting
    // until the zoom is changed otherwise.
    void zoomToFit();
    void zoomToWidth();
    // The zoom tool's rectangle (view space) fills the sight and comes to its middle, as far as
    // the content reaches: a rectangle round a page's corner shows that corner.
    void zoomToRect(const QRectF &viewRect);
    // A pinch: 0 keeps the zoom, 1 doubles it.
    void magnify(double magnification);
    // The zoom of another view of the document, fitting as it fits (a split's second view).
    void takeZoomOf(const RZPDFDocDisplay &other);

    // --- Navigation (continuous: scrolling; otherwise the page shown changes) ---
    Navigation &navigation() { return *m_navigation; }
    // Makes the page the starting page and brings its top into sight.
    void goToPage(qint64 index);
    // Follows a link to the page: the page left goes onto the link history. With a top (the
    // page's space as shown, y up) that height of the page comes to the top of the sight.
    void followLinkToPage(qint64 index, std::optional<double> top = std::nullopt);
    // A destination in this document (an outline item's, a link's) through the link history;
    // another file's destination does nothing here.
    void gotoDestination(const QBPDFDestination &destination);
    // Scrolls so that height y of the starting page (page space, y up, within the page) is at
    // the top of the sight, at any zoom.
    void scrollCurrentPageToStartAtY(double y);
    // Back to the page a link (or a jump) left, and forward again; with no history they page up
    // and down. A page that has left the document beeps.
    void navigateBack();
    void navigateForward();
    bool canNavigateBack() const;
    bool canNavigateForward() const;
    void pageDown();
    void pageUp();
    void goToFirstPage();
    void goToLastPage();

    // --- Where things are ---
    // View space onto the viewport's coordinates.
    QTransform viewToViewport() const;
    // The part of view space in sight.
    QRectF visibleRect() const;
    Location locate(const QPointF &viewportPoint) const;
    // The pages meeting the sight, in order.
    QList<qint64> pagesInSight() const;
    // Of the pages in sight, the one whose centre is nearest the sight's; -1 without pages.
    qint64 pageClosestToCenter() const { return m_pageClosestToCenter; }
    // The page the user has in view: while the pages scroll as one column, the one nearest the
    // middle of the sight; else the starting page. 0 without pages.
    qint64 pageInView() const;

    // --- Scrolling (lines move toward what the key names: Down shows what is below) ---
    void scrollLineDown() { scrollByPoints(0, -lineScroll); }
    void scrollLineUp() { scrollByPoints(0, lineScroll); }
    void scrollLineLeft() { scrollByPoints(-lineScroll, 0); }
    void scrollLineRight() { scrollByPoints(lineScroll, 0); }
    // Moves the sight by (dx, dy) points of view space (y up), kept inside the content.
    void scrollByPoints(double dx, double dy);
    // Brings the view point to the middle of the sight, as far as the content allows.
    void scrollToCenterOnPoint(const QPointF &viewPoint);

    // --- Renders ---
    bool hasImage(qint64 index) const;
    qsizetype pendingRequests() const { return m_images.pendingCount(); }
    // The number that stamps the view's renders; it moves on (modulo 1000) whenever the zoomed
    // cache is removed, so renders asked for before then are dropped.
    qint64 renderingSeq() const { return m_tiles.renderingSeq(); }
    // Drops the tiles and the renders on the way (asked for again as the pages are drawn).
    void removeZoomedCache();
    // Drops one page's noted tiles (its content changed).
    void removeZoomedCacheFor(const RZPDFPage &page);
    const ZoomedTileCache &tileCache() const { return m_tiles; }

    // The form scripts of the document shown (a field change stores the value in every field of
    // its name and recalculates).
    FormScriptBridge &formScripts() { return *m_formScripts; }
    // The console of the view's scripts: made on first use with the lines printed so far.
    void showJavaScriptConsole();
    void hideJavaScriptConsole();

    bool showPageNumbers() const { return m_showPageNumbers; }
    // Show OCR Layer: the recognised text of the pages drawn in blue over them.
    bool showsOCRLayer() const { return m_ocrLayer != nullptr; }
    void toggleOCRLayer();
    // View ▸ Highlight Links and Highlight Form Fields: links, and text fields and buttons,
    // shown under a translucent tint on screen (never in print or saved output). They start
    // as last chosen ("HighlightLinks", "HighlightFormFields" in the user defaults).
    bool highlightsLinks() const { return m_highlightLinks; }
    void setHighlightLinks(bool on);
    bool highlightsFormFields() const { return m_highlightFormFields; }
    void setHighlightFormFields(bool on);
    static inline const QString highlightLinksKey = QStringLiteral("HighlightLinks");
    static inline const QString highlightFormFieldsKey = QStringLiteral("HighlightFormFields");
    void setShowPageNumbers(bool show);

    void setPageShownHook(PageShownHook hook) { m_pageShown = std::move(hook); }
    void setPointerObserver(PointerObserver observer) { m_pointerObserver = std::move(observer); }
    void setMouseDispatcher(MouseDispatcher dispatcher) { m_mouseDispatcher = std::move(dispatcher); }
    RZPDFBackgroundPageRenderer &renderer() const { return m_renderer; }
    void setLinkedFileOpener(LinkedFileOpener opener) { m_linkedFileOpener = std::move(opener); }
    const LinkedFileOpener &linkedFileOpener() const { return m_linkedFileOpener; }
    // Where Alt-clicked links to pages of the document go: the window's other page view.
    using SplitPageShower = std::function<void(qint64 index)>;
    void setSplitPageShower(SplitPageShower shower) { m_splitPageShower = std::move(shower); }
    const SplitPageShower &splitPageShower() const { return m_splitPageShower; }

Q_SIGNALS:
    // Another document (or none) is shown.
    void documentChanged();
    // The page nearest the centre of the sight changed (the starting page does not).
    void startingPageInViewChanged(qint64 index);
    void scaleFactorInViewChanged(float zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The bridge to the document's scripts, printing to the view's console and asking over its window.
    std::unique_ptr<FormScriptBridge> makeFormScripts(const std::shared_ptr<RZPDFDocument> &document);
    // A place in the document held across a change of layout or zoom: a point of a page and
    // the viewport point it is to stay at; none without a page.
    struct Anchor
    {
        qint64 pageIndex = -1;
        QPointF inPage;
        QPointF atViewport;
    };

    // The view's pixels per point (zoom times viewing scale).
    double viewScale() const { return m_zoom.currentViewingScale(); }
    QSizeF contentSize() const;
    // The viewport's top-left corner in content pixels; negative where the content is centred.
    QPointF contentOrigin() const;
    // Of the pages in sight, the one whose centre is nearest the view point; -1 for none.
    qint64 pageNearest(const QPointF &viewPoint) const;
    // The page's upper left corner in view space (its top stays put when its size is read).
    QPointF pageTopLeft(qint64 index) const;
    Anchor anchorAt(const QPointF &viewportPoint) const;
    // Holds the view point at the viewport point.
    Anchor anchorOf(const QPointF &viewPoint, const QPointF &viewportPoint) const;
    // Scrolls so that the anchored point is where it was.
    void restore(const Anchor &anchor);
    void scrollViewPointTo(const QPointF &viewPoint, const QPointF &viewportPoint);
    void updateScrollBars();
    // The layout or the zoom changed: scroll bars anew, the anchored point kept in place.
    void relayout(const Anchor &anchor);
    // After the sight moved: reads the sizes of the pages coming into it, cancels the page
    // images of pages that left it, follows the page nearest its centre.
    void prepareSight();
    // Reads the next slice of unknown page sizes, the top of the sight kept in place.
    void readPageSizesLater();
    void resetLayout();
    // Applies a change of zoom, keeping the middle of the sight in place (or the anchored point).
    void changeZoom(const std::function<void(ZoomModel &)> &change);
    void changeZoom(const std::function<void(ZoomModel &)> &change, const Anchor &anchor);
    // Applies a change of how the pages are shown and brings the starting page into sight.
    void changeLayout(const std::function<void(PageLayout &)> &change);
    // Fits again after a resize when the zoom is fitting.
    void zoomToFitIfNeeded();
    // Brings the starting page into sight: its top, or its bottom (a page turned back to).
    void showStartingPage(bool bottom = false);
    void follow(Navigation::PageStep step, bool down);
    // Shows the page the history step reached; beeps when it reached none.
    void travelled(bool reached);
    // The vertical scroll bar's place from 0 (top) to 1 (bottom); none when nothing scrolls.
    std::optional<double> scrollerPosition() const;
    PageViewFrame frame(qint64 index) const;
    // Asks for the page images of the painted pages and of the page beyond each end of the sight.
    void askForImages(const QList<PageViewPainter::Painted> &painted);
    void paintOCRLayer(QPainter &painter, const QList<PageViewPainter::Painted> &painted, const QTransform &toViewport);
    void paintHighlights(QPainter &painter, const QList<PageViewPainter::Painted> &painted, const QTransform &toViewport);
    void pageShown(qint64 index);
    void pageChanged(const PageChange &change);
    bool dispatchMouse(QMouseEvent *event);

    RZPDFBackgroundPageRenderer &m_renderer;
    std::weak_ptr<RZPDFDocument> m_document;
    PageLayout m_layout;
    ZoomModel m_zoom;
    std::unique_ptr<Navigation> m_navigation;
    bool m_seenFacingPageView = false;
    ZoomedTileCache m_tiles;
    PageImageRequests m_images;
    PageViewPainter m_painter;
    std::vector<bool> m_shownOnce;
    qint64 m_nextSizeToRead = 0;
    QTimer m_sizeReader;
    qint64 m_pageClosestToCenter = -1;
    // The point in the middle of the sight, kept there when the view is resized or relaid.
    Anchor m_centreAnchor;
    bool m_showPageNumbers = true;
    // Made while the OCR layer is shown.
    OcrLayerImages *m_ocrLayer = nullptr;
    bool m_highlightLinks = false;
    bool m_highlightFormFields = false;
    bool m_adjusting = false; // the scroll bars are being set up: no sight preparation meanwhile
    PageShownHook m_pageShown;
    PointerObserver m_pointerObserver;
    MouseDispatcher m_mouseDispatcher;
    // The pressure of the tablet event the next mouse event stands for.
    std::optional<double> m_tabletPressure;
    LinkedFileOpener m_linkedFileOpener;
    SplitPageShower m_splitPageShower;
    QMetaObject::Connection m_pagesChanged;
    std::unique_ptr<FormScriptBridge> m_formScripts;
    std::shared_ptr<ScriptConsoleLog> m_scriptConsole;
    QPointer<ScriptConsoleWindow> m_scriptConsoleWindow;
};
