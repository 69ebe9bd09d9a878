/*
 * Ties an engine page object to the parts that edit it, renders its content as one-page PDF data
 * and publishes snapshots that other threads can read. Construction reads the stored form and
 * publishes a first snapshot. Later edits change the geometry or the stored form, and
 * rerenderInRect() then composes the engine object's document at the new placement and installs
 * the result in the content. Rendering is held back while the object is being set up or dragged,
 * so a batch of changes has to end with doneInitialization() or setPage() to become visible.
 */
#include "model/imprints/RZPDFImprint.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZImprintPageLink.h"
#include "model/imprints/RZPDFImageRenderer.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <atomic>
#include <typeinfo>

using namespace Qt::StringLiterals;

RZPDFImprint::RZPDFImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page)
    : m_geometry(std::make_unique<ImprintGeometry>(*this)),
      m_storedForm(std::make_unique<ImprintStoredForm>(*this)), m_content(std::make_unique<ImprintContent>(*this))
{
    // Needs all three parts in place, since it resets the geometry, reads the stored form and
    // publishes through the content. While a subclass is still under construction, virtual calls
    // made from here reach this class's versions, so the first snapshot has no search text.
    initWith(pdfImprint, page);
}

void RZPDFImprint::initWith(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page)
{
    m_beingInitialized = true;
    m_pdfImprint = pdfImprint;
    m_page = page;
    m_geometry->setControlPointsNoSideEffects(RZControlPoints());
    // Reading writes the points into the dictionary; what counts is whether the object came with one.
    const bool cameWithDictionary = pdfImprint && pdfImprint->dictionary();
    m_storedForm->read();
    if (cameWithDictionary && (!pdfImprint->document() || pdfImprint->document()->pageCount() == 0))
        QBLogging::write(u"Page object without content to draw: "_s + description());
    m_beingInitialized = false;
    publishSnapshot();
}

std::shared_ptr<RZPDFImprint> RZPDFImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                        const std::shared_ptr<RZImprintPageLink> &page)
{
    if (pdfImprint && pdfImprint->dictionary()) {
        if (const auto factory = RZImprintKinds::factoryFor(*pdfImprint->dictionary()))
            return factory(pdfImprint, page);
    }
    return std::shared_ptr<RZPDFImprint>(new RZPDFImprint(pdfImprint, page));
}

// `rep` must not be null and its document needs a first page; `page` may be null when the picture
// is made before a page takes it.
std::shared_ptr<RZPDFImprint> RZPDFImprint::imprintWithImageRep(const std::shared_ptr<const RZImageRep> &rep,
                                                                const std::shared_ptr<RZImprintPageLink> &page)
{
    const QRectF rect(QPointF(0, 0), rep->size());
    QByteArray data;
    const auto pdfPage = rep->document()->pageAtIndex(0);
    const QRectF pdfBox = pdfPage->hasCropBox() ? pdfPage->cropBox() : pdfPage->mediaBox();
    // A page whose box starts at (0, 0) is stored as it is. With a box starting at (20, 30), say,
    // the picture is composed onto a new page the size of `rect`, which takes the offset out.
    if (pdfBox.topLeft() == QPointF(0, 0)) {
        data = *rep->document()->dataRepresentation();
    } else {
        RZPDFImageRenderer renderer(rect);
        renderer.setImageRep(rep, QPointF(0, 0));
        data = renderer.dataWithPDFInsideRect(rect);
    }
    auto engineImprint = QBPDFImprint::imprintWithData(data, ImprintGeometry::computeOriginOffsetWithPage(page.get(), QPointF(0, 0)));
    // Size and dictionary are set before the object is wrapped, because the constructor reads its
    // points from the engine object.
    engineImprint->setSize(rep->size());
    engineImprint->setDictionary({});
    return std::shared_ptr<RZPDFImprint>(new RZPDFImprint(engineImprint, page));
}

std::shared_ptr<RZPDFImprint> RZPDFImprint::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return std::shared_ptr<RZPDFImprint>(new RZPDFImprint(pdfImprint, nullptr));
}

std::shared_ptr<RZPDFImprint> RZPDFImprint::copy() const
{
    // Comes first so that the engine object copied next holds what this object shows.
    finishDrawing();
    auto copied = newInstance(m_pdfImprint ? m_pdfImprint->copy() : nullptr);
    // Colour, points and lock are set with rendering held back. The flag is then cleared without a
    // render, as the copied engine object brings its content along.
    copied->m_beingInitialized = true;
    if (m_storedForm->hasColor())
        copied->storedForm().setColor(m_storedForm->color());
    copied->geometry().setControlPoints(m_geometry->controlPoints());
    if (m_storedForm->locked())
        copied->storedForm().setLocked(true);
    copied->m_beingInitialized = false;
    copied->publishSnapshot();
    return copied;
}

QString RZPDFImprint::className() const
{
    return RZImprintKinds::className(kind());
}

QString RZPDFImprint::description() const
{
    const QRectF b = m_geometry->drawnBounds();
    const auto owner = page();
    return QString::asprintf("imprint[%s] (%p)[page %p] pdfImprint[%p] FieldName: %s location %.1f %.1f %.1f %.1f",
                             qPrintable(className()), static_cast<const void *>(this),
                             static_cast<const void *>(owner.get()), static_cast<const void *>(m_pdfImprint.get()),
                             qPrintable(fieldName().value_or(u"Not a field"_s)), b.x(), b.y(), b.width(), b.height());
}

std::shared_ptr<RZPDFPage> RZPDFImprint::page() const
{
    const auto link = pageLink();
    return link ? link->linkedPage() : nullptr;
}

void RZPDFImprint::setPage(const std::shared_ptr<RZImprintPageLink> &page)
{
    m_page = page;
    // Must be cleared before resized(), or the render that follows a new page would be held back.
    m_beingInitialized = false;
    // Leaving a page changes nothing to draw; the next page places the object again.
    if (page)
        m_geometry->resized();
}

void RZPDFImprint::takeTurnedRecord(const QTransform &)
{
    // Fetched before publishSnapshot() replaces it: its bounds are the area the object covered
    // before the turn, which the page needs besides the new one.
    const auto previous = snapshot();
    m_geometry->setControlPointsNoSideEffects(pointsOfRecord());
    m_storedForm->pushControlPointsToPDFDictionary();
    publishSnapshot();
    reportChange(previous ? previous->bounds : m_geometry->drawnBounds());
}

void RZPDFImprint::setPageWithoutRedraw(const std::shared_ptr<RZImprintPageLink> &page)
{
    m_page = page;
    m_beingInitialized = true;
}

// Replaces the geometry for good, so a reference taken from geometry() earlier dangles afterwards.
// The points move over without side effects, which lets constructors call this without causing a
// render.
void RZPDFImprint::setGeometry(std::unique_ptr<ImprintGeometry> geometry)
{
    geometry->setControlPointsNoSideEffects(m_geometry->controlPoints());
    m_geometry = std::move(geometry);
}

// --- State ---

qint32 RZPDFImprint::layer() const
{
    return m_pdfImprint && m_pdfImprint->flatten() ? -1 : 0;
}

void RZPDFImprint::doneInitialization()
{
    m_beingInitialized = false;
    m_content->rerender();
}

// An empty path clears the stored one, while a path to a missing file leaves it unchanged. A
// leading "~" becomes the home directory, so "~/a.pdf" is looked up as the home path plus
// "/a.pdf".
void RZPDFImprint::setPath(const QString &path)
{
    if (path.isEmpty()) {
        m_path = path;
        return;
    }
    const QString expanded = path.startsWith(u'~') ? QDir::homePath() + path.mid(1) : path;
    if (QFileInfo::exists(expanded))
        m_path = expanded;
}

// --- Content ---

QVariantMap RZPDFImprint::storedDictionary() const
{
    return m_storedForm->baseDictionary();
}

void RZPDFImprint::rerenderInRect(const QRectF &frame)
{
    if (renderingHeldBack() || !m_pdfImprint)
        return;
    std::shared_ptr<QBPDFDocument> source = m_pdfImprint->document();
    const auto sourcePage = source ? source->pageAtIndex(0) : nullptr;
    if (!sourcePage || frame.width() <= 0 || frame.height() <= 0)
        return;
    // A source page with imprints of its own is written out and opened again, so that the picture
    // is taken from the updated document.
    if (sourcePage->hasImprints())
        source = QBPDFDocument::initWithData(source->dataRepresentationForUpdatedDocument());
    const auto [unrotated, angle] = m_geometry->boundsWithRotation();
    QTransform turn;
    if (angle != 0) {
        // Turns about the corner at unrotated.x(), unrotated.y(): move it to the origin, rotate,
        // move back. With the corner at (100, 50) and an angle of 90, the point (110, 50) goes to
        // (10, 0), then (0, 10), then (100, 60), while the corner itself stays put.
        turn = QTransform::fromTranslate(-unrotated.x(), -unrotated.y());
        turn *= QTransform().rotate(angle);
        turn *= QTransform::fromTranslate(unrotated.x(), unrotated.y());
    }
    const auto rep = RZImageRep::fromPDFDocument(source);
    if (!rep)
        return;
    RZPDFImageRenderer renderer(frame);
    renderer.setImageRep(rep, unrotated.topLeft());
    renderer.setImagedSize(unrotated.size());
    renderer.setTransform(turn);
    m_content->install(renderer.dataWithPDFInsideRect(frame), frame);
}

void RZPDFImprint::reportChange(const QRectF &previous)
{
    // Does nothing without a page. shared_from_this() needs an owning shared_ptr, so this must not
    // be reached from a constructor.
    if (const auto owner = pageLink())
        owner->imprintChanged(shared_from_this(), m_geometry->drawnBounds(), previous);
}

// --- Reading from other threads ---

void RZPDFImprint::publishSnapshot()
{
    publish(searchStringRep());
}

// Skips searchStringRep(), so a change of text needs publishSnapshot() instead.
void RZPDFImprint::publishPlacement()
{
    const auto previous = snapshot();
    publish(previous ? previous->searchText : QString());
}

void RZPDFImprint::publish(const QString &searchText)
{
    // Shared by all objects, so no two snapshots carry the same serial; the first is 1.
    static std::atomic<quint64> serials = 0;
    auto snapshot = std::make_shared<RZImprintSnapshot>();
    snapshot->serial = ++serials;
    snapshot->searchText = searchText;
    draw(snapshot->drawing);
    snapshot->bounds = m_geometry->drawnBounds();
    // The snapshot is complete before the lock is taken, so readers wait only for the pointer
    // swap. A reader holding the previous snapshot keeps it alive and unchanged.
    std::scoped_lock lock(m_snapshotMutex);
    m_snapshot = std::move(snapshot);
}

std::shared_ptr<const RZImprintSnapshot> RZPDFImprint::snapshot() const
{
    std::scoped_lock lock(m_snapshotMutex);
    return m_snapshot;
}

std::optional<QList<RZPDFImprint::SearchHit>> RZPDFImprint::search(const QString &text) const
{
    const auto published = snapshot();
    const QString &haystack = published ? published->searchText : QString();
    // An empty `text` has to stop here: it would match at every position without moving the loop
    // below forward.
    if (haystack.isEmpty() || text.isEmpty())
        return std::nullopt;
    QList<SearchHit> hits;
    // Continues after the end of each hit, so hits never overlap: "aa" in "aaaa" is found at 0 and
    // 2, not at 1.
    for (qsizetype at = haystack.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = haystack.indexOf(text, at + text.size(), Qt::CaseInsensitive))
        hits.append({at, haystack});
    return hits.isEmpty() ? std::nullopt : std::optional(hits);
}

int RZPDFImprint::locationCompare(const RZPDFImprint &other) const
{
    const QPointF mine = m_pdfImprint ? m_pdfImprint->location() : QPointF();
    const QPointF theirs = other.m_pdfImprint ? other.m_pdfImprint->location() : QPointF();
    // Larger y is higher on the page, so (10, 700) comes before (5, 650). Only exactly equal
    // heights fall through to x, and a missing engine object counts as (0, 0).
    if (mine.y() != theirs.y())
        return mine.y() > theirs.y() ? -1 : 1;
    if (mine.x() != theirs.x())
        return mine.x() < theirs.x() ? -1 : 1;
    return 0;
}

// --- Drawing ---

void RZPDFImprint::draw(RZImprintDrawing &drawing) const
{
    // A plain picture shows at its colour's alpha; other kinds carry theirs in their content.
    const bool plainPicture = typeid(*this) == typeid(RZPDFImprint);
    // The test above is for the exact class, so a subclass draws at 1.0 even if it leaves draw()
    // alone.
    m_content->draw(drawing, plainPicture ? m_storedForm->alphaValue() : 1.0);
}

void RZPDFImprint::drawSelectionWithPoints(QPainter &painter, float zoom, const RZControlPoints &points) const
{
    // Written this way round to turn away NaN as well as zero and negative zooms before the
    // divisions below.
    if (!(zoom > 0))
        return;
    painter.save();
    if (const auto outline = selectionOutlinePath()) {
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 1, 0.7f), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(*outline);
    }
    // Dividing by the zoom keeps handles the same size on screen: at zoom 2 a side is 2.5 imprint
    // units, shown as 5.
    const double side = 5 / zoom;
    // Takes the pen colour as it is by now: the outline's blue if one was stroked, otherwise the
    // caller's.
    const QPen frame(painter.pen().color(), 1 / zoom);
    for (qsizetype i = 0; i < points.count(); ++i) {
        const QRectF handle(points.at(i) - QPointF(side / 2, side / 2), QSizeF(side, side));
        painter.fillRect(handle, Qt::white);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(handle);
    }
    painter.restore();
}
