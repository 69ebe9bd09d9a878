/*
 * Shows a document's pages in a scrolling widget and turns input into paging, zooming and tool
 * events. The layout places pages in view space with y up; the zoom's scale and the scroll bars
 * then map that space to the viewport. A change of layout or zoom goes through relayout(), which
 * resets the scroll ranges and puts an anchor point back, and then prepareSight() reads missing
 * page sizes and announces the page nearest the centre. Painting uses cached images and afterwards
 * asks for missing ones, whose arrival repaints the viewport. The document is held weakly, so
 * methods lock it and handle its absence.
 */
#include "ui/pageview/RZPDFDocDisplay.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/links/DestinationPlace.h"
#include "model/page/RZPDFPage.h"
#include "model/view/PageViewDefaults.h"
#include "platform/UserDefaults.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/settings/QBPreferencesManager.h"
#include "services/pageview/ScriptAlert.h"
#include "services/pageview/ScriptConsoleLog.h"
#include "ui/pageview/OcrLayerImages.h"
#include "ui/annotations/NoteWindow.h"
#include "ui/forms/ScriptAlertBox.h"
#include "ui/forms/ScriptConsoleWindow.h"
#include "ui/pageview/ScriptlessDocuments.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabletEvent>
#include <QSet>
#include <QTimer>
#include <cmath>
#include <utility>

namespace {

const QColor backgroundColour(0x80, 0x80, 0x80);
const QColor emptyDocumentColour = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

bool scriptingEnabled()
{
    // Asked afresh at each call, so a changed preference counts the next time scripts ask for
    // permission.
    return QBPreferencesManager::sharedManager().enableJavascript();
}

} // namespace

RZPDFDocDisplay::RZPDFDocDisplay(RZPDFBackgroundPageRenderer &renderer, QWidget *parent)
    : QAbstractScrollArea(parent),
      m_renderer(renderer),
      m_navigation(std::make_unique<Navigation>(m_layout, std::weak_ptr<const RZPDFDocument>())),
      m_tiles(renderer),
      m_images(renderer, m_tiles),
      m_painter(renderer.cache(), &m_tiles),
      m_scriptConsole(std::make_shared<ScriptConsoleLog>())
{
    m_showPageNumbers = PageViewDefaults::showPageNumbers(UserDefaults::standard());
    m_highlightLinks = UserDefaults::standard().boolForKey(highlightLinksKey);
    m_highlightFormFields = UserDefaults::standard().boolForKey(highlightFormFieldsKey);
    // A bridge exists even without a document, because the console window's callback uses
    // m_formScripts without a null check.
    m_formScripts = makeFormScripts(nullptr);
    connect(m_scriptConsole.get(), &ScriptConsoleLog::showRequested, this, &RZPDFDocDisplay::showJavaScriptConsole);
    connect(m_scriptConsole.get(), &ScriptConsoleLog::hideRequested, this, &RZPDFDocDisplay::hideJavaScriptConsole);
    // Without tracking, mouse moves would arrive only while a button is held, and the pointer
    // observer would miss the rest.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The horizontal scroll bar stays, so that a narrow document does not change the sight's
    // height as it comes and goes.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A zero interval fires whenever the event loop has nothing else waiting, so sizes are read in
    // slices between the user's events.
    m_sizeReader.setInterval(0);
    connect(&m_sizeReader, &QTimer::timeout, this, &RZPDFDocDisplay::readPageSizesLater);
    // A repaint is enough to show what arrived, since paintEvent looks the caches up again.
    connect(&m_tiles, &ZoomedTileCache::tileArrived, viewport(), qOverload<>(&QWidget::update));
    connect(&m_images, &PageImageRequests::imageArrived, viewport(), qOverload<>(&QWidget::update));
}

RZPDFDocDisplay::~RZPDFDocDisplay()
{
    // The view's services watch it and its viewport through event filters that call back into
    // the view. Past this destructor the view is no longer one, while deleting the viewport and
    // the services still sends events: the filters go first.
    for (QObject *service : findChildren<QObject *>()) {
        // The search covers all descendants, many of which filter nothing; removing a filter that
        // was not installed does nothing.
        removeEventFilter(service);
        viewport()->removeEventFilter(service);
    }
}

void RZPDFDocDisplay::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    // Stops the previous document's changes from reaching this view.
    disconnect(m_pagesChanged);
    // Page objects report their changes from the main thread, but any thread may report: the
    // redraw is queued to the view.
    if (document)
        m_pagesChanged = connect(document.get(), &RZPDFDocument::pagesChanged, this, &RZPDFDocDisplay::pageChanged,
                                 Qt::QueuedConnection);
    m_document = document;
    // The view runs its document's form scripts: it hears each field change and recalculates.
    m_formScripts = makeFormScripts(document);
    m_navigation = std::make_unique<Navigation>(m_layout, document);
    // Cleared before reloadPages(), which would otherwise carry the old document's scroll place
    // over to the new one.
    m_centreAnchor = {};
    reloadPages();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // Setting a scroll bar to the value it already has triggers no scrolling, so the sight is
    // prepared explicitly.
    prepareSight();
    Q_EMIT documentChanged();
}

std::unique_ptr<FormScriptBridge> RZPDFDocDisplay::makeFormScripts(const std::shared_ptr<RZPDFDocument> &document)
{
    // The preference, and the document's own word: a form's reply runs no scripts.
    const std::weak_ptr<RZPDFDocument> owner = document;
    // Captures a weak pointer, so the check does not keep the document alive. With no document,
    // the preference alone decides.
    const auto allowed = [owner] {
        const auto shown = owner.lock();
        return scriptingEnabled() && (!shown || !ScriptlessDocuments::contains(*shown));
    };
    auto bridge = std::make_unique<FormScriptBridge>(document, allowed);
    bridge->setConsoleLog(m_scriptConsole);
    bridge->setAsker([this](const ScriptAlert &alert) { return ScriptAlertBox::ask(window(), alert); });
    bridge->setBeeper(&QApplication::beep);
    // A document's own scripts run as it opens, once the window is up.
    const auto pdfDocument = document ? document->pdfDocument() : nullptr;
    if (pdfDocument && pdfDocument->embeddedJavaScriptCode() && allowed()) {
        // By the time the timer fires, another document may have replaced this bridge. The
        // captured pointer is therefore only compared at first, and used once it is known to be
        // the current bridge. The delay is also needed because the caller stores the bridge only
        // after this method returns.
        QTimer::singleShot(0, this, [this, scripts = bridge.get()] {
            if (m_formScripts.get() == scripts)
                scripts->javaScript();
        });
    }
    return bridge;
}

void RZPDFDocDisplay::showJavaScriptConsole()
{
    // The window is made at the first request and reused. Its callback reads m_formScripts when a
    // script is entered, so the script goes to the bridge in place at that moment.
    if (!m_scriptConsoleWindow) {
        const auto document = m_document.lock();
        const QString name = document && !document->fileURL().isEmpty() ? QFileInfo(document->fileURL()).fileName()
                                                                        : tr("Untitled");
        m_scriptConsoleWindow = new ScriptConsoleWindow(
            *m_scriptConsole, name, [this](const QString &script) { m_formScripts->executeJavaScript(script); }, this);
    }
    m_scriptConsoleWindow->show();
    m_scriptConsoleWindow->raise();
}

void RZPDFDocDisplay::hideJavaScriptConsole()
{
    if (m_scriptConsoleWindow)
        m_scriptConsoleWindow->hide();
}

void RZPDFDocDisplay::pageChanged(const PageChange &change)
{
    // A whole page changed: turned, it takes its new size in the layout.
    const auto document = m_document.lock();
    // A change to a single imprint leaves the index at -1 and leads only to a repaint.
    const qint64 index = document && change.page && !change.imprint ? document->indexOfPage(change.page) : -1;
    // A page whose size has not been read yet is skipped, as the later reading finds its current
    // size anyway.
    if (index >= 0 && m_layout.isPageSizeKnown(index)) {
        const Anchor anchor = m_centreAnchor;
        m_layout.setPageSize(index, PageLayout::shownSize(*change.page));
        relayout(anchor);
    }
    viewport()->update();
}

void RZPDFDocDisplay::reloadPages()
{
    m_sizeReader.stop();
    removeZoomedCache();
    // Saved before the layout is replaced. If the document now has fewer pages, restore() falls
    // back to the last one.
    const Anchor anchor = m_centreAnchor;
    resetLayout();
    // Forgetting which pages were shown makes pageShown() act again for each page after a reload.
    m_shownOnce.assign(size_t(m_layout.pageCount()), false);
    m_nextSizeToRead = 0;
    if (const auto document = m_document.lock(); document && m_layout.pageCount() > 0) {
        // Pages of unknown size take page 0's, so it is read first.
        m_layout.readPageSizes(*document, {0});
        // The remaining sizes follow in readPageSizesLater(), while prepareSight() below reads
        // those in sight at once.
        m_sizeReader.start();
    }
    relayout(anchor);
    prepareSight();
}

void RZPDFDocDisplay::resetLayout()
{
    const auto document = m_document.lock();
    const PageLayout old = m_layout;
    // A new layout forgets all page sizes and takes the current page count; the display choices
    // are then copied over from the old one.
    m_layout = PageLayout(document ? document->pageCount() : 0);
    m_layout.setViewState(qint32(old.viewState()));
    m_layout.setContinuousScrolling(old.continuousScrolling());
    m_layout.setFacingPageOne(old.facingPageOne());
    m_layout.setPagesRightToLeft(old.pagesRightToLeft());
    if (old.noteMargin() > 0)
        m_layout.needsCommentSpace();
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    // Starting page 9 in a document cut to 4 pages becomes 3, and in an empty one 0.
    m_layout.setStartingPageInView(std::clamp<qint64>(old.startingPageInView(), 0, std::max<qint64>(0, m_layout.pageCount() - 1)));
}

void RZPDFDocDisplay::readPageSizesLater()
{
    const auto document = m_document.lock();
    const qint64 count = m_layout.pageCount();
    QList<qint64> slice;
    // Pages already known, for instance because they came into sight, are passed over without
    // counting towards the slice. The cursor only moves forward, so each page is considered once
    // per reload.
    while (m_nextSizeToRead < count && slice.size() < sizesPerPass) {
        if (!m_layout.isPageSizeKnown(m_nextSizeToRead))
            slice.append(m_nextSizeToRead);
        ++m_nextSizeToRead;
    }
    // Stopping here does not lose the last slice, which is still read below.
    if (!document || m_nextSizeToRead >= count)
        m_sizeReader.stop();
    if (!document || slice.isEmpty())
        return;
    // Measured before the sizes change, so the pages at the top left of the sight stay put while
    // others above them grow or shrink.
    const Anchor anchor = anchorAt({0, 0});
    m_layout.readPageSizes(*document, slice);
    relayout(anchor);
    prepareSight();
}

// --- How the pages are shown ---

void RZPDFDocDisplay::changeLayout(const std::function<void(PageLayout &)> &change)
{
    // The history and the zoomed images belong to the old arrangement and are dropped. The scroll
    // ranges must fit the new one before showStartingPage() scrolls within them.
    change(m_layout);
    m_navigation->clearHistory();
    removeZoomedCache();
    relayout({});
    // The first time the facing view shows, its pair fits the sight.
    if (m_layout.viewState() == ViewState::facing && !m_seenFacingPageView && isVisible()) {
        // Fitting uses the viewport's size, so the first fit waits until the view is visible; the
        // flag keeps later switches from overriding the user's zoom.
        m_seenFacingPageView = true;
        zoomToFit();
    }
    showStartingPage();
}

void RZPDFDocDisplay::setViewState(qint32 state)
{
    // Each view state keeps its own zoom.
    m_zoom.setViewState(state == qint32(ViewState::facing) ? ViewState::facing : ViewState::single);
    changeLayout([state](PageLayout &layout) { layout.setViewState(state); });
    Q_EMIT scaleFactorInViewChanged(m_zoom.zoom());
}

void RZPDFDocDisplay::setFacingPageOne(bool facingPageOne)
{
    // Setting the same value again must not clear the link history or jump to the top of the page;
    // the two setters below check for the same reason.
    if (facingPageOne != m_layout.facingPageOne())
        changeLayout([facingPageOne](PageLayout &layout) { layout.setFacingPageOne(facingPageOne); });
}

void RZPDFDocDisplay::setContinuousScrolling(bool continuous)
{
    if (continuous != m_layout.continuousScrolling())
        changeLayout([continuous](PageLayout &layout) { layout.setContinuousScrolling(continuous); });
}

void RZPDFDocDisplay::setPagesRightToLeft(bool rightToLeft)
{
    if (rightToLeft != m_layout.pagesRightToLeft())
        changeLayout([rightToLeft](PageLayout &layout) { layout.setPagesRightToLeft(rightToLeft); });
}

void RZPDFDocDisplay::needsCommentSpace()
{
    // Taken before the layout makes room, since afterwards the same viewport point would lie over
    // another part of the page.
    const Anchor anchor = anchorAt({0, 0});
    if (!m_layout.needsCommentSpace())
        return;
    removeZoomedCache();
    relayout(anchor);
    prepareSight();
}

qint64 RZPDFDocDisplay::pageInView() const
{
    // While scrolling continuously, the page nearest the centre counts, once one is known.
    // Otherwise the starting page is used, held within the document, with 0 for an empty one.
    if (m_layout.continuousScrolling() && m_pageClosestToCenter >= 0)
        return m_pageClosestToCenter;
    return std::clamp<qint64>(m_layout.startingPageInView(), 0, std::max<qint64>(m_layout.pageCount() - 1, 0));
}

ViewSettings RZPDFDocDisplay::viewSettings() const
{
    ViewSettings settings = ViewSettings::capture(m_layout, m_zoom);
    // Replaces the captured start page with the page the user is looking at.
    settings.startPage = pageInView();
    return settings;
}

void RZPDFDocDisplay::applyViewSettings(const ViewSettings &settings)
{
    settings.applyTo(m_layout, m_zoom);
    m_navigation->clearHistory();
    removeZoomedCache();
    relayout({});
    showStartingPage();
    // Comes last, so that a stored fit mode is worked out again for this viewport instead of
    // keeping the stored number.
    zoomToFitIfNeeded();
    Q_EMIT scaleFactorInViewChanged(m_zoom.zoom());
}

// --- Zoom ---

void RZPDFDocDisplay::changeZoom(const std::function<void(ZoomModel &)> &change)
{
    // The anchor is computed before the other overload applies the change, and so with the old
    // zoom; the middle of the sight stays in place.
    changeZoom(change, anchorAt(QRectF(viewport()->rect()).center()));
}

void RZPDFDocDisplay::changeZoom(const std::function<void(ZoomModel &)> &change, const Anchor &anchor)
{
    change(m_zoom);
    removeZoomedCache();
    // The anchor must come from before the zoom changed. Its offset is in view units, so
    // relayout() can find the same spot at the new scale.
    relayout(anchor);
    prepareSight();
    Q_EMIT scaleFactorInViewChanged(m_zoom.zoom());
}

void RZPDFDocDisplay::setZoom(float zoom)
{
    changeZoom([zoom](ZoomModel &model) { model.setZoom(zoom); });
}

void RZPDFDocDisplay::zoomIn()
{
    changeZoom(&ZoomModel::zoomIn);
}

void RZPDFDocDisplay::zoomOut()
{
    changeZoom(&ZoomModel::zoomOut);
}

void RZPDFDocDisplay::zoomToFit()
{
    // Reads the viewport's size when called, so the fit has to be repeated after a resize;
    // zoomToFitIfNeeded() does that.
    changeZoom([this](ZoomModel &model) { model.zoomToFit(viewport()->size(), ZoomModel::fitPageSize(m_layout)); });
}

void RZPDFDocDisplay::zoomToWidth()
{
    changeZoom([this](ZoomModel &model) { model.zoomToWidth(viewport()->size(), ZoomModel::fitPageSize(m_layout)); });
}

void RZPDFDocDisplay::zoomToRect(const QRectF &viewRect)
{
    if (viewRect.isEmpty())
        return;
    // Centred at the new zoom: centring first would stop at the content's edge and leave a
    // rectangle drawn there outside the sight.
    changeZoom([&](ZoomModel &model) { model.zoomToRect(viewRect, viewport()->size()); },
               anchorOf(viewRect.center(), QRectF(viewport()->rect()).center()));
}

void RZPDFDocDisplay::magnify(double magnification)
{
    changeZoom([magnification](ZoomModel &model) { model.magnify(magnification); });
}

void RZPDFDocDisplay::takeZoomOf(const RZPDFDocDisplay &other)
{
    changeZoom([&other](ZoomModel &model) {
        // The fit mode is copied as well as the number, so this view goes on refitting when it is
        // resized, as the other does.
        model.setZoom(other.zoom());
        model.setZoomToFit(other.zoomModel().zoomToFit());
    });
}

void RZPDFDocDisplay::zoomToFitIfNeeded()
{
    switch (m_zoom.zoomToFit()) {
    case ZoomModel::Fit::page:
        zoomToFit();
        break;
    case ZoomModel::Fit::width:
        zoomToWidth();
        break;
    case ZoomModel::Fit::none:
        break;
    }
}

// --- Where things are ---

QSizeF RZPDFDocDisplay::contentSize() const
{
    return m_layout.bounds().size() * viewScale();
}

QPointF RZPDFDocDisplay::contentOrigin() const
{
    const QSizeF content = contentSize();
    const QSize sight = viewport()->size();
    // Content smaller than the sight is centred in it.
    const auto margin = [](double sightLength, double contentLength) {
        // Rounded to whole pixels. A sight 1000 wide with content 600 wide gives a margin of 200;
        // the bar stands at 0, so the origin is -200 and the content starts at viewport x 200.
        return sightLength > contentLength ? std::round((sightLength - contentLength) / 2) : 0.0;
    };
    return {horizontalScrollBar()->value() - margin(sight.width(), content.width()),
            verticalScrollBar()->value() - margin(sight.height(), content.height())};
}

QTransform RZPDFDocDisplay::viewToViewport() const
{
    const QRectF bounds = m_layout.bounds();
    const double scale = viewScale();
    const QPointF origin = contentOrigin();
    // The negative y scale turns the layout's upward axis into the widget's downward one. With
    // bounds from 0 to 800, scale 2 and origin 0, view y 800 maps to 0 and view y 0 to 1600.
    return QTransform(scale, 0, 0, -scale, -bounds.x() * scale - origin.x(),
                      (bounds.y() + bounds.height()) * scale - origin.y());
}

QRectF RZPDFDocDisplay::visibleRect() const
{
    // Reaches beyond the layout's bounds when the content is smaller than the viewport.
    return viewToViewport().inverted().mapRect(QRectF(viewport()->rect()));
}

QList<qint64> RZPDFDocDisplay::pagesInSight() const
{
    return m_layout.pageCount() > 0 ? m_layout.pagesInRect(visibleRect()) : QList<qint64>();
}

RZPDFDocDisplay::Location RZPDFDocDisplay::locate(const QPointF &viewportPoint) const
{
    Location location;
    // The view point is filled in even when no page lies under it; the page index and the point in
    // the page are set only on a hit.
    location.view = viewToViewport().inverted().map(viewportPoint);
    for (const qint64 index : pagesInSight()) {
        if (m_layout.viewRectForPageNo(index).contains(location.view)) {
            location.pageIndex = index;
            location.inPage = m_layout.pageConvertPointFromView(index, location.view);
            break;
        }
    }
    return location;
}

qint64 RZPDFDocDisplay::pageNearest(const QPointF &viewPoint) const
{
    qint64 nearest = -1;
    double shortest = 0;
    for (const qint64 index : pagesInSight()) {
        // Squared distances order the same way as true ones. On a tie the earlier page wins, and
        // -1 means that no page is in sight.
        const QPointF d = m_layout.viewRectForPageNo(index).center() - viewPoint;
        const double distance = QPointF::dotProduct(d, d);
        if (nearest < 0 || distance < shortest) {
            nearest = index;
            shortest = distance;
        }
    }
    return nearest;
}

QPointF RZPDFDocDisplay::pageTopLeft(qint64 index) const
{
    const QRectF frame = m_layout.viewRectForPageNo(index);
    // With y up, the top edge is the frame's y plus its height.
    return {frame.x(), frame.y() + frame.height()};
}

RZPDFDocDisplay::Anchor RZPDFDocDisplay::anchorAt(const QPointF &viewportPoint) const
{
    return anchorOf(viewToViewport().inverted().map(viewportPoint), viewportPoint);
}

RZPDFDocDisplay::Anchor RZPDFDocDisplay::anchorOf(const QPointF &viewPoint, const QPointF &viewportPoint) const
{
    const qint64 index = pageNearest(viewPoint);
    // The offset is kept relative to a page's corner and not to the whole layout, so the anchor
    // still finds its spot after the pages before it have changed size.
    return {index, index < 0 ? QPointF() : viewPoint - pageTopLeft(index), viewportPoint};
}

void RZPDFDocDisplay::restore(const Anchor &anchor)
{
    if (anchor.pageIndex < 0 || m_layout.pageCount() < 1)
        return;
    // A page that no longer exists is replaced by the last one, at the same offset from its
    // corner.
    scrollViewPointTo(pageTopLeft(std::min(anchor.pageIndex, m_layout.pageCount() - 1)) + anchor.inPage,
                      anchor.atViewport);
}

void RZPDFDocDisplay::scrollViewPointTo(const QPointF &viewPoint, const QPointF &viewportPoint)
{
    const QRectF bounds = m_layout.bounds();
    const double scale = viewScale();
    horizontalScrollBar()->setValue(qRound((viewPoint.x() - bounds.x()) * scale - viewportPoint.x()));
    // The bar counts down from the top of the content. With bounds from 0 to 800 and scale 2,
    // bringing view y 500 to viewport y 100 gives (800 - 500) * 2 - 100 = 500. The bar limits
    // values to its range, so near an edge the point lands as close as it can.
    verticalScrollBar()->setValue(qRound((bounds.y() + bounds.height() - viewPoint.y()) * scale - viewportPoint.y()));
}

void RZPDFDocDisplay::updateScrollBars()
{
    const QSize content = contentSize().toSize();
    const QSize sight = viewport()->size();
    const int line = std::max(1, qRound(lineScroll * viewScale()));
    QScrollBar *vertical = verticalScrollBar();
    // Content 1600 high in a sight of 600 scrolls from 0 to 1000; content that fits gets an empty
    // range.
    vertical->setRange(0, std::max(0, content.height() - sight.height()));
    vertical->setPageStep(sight.height());
    vertical->setSingleStep(line);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, content.width() - sight.width()));
    horizontal->setPageStep(sight.width());
    horizontal->setSingleStep(line);
}

void RZPDFDocDisplay::relayout(const Anchor &anchor)
{
    // Changing ranges and values calls scrollContentsBy(), and so prepareSight(), in the middle of
    // the adjustment. The flag makes that call return at once, so no sizes are read and no page is
    // announced for a half-set position. Callers that need it run prepareSight() afterwards.
    m_adjusting = true;
    updateScrollBars();
    restore(anchor);
    m_adjusting = false;
    viewport()->update();
}

void RZPDFDocDisplay::prepareSight()
{
    const auto document = m_document.lock();
    if (m_adjusting || !document)
        return;
    // Reading sizes moves pages, which may bring others into sight: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        QList<qint64> unknown;
        for (const qint64 index : pagesInSight())
            if (!m_layout.isPageSizeKnown(index))
                unknown.append(index);
        if (unknown.isEmpty())
            break;
        // Keeps the top left of the sight steady while the newly read sizes move the pages.
        const Anchor anchor = anchorAt({0, 0});
        m_layout.readPageSizes(*document, unknown);
        relayout(anchor);
    }
    const QList<qint64> sight = pagesInSight();
    QSet<const RZPDFPage *> wanted;
    // One page before and one after the sight count as wanted too, since askForImages() requests
    // them ahead of time.
    if (!sight.isEmpty())
        for (qint64 index = sight.front() - 1; index <= sight.back() + 1; ++index)
            if (index >= 0 && index < document->pageCount())
                wanted.insert(document->pageAtIndex(index).get());
    m_images.keepOnly(wanted);

    const qint64 closest = pageNearest(visibleRect().center());
    // Remembered at every settled position, because resizeEvent() runs when the viewport already
    // has its new size and the old centre can no longer be measured.
    m_centreAnchor = anchorAt(QRectF(viewport()->rect()).center());
    // Announces only a change of page. The value is -1 when no page is in sight, and then the
    // starting page is left alone.
    if (closest != m_pageClosestToCenter) {
        m_pageClosestToCenter = closest;
        // Scrolling the column moves the page in view: the link history, paging and the page
        // commands start from it.
        if (m_layout.continuousScrolling() && closest >= 0)
            m_layout.setStartingPageInView(closest);
        Q_EMIT startingPageInViewChanged(closest);
    }
}

// --- Navigation ---

void RZPDFDocDisplay::showStartingPage(bool bottom)
{
    if (m_layout.pageCount() < 1)
        return;
    const qint64 index = std::clamp<qint64>(m_layout.startingPageInView(), 0, m_layout.pageCount() - 1);
    if (m_layout.continuousScrolling()) {
        // Reading the sizes of the pages that come into sight may move the page: a few rounds
        // settle it.
        for (int round = 0; round < 3; ++round) {
            const QPointF top = pageTopLeft(index);
            // Keeps the horizontal place and brings the page's top to the viewport's top. The
            // scroll runs prepareSight(), which may read sizes and move the page; the loop ends
            // once the corner stays where it was.
            scrollViewPointTo({visibleRect().x(), top.y()}, {0, 0});
            if (pageTopLeft(index) == top)
                break;
        }
        // No signal is sent here, since prepareSight() announces the page when the scrolling
        // changes it.
        return;
    }
    // The bounds may now belong to another page, so the ranges are renewed before maximum() is
    // read below.
    relayout({});
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(bottom ? verticalScrollBar()->maximum() : 0);
    prepareSight();
    Q_EMIT startingPageInViewChanged(index);
}

void RZPDFDocDisplay::goToPage(qint64 index)
{
    m_navigation->gotoPageNo(index);
    showStartingPage();
}

void RZPDFDocDisplay::followLinkToPage(qint64 index, std::optional<double> top)
{
    m_navigation->linkForwardToPage(index);
    showStartingPage();
    // showStartingPage() goes first and shows the page's top, from which this scrolls on to the
    // wanted height. An index outside the document gets no such scroll.
    if (top && index >= 0 && index < m_layout.pageCount())
        scrollCurrentPageToStartAtY(*top);
}

void RZPDFDocDisplay::gotoDestination(const QBPDFDestination &destination)
{
    const auto document = m_document.lock();
    // Without a document or a matching page the index is negative, and the view stays where it is.
    const qint64 index = document ? DestinationPlace::pageIndex(destination, *document) : -1;
    if (index >= 0)
        followLinkToPage(index, DestinationPlace::top(destination, *document->pageAtIndex(index)));
}

void RZPDFDocDisplay::scrollCurrentPageToStartAtY(double y)
{
    if (m_layout.pageCount() < 1)
        return;
    const qint64 index = std::clamp<qint64>(m_layout.startingPageInView(), 0, m_layout.pageCount() - 1);
    // viewTop() turns the page's own y into view space; the horizontal place is kept.
    scrollViewPointTo({visibleRect().x(), Navigation::viewTop(m_layout, index, y)}, {0, 0});
    prepareSight();
}

void RZPDFDocDisplay::navigateBack()
{
    // The link history goes first; only when it has nothing to go back to does the command page
    // up.
    if (m_navigation->canGoBack())
        travelled(m_navigation->goBack());
    else
        pageUp();
}

void RZPDFDocDisplay::navigateForward()
{
    if (m_navigation->canGoForward())
        travelled(m_navigation->goForward());
    else
        pageDown();
}

bool RZPDFDocDisplay::canNavigateBack() const
{
    // Mirrors navigateBack(): the command is available if either the history or paging up can
    // still move.
    return m_navigation->canGoBack() || m_navigation->isPageUpOK();
}

bool RZPDFDocDisplay::canNavigateForward() const
{
    return m_navigation->canGoForward() || m_navigation->isPageDownOK();
}

void RZPDFDocDisplay::travelled(bool reached)
{
    if (reached)
        showStartingPage();
    else
        QApplication::beep();
}

void RZPDFDocDisplay::goToFirstPage()
{
    m_navigation->moveToBeginningOfDocument();
    showStartingPage();
}

void RZPDFDocDisplay::goToLastPage()
{
    m_navigation->moveToEndOfDocument();
    showStartingPage();
}

std::optional<double> RZPDFDocDisplay::scrollerPosition() const
{
    const QScrollBar *vertical = verticalScrollBar();
    // With nothing to scroll there is no position, and the division below would be by zero.
    if (vertical->maximum() <= vertical->minimum())
        return std::nullopt;
    // From 0 at the top to 1 at the bottom: value 250 in a range of 0 to 1000 gives 0.25.
    // Navigation uses this to choose between scrolling on and turning the page.
    return double(vertical->value() - vertical->minimum()) / double(vertical->maximum() - vertical->minimum());
}

void RZPDFDocDisplay::follow(Navigation::PageStep step, bool down)
{
    switch (step) {
    case Navigation::PageStep::scrollView:
    case Navigation::PageStep::scrollWithinPage:
        // A page step is the height of the sight, as set in updateScrollBars().
        verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        break;
    case Navigation::PageStep::turned:
        // Paging up shows the bottom of the page before, paging down the top of the next.
        showStartingPage(!down);
        break;
    case Navigation::PageStep::stayed:
        break;
    }
}

void RZPDFDocDisplay::pageDown()
{
    follow(m_navigation->pageDown(scrollerPosition()), true);
}

void RZPDFDocDisplay::pageUp()
{
    follow(m_navigation->pageUp(scrollerPosition()), false);
}

// --- Scrolling ---

void RZPDFDocDisplay::scrollByPoints(double dx, double dy)
{
    const double scale = viewScale();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(dx * scale));
    // A positive dy moves up in view space, so it lowers the bar's value: 10 points at scale 2
    // take away 20.
    verticalScrollBar()->setValue(verticalScrollBar()->value() - qRound(dy * scale));
}

void RZPDFDocDisplay::scrollToCenterOnPoint(const QPointF &viewPoint)
{
    scrollViewPointTo(viewPoint, QRectF(viewport()->rect()).center());
}

// --- Renders ---

bool RZPDFDocDisplay::hasImage(qint64 index) const
{
    const auto document = m_document.lock();
    if (!document || index < 0 || index >= document->pageCount())
        return false;
    // Only looks in the cache and starts no render.
    return m_renderer.cache().find(PageDrawing::pageImageKey(*document->pageAtIndex(index))).has_value();
}

void RZPDFDocDisplay::removeZoomedCache()
{
    m_tiles.clear();
    // Requests under way were made for the old scale or arrangement. The repaint asks again for
    // whatever is still needed.
    m_images.cancelAll();
    viewport()->update();
}

void RZPDFDocDisplay::removeZoomedCacheFor(const RZPDFPage &page)
{
    m_tiles.removePage(page);
    viewport()->update();
}

void RZPDFDocDisplay::setShowPageNumbers(bool show)
{
    m_showPageNumbers = show;
    viewport()->update();
}

PageViewFrame RZPDFDocDisplay::frame(qint64 index) const
{
    const auto document = m_document.lock();
    // The page is null once the document is gone, and the painter skips such a frame. The index is
    // not checked here, so callers pass one that the layout holds.
    return {index, document ? document->pageAtIndex(index) : nullptr, m_layout.viewRectForPageNo(index)};
}

void RZPDFDocDisplay::askForImages(const QList<PageViewPainter::Painted> &painted)
{
    const auto ask = [this](const std::shared_ptr<RZPDFPage> &page, double scale) {
        m_images.ensure(page, ZoomedTileCache::pageImageScale(PageDrawing::drawableBounds(*page).size(), scale));
    };
    bool zoomed = false;
    for (const PageViewPainter::Painted &each : painted) {
        ask(each.frame.page, each.scale);
        if (each.needsObjectBitmaps)
            m_images.ensureObjectBitmaps(each.frame.page, each.scale);
        // One page zoomed far enough to need tiles is enough to suppress the requests for
        // neighbours.
        zoomed |= ZoomedTileCache::needsTiles(PageDrawing::drawableBounds(*each.frame.page).size(), each.scale);
    }
    // The pages just beyond the sight, so that paging on finds them drawn; not while zoomed in,
    // where paging on takes several sights and the workers are the tiles'.
    if (painted.isEmpty() || zoomed)
        return;
    const QTransform toViewport = viewToViewport();
    // After pages 4 and 5 were painted, this asks for 3 and 6, each at the scale it would be
    // painted at, so that the image fits when the page comes into sight.
    for (const qint64 index : {painted.front().frame.index - 1, painted.back().frame.index + 1}) {
        if (index < 0 || index >= m_layout.pageCount())
            continue;
        const PageViewFrame beyond = frame(index);
        if (beyond.page)
            ask(beyond.page, PageViewPainter::deviceScale(*beyond.page, beyond.rect, toViewport, devicePixelRatioF()));
    }
}

void RZPDFDocDisplay::pageShown(qint64 index)
{
    // m_shownOnce is sized to the layout at each reload, so the range check also covers an empty
    // document.
    if (index < 0 || size_t(index) >= m_shownOnce.size() || m_shownOnce[size_t(index)])
        return;
    // Marked before the callback, so a repaint that it causes does not report the page a second
    // time.
    m_shownOnce[size_t(index)] = true;
    // Notes stored open show their windows with their page, once the painting is over.
    QTimer::singleShot(0, this, [this, index] { NoteWindow::showStoredOpen(*this, index); });
    if (m_pageShown)
        if (const auto document = m_document.lock())
            m_pageShown(document->pageAtIndex(index));
}

// --- Events ---

void RZPDFDocDisplay::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), backgroundColour);
    const QTransform toViewport = viewToViewport();
    // The document can disappear while the layout still holds its pages, so both are checked.
    if (m_layout.pageCount() < 1 || !m_document.lock()) {
        // The empty document's placeholder: its bounds, dashed.
        QPen pen(emptyDocumentColour, 1, Qt::CustomDashLine);
        pen.setDashPattern({3, 2});
        painter.setPen(pen);
        painter.drawRect(toViewport.mapRect(m_layout.bounds().adjusted(2, 2, -2, -2)));
        return;
    }
    const QRectF dirty = toViewport.inverted().mapRect(QRectF(event->rect()));
    m_tiles.startPaint(event->rect().contains(viewport()->rect()));
    QList<PageViewFrame> frames;
    for (const qint64 index : m_layout.pagesInRect(dirty))
        frames.append(frame(index));
    // Without the focus no page is active and -1 is passed. A page leaves its object bitmaps for
    // later unless the image requests report them as made.
    const PageViewPainter::Options options{
        m_layout.pageCount(), m_showPageNumbers, hasFocus() ? m_layout.startingPageInView() : -1,
        [this](const RZPDFPage &page) { return !m_images.takeObjectBitmapsMade(page); }};
    const QList<PageViewPainter::Painted> painted = m_painter.paint(painter, toViewport, dirty, frames, options);
    if (m_ocrLayer)
        paintOCRLayer(painter, painted, toViewport);
    if (m_highlightLinks || m_highlightFormFields)
        paintHighlights(painter, painted, toViewport);
    // Ended before pageShown(), whose callback runs other code at once, and before new images are
    // requested.
    painter.end();
    for (const PageViewPainter::Painted &each : painted)
        pageShown(each.frame.index);
    askForImages(painted);
}

void RZPDFDocDisplay::toggleOCRLayer()
{
    if (m_ocrLayer) {
        // The member is cleared before the delete. Renders still running find their owner gone
        // when they finish, and drop both the image and the repaint.
        delete std::exchange(m_ocrLayer, nullptr);
    } else {
        m_ocrLayer = new OcrLayerImages(m_renderer, this);
    }
    viewport()->update();
}

void RZPDFDocDisplay::paintOCRLayer(QPainter &painter, const QList<PageViewPainter::Painted> &painted,
                                    const QTransform &toViewport)
{
    painter.save();
    // pageToDevice() already leads all the way to viewport coordinates, so no other transform may
    // remain on the painter.
    painter.resetTransform();
    // Blue text over the page, which shows through where the layer is white.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const PageViewPainter::Painted &each : painted) {
        // Lookup and request use the same scale, because it is part of the cache key.
        if (const QImage *layer = m_ocrLayer->image(*each.frame.page, each.scale)) {
            const QTransform toDevice = PageViewPainter::pageToDevice(*each.frame.page, each.frame.rect, toViewport,
                                                                      devicePixelRatioF());
            painter.drawImage(toDevice.mapRect(PageDrawing::drawableBounds(*each.frame.page)), *layer);
        } else {
            // Repeated at each repaint until the layer arrives; while it is being drawn, the call
            // returns without starting another job.
            m_ocrLayer->ensure(each.frame.page, each.scale, [this] { viewport()->update(); });
        }
    }
    painter.restore();
}

void RZPDFDocDisplay::setHighlightLinks(bool on)
{
    m_highlightLinks = on;
    viewport()->update();
}

void RZPDFDocDisplay::setHighlightFormFields(bool on)
{
    m_highlightFormFields = on;
    viewport()->update();
}

void RZPDFDocDisplay::paintHighlights(QPainter &painter, const QList<PageViewPainter::Painted> &painted,
                                      const QTransform &toViewport)
{
    // Links in translucent grey, fields in translucent blue.
    const QColor linkTint = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f);
    const QColor fieldTint = QColor::fromRgbF(0.6f, 0.7f, 1.0f, 0.35f);
    painter.save();
    for (const PageViewPainter::Painted &each : painted) {
        RZPDFPage &page = *each.frame.page;
        if (!page.hasImprints())
            continue;
        // Uses the same snapped transform as the page's painting, so the tints line up with the
        // imprints beneath them.
        painter.setTransform(PageViewPainter::pageToDevice(page, each.frame.rect, toViewport, devicePixelRatioF()));
        painter.setClipRect(PageDrawing::drawableBounds(page));
        for (const auto &imprint : *page.imprints()) {
            const ImprintKind kind = imprint->kind();
            if (m_highlightLinks && kind == ImprintKind::link)
                painter.fillRect(imprint->geometry().drawnBounds(), linkTint);
            else if (m_highlightFormFields && (kind == ImprintKind::textField || kind == ImprintKind::buttonField))
                painter.fillRect(imprint->geometry().drawnBounds(), fieldTint);
        }
    }
    painter.restore();
}

void RZPDFDocDisplay::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The point in the middle of the sight stays there.
    Anchor anchor = m_centreAnchor;
    // m_centreAnchor still holds the point that was in the middle before the resize; only its
    // target moves to the new centre.
    anchor.atViewport = QRectF(viewport()->rect()).center();
    relayout(anchor);
    prepareSight();
    // A fit mode needs a new zoom for the new size, and that is worked out after the sight has
    // settled.
    zoomToFitIfNeeded();
}

void RZPDFDocDisplay::scrollContentsBy(int, int)
{
    // The page in view and the wanted images depend on the position, so they are brought up to
    // date first. The content is then repainted in full and not shifted by the deltas, which go
    // unused.
    prepareSight();
    viewport()->update();
}

void RZPDFDocDisplay::keyPressEvent(QKeyEvent *event)
{
    const bool command = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so both zoom in.
    case Qt::Key_Equal:
        // Without the modifier the key goes on to the base class.
        if (!command)
            break;
        zoomIn();
        return;
    case Qt::Key_Minus:
        if (!command)
            break;
        zoomOut();
        return;
    case Qt::Key_PageDown:
        pageDown();
        return;
    case Qt::Key_PageUp:
        pageUp();
        return;
    case Qt::Key_Home:
        goToFirstPage();
        return;
    case Qt::Key_End:
        goToLastPage();
        return;
    case Qt::Key_Down:
        scrollLineDown();
        return;
    case Qt::Key_Up:
        scrollLineUp();
        return;
    case Qt::Key_Left:
        scrollLineLeft();
        return;
    case Qt::Key_Space:
        // A focused field takes its spaces before they come here.
        event->modifiers() & Qt::ShiftModifier ? pageUp() : pageDown();
        return;
    case Qt::Key_Right:
        scrollLineRight();
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool RZPDFDocDisplay::dispatchMouse(QMouseEvent *event)
{
    Location location = locate(event->position());
    // Qt follows a pen's tablet event that nobody took with the same step as a mouse event.
    location.pressure = std::exchange(m_tabletPressure, std::nullopt).value_or(1.0);
    // True only when a dispatcher is set and takes the event; otherwise the caller hands it to the
    // base class.
    return m_mouseDispatcher && m_mouseDispatcher(event, location);
}

void RZPDFDocDisplay::mousePressEvent(QMouseEvent *event)
{
    if (!dispatchMouse(event))
        QAbstractScrollArea::mousePressEvent(event);
}

void RZPDFDocDisplay::mouseMoveEvent(QMouseEvent *event)
{
    // Told of each move over a page before the tools see it, whether or not one of them takes the
    // event.
    if (m_pointerObserver) {
        const Location location = locate(event->position());
        if (const auto document = m_document.lock(); document && location.pageIndex >= 0) {
            const auto page = document->pageAtIndex(location.pageIndex);
            // Page bounds need not start at zero, so their origin is added: origin (10, 20) and
            // point (5, 5) give (15, 25).
            m_pointerObserver(page, page->bounds().topLeft() + location.inPage);
        }
    }
    if (!dispatchMouse(event))
        QAbstractScrollArea::mouseMoveEvent(event);
}

void RZPDFDocDisplay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dispatchMouse(event))
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void RZPDFDocDisplay::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!dispatchMouse(event))
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

bool RZPDFDocDisplay::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::TabletPress || event->type() == QEvent::TabletMove
        || event->type() == QEvent::TabletRelease) {
        // Left to come back as a mouse event, which carries this pressure to the tools. Qt sends
        // that copy before it goes back to the event loop; a copy that went to another widget, or
        // never came, must not pass the pressure on to a later mouse event.
        m_tabletPressure = static_cast<QTabletEvent *>(event)->pressure();
        QMetaObject::invokeMethod(this, [this] { m_tabletPressure.reset(); }, Qt::QueuedConnection);
        event->ignore();
        return false;
    }
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        // Only the pinch is handled here, and returning true ends its delivery; other native
        // gestures go on to the base class.
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            magnify(gesture->value());
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void RZPDFDocDisplay::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the active page's border
}

void RZPDFDocDisplay::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // paintEvent asks hasFocus() when choosing the active page, so the border stays highlighted
    // until this repaint.
    viewport()->update();
}
