#include "model/imprints/RZPDFImprint.h"

#include "model/imprints/RZCollector.h"
#include "model/imprints/RZControlPointData.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZImprintPageLink.h"
#include "model/imprints/RZPDFImageRenderer.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kControlPoints = QString::fromLatin1(RZPDFImprint::kControlPointsKey);
const QString kLocked = QString::fromLatin1(RZPDFImprint::kLockedKey);
const QString kColor = QString::fromLatin1(RZPDFImprint::kColorKey);

std::optional<QPointF> croppedOrigin(const RZImprintPageLink *page)
{
    if (!page)
        return std::nullopt;
    const auto box = page->imprintSpaceBox();
    return box ? std::optional<QPointF>(box->topLeft()) : std::nullopt;
}

} // namespace

RZPDFImprint::RZPDFImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page)
{
    initWith(pdfImprint, page);
}

void RZPDFImprint::initWith(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page)
{
    m_beingInitialized = true;
    m_pdfImprint = pdfImprint;
    m_page = page;
    m_points = RZControlPoints();
    const std::optional<QVariantMap> dictionary = pdfImprint ? pdfImprint->dictionary() : std::nullopt;
    if (dictionary && dictionary->contains(kControlPoints))
        readStoredPoints(dictionary->value(kControlPoints));
    else
        setBaseControlPointsFromPDFImprint();
    m_imageRep.reset();
    m_color = pdfImprint ? std::nullopt : std::optional<QBPDFColor>(QBPDFColor::blackColor());
    if (dictionary && dictionary->value(kColor).metaType() == QMetaType::fromType<QBPDFColor>())
        m_color = dictionary->value(kColor).value<QBPDFColor>();
    m_locked = dictionary && dictionary->value(kLocked).toBool();
    if (pdfImprint && dictionary && (!pdfImprint->document() || pdfImprint->document()->pageCount() == 0))
        QBLogging::write(u"Page object without content to draw: "_s + description());
    m_beingInitialized = false;
    publishSnapshot();
}

void RZPDFImprint::readStoredPoints(const QVariant &stored)
{
    if (stored.metaType() != QMetaType::fromType<QByteArray>()) {
        QBLogging::write(u"Ignoring stored control points of type %1"_s.arg(QString::fromLatin1(stored.typeName())));
        setBaseControlPointsFromPDFImprint();
        return;
    }
    const RZControlPointData::Decoded decoded = RZControlPointData::decode(stored.toByteArray());
    if (!decoded.points) {
        QBLogging::write(u"Ignoring stored control points: "_s + decoded.problem);
        setBaseControlPointsFromPDFImprint();
        return;
    }
    RZControlPoints points = *decoded.points;
    if (!m_pdfImprint->matrix().isIdentity())
        points.transform(m_pdfImprint->matrix());
    setControlPoints(points);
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

std::shared_ptr<RZPDFImprint> RZPDFImprint::imprintWithImageRep(const std::shared_ptr<const RZImageRep> &rep,
                                                                const std::shared_ptr<RZImprintPageLink> &page)
{
    const QRectF rect(QPointF(0, 0), rep->size());
    QByteArray data;
    const auto pdfPage = rep->document()->pageAtIndex(0);
    const QRectF pdfBox = pdfPage->hasCropBox() ? pdfPage->cropBox() : pdfPage->mediaBox();
    if (pdfBox.topLeft() == QPointF(0, 0)) {
        data = *rep->document()->dataRepresentation();
    } else {
        RZPDFImageRenderer renderer(rect);
        renderer.setImageRep(rep, QPointF(0, 0));
        data = renderer.dataWithPDFInsideRect(rect);
    }
    auto engineImprint = QBPDFImprint::imprintWithData(data, computeOriginOffsetWithPage(page.get(), QPointF(0, 0)));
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
    auto copied = newInstance(m_pdfImprint ? m_pdfImprint->copy() : nullptr);
    copied->m_beingInitialized = true;
    if (m_color)
        copied->setColor(m_color);
    copied->setControlPoints(m_points);
    if (m_locked)
        copied->setLocked(true);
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
    const QRectF b = drawnBounds();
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
    m_beingInitialized = false;
    // Leaving a page changes nothing to draw; the next page places the object again.
    if (page)
        resized();
}

void RZPDFImprint::setPageWithoutRedraw(const std::shared_ptr<RZImprintPageLink> &page)
{
    m_page = page;
    m_beingInitialized = true;
}

// --- Control points ---

void RZPDFImprint::setControlPoints(const RZControlPoints &points)
{
    m_points = points.isFinite() ? points : RZControlPoints::defaultPoints();
    pushControlPointsToPDFDictionary();
    resized();
}

void RZPDFImprint::setControlPointToPoint(QPointF point, qsizetype index)
{
    RZControlPoints points = m_points;
    points.setPoint(index, point);
    setControlPoints(points);
}

void RZPDFImprint::setRectControlPointsOrigin(QPointF origin, QPointF corner, float rotation)
{
    setControlPoints(RZControlPoints::rectangle(origin, corner));
    if (rotation != 0) {
        QTransform turn = QTransform::fromTranslate(-origin.x(), -origin.y());
        turn *= QTransform().rotate(rotation);
        turn *= QTransform::fromTranslate(origin.x(), origin.y());
        transform(turn);
    }
}

void RZPDFImprint::setBaseControlPointsFromPDFImprint()
{
    QPointF origin = m_pdfImprint ? m_pdfImprint->location() : QPointF();
    const QSizeF size = m_pdfImprint ? m_pdfImprint->size() : QSizeF(0, 0);
    const auto owner = pageLink();
    if (const auto box = owner ? owner->imprintSpaceBox() : std::nullopt) {
        if (owner->pageRotation() == 180)
            origin = QPointF(box->width() - (origin.x() + size.width()), box->height() - (origin.y() + size.height()));
        else
            origin -= box->topLeft();
    }
    setRectControlPointsOrigin(origin, origin + QPointF(size.width(), size.height()), 0);
}

void RZPDFImprint::normalizeRectangle()
{
    const QRectF b = drawnBounds();
    setRectControlPointsOrigin(b.topLeft(), b.bottomRight(), 0);
}

void RZPDFImprint::pushControlPointsToPDFDictionary()
{
    if (!m_pdfImprint)
        return;
    QVariantMap dictionary = m_pdfImprint->dictionary().value_or(QVariantMap());
    dictionary.insert(kControlPoints, RZControlPointData::encode(m_points));
    m_pdfImprint->setDictionary(dictionary);
}

// --- Geometry ---

QPointF RZPDFImprint::originForControlPoint(qsizetype index) const
{
    return m_points.at(m_points.indexOriginForControlPoint(index));
}

QRectF RZPDFImprint::selectionBoundsWithZoom(float zoom) const
{
    return RZControlPoints::rectExpandedForSelection(bounds(), zoom);
}

float RZPDFImprint::xPosition() const
{
    return m_points.isEmpty() ? 0 : float(m_points.at(0).x());
}

float RZPDFImprint::yPosition() const
{
    return m_points.isEmpty() ? 0 : float(m_points.at(0).y());
}

void RZPDFImprint::setXPosition(float x)
{
    transform(QTransform::fromTranslate(x - boundsWithRotation().rect.x(), 0));
    resized();
}

void RZPDFImprint::setYPosition(float y)
{
    transform(QTransform::fromTranslate(0, y - boundsWithRotation().rect.y()));
    resized();
}

void RZPDFImprint::setWidth(float width)
{
    const auto [rect, angle] = boundsWithRotation();
    setRectControlPointsOrigin(rect.topLeft(), rect.topLeft() + QPointF(width, rect.height()), angle);
    rerender();
}

void RZPDFImprint::setHeight(float height)
{
    const auto [rect, angle] = boundsWithRotation();
    setRectControlPointsOrigin(rect.topLeft(), rect.topLeft() + QPointF(rect.width(), height), angle);
    rerender();
}

QPointF RZPDFImprint::computeOriginOffsetWithPage(const RZImprintPageLink *page, QPointF origin)
{
    const auto offset = croppedOrigin(page);
    return offset ? origin + QPointF(double(float(offset->x())), double(float(offset->y()))) : origin;
}

QRectF RZPDFImprint::computeRectOriginOffsetWithinPage(const RZImprintPageLink *page, const QRectF &rect)
{
    const auto offset = croppedOrigin(page);
    return offset ? rect.translated(-*offset) : rect;
}

QPointF RZPDFImprint::computeOriginOffsetWith(QPointF origin) const
{
    return computeOriginOffsetWithPage(pageLink().get(), origin);
}

// --- Changing the shape ---

void RZPDFImprint::resized()
{
    const QRectF b = drawnBounds();
    placeEngineObject(computeOriginOffsetWith(b.topLeft()), b.size());
    // A drag holds the rendering back: the old content is shown at the new place meanwhile.
    if (m_dragType != 0)
        publishPlacement();
    rerender();
}

void RZPDFImprint::placeEngineObject(QPointF location, std::optional<QSizeF> size)
{
    // Setting writes through to an annotation's dictionary, so what already holds is left alone:
    // reading a page must not change it.
    const auto differs = [](double a, double b) { return std::abs(a - b) > 1e-6; };
    if (!m_pdfImprint)
        return;
    const QPointF old = m_pdfImprint->location();
    if (differs(old.x(), location.x()) || differs(old.y(), location.y()))
        m_pdfImprint->setLocation(location);
    const QSizeF oldSize = m_pdfImprint->size();
    if (size && (differs(oldSize.width(), size->width()) || differs(oldSize.height(), size->height())))
        m_pdfImprint->setSize(*size);
}

void RZPDFImprint::translateViaControlPoint(qsizetype index, QSizeF offset)
{
    if (m_points.isEmpty() || index < 0 || index >= m_points.count())
        return;
    m_points.translateViaControlPoint(index, offset);
    pushControlPointsToPDFDictionary();
    resized();
}

void RZPDFImprint::transform(const QTransform &transform)
{
    if (m_points.isEmpty())
        return;
    if (m_points.transform(transform)) {
        pushControlPointsToPDFDictionary();
        resized();
    }
}

void RZPDFImprint::alignToBounds()
{
    if (!m_capabilities.isPlainImageObject || m_points.count() != 4)
        return;
    const QRectF b = drawnBounds();
    m_points = RZControlPoints::rectangle(b.topLeft(), b.bottomRight());
}

void RZPDFImprint::scaleAroundTranslation(const QTransform &translation, const QTransform &scale)
{
    const float angle = boundsWithRotation().angle;
    QTransform m = translation;
    m *= QTransform().rotate(-angle);
    m *= scale;
    m *= QTransform().rotate(angle);
    m *= translation.inverted();
    const QRectF previous = drawnBounds();
    transform(m);
    if (m_dragType != 0)
        reportChange(previous);
}

void RZPDFImprint::fixTransform()
{
    if (m_capabilities.isPlainImageObject)
        m_points.roundToWholePoints();
    // The rounded points reach the dictionary also when the content needs no new rendering.
    pushControlPointsToPDFDictionary();
    if (m_pdfImprint) {
        const QRectF b = drawnBounds();
        placeEngineObject(computeOriginOffsetWith(b.topLeft()), std::nullopt);
        const auto document = m_pdfImprint->document();
        const auto content = document ? document->pageAtIndex(0) : nullptr;
        const QSizeF contentSize = content ? content->mediaBox().size() : QSizeF(-1, -1);
        // A plain picture still turned in its points has the turn yet to render.
        const bool turnPending = m_capabilities.isPlainImageObject && boundsWithRotation().angle != 0;
        const bool sameSize = std::abs(contentSize.width() - b.width()) < 1e-4
            && std::abs(contentSize.height() - b.height()) < 1e-4;
        if (sameSize && !turnPending) {
            publishSnapshot();
            return;
        }
    }
    rerenderInRect(drawnBounds());
}

void RZPDFImprint::size(QSizeF size, const QRectF &rect)
{
    const float sx = float(rect.width()) / float(size.width());
    const float sy = float(rect.height()) / float(size.height());
    double s = 1;
    if (sx < 1 || sy < 1) {
        s = std::min(sx, sy);
        transform(QTransform::fromScale(s, s));
    }
    const qint64 dx = qint64(rect.width() - size.width() * s) / 2;
    const qint64 dy = qint64(rect.height() - size.height() * s) / 2;
    transform(QTransform::fromTranslate(dx, dy));
    fixTransform();
}

void RZPDFImprint::fixCenterOfRect(const QRectF &rect, QPointF center, const QRectF &within)
{
    const QRectF b = drawnBounds();
    double dx = center.x() - rect.center().x();
    double dy = center.y() - rect.center().y();
    if (b.left() + dx < within.left())
        dx = within.left() - b.left();
    if (b.top() + dy < within.top())
        dy = within.top() - b.top();
    if (b.right() + dx > within.right())
        dx = within.right() - b.right();
    if (b.bottom() + dy > within.bottom())
        dy = within.bottom() - b.bottom();
    transform(QTransform::fromTranslate(dx, dy));
}

// --- Hit testing ---

QList<RZPDFImprint::CursorRect> RZPDFImprint::cursorRects(float zoom, QPointF pageOrigin) const
{
    using RZCursorTable::Cursor;
    const auto [unrotated, angle] = boundsWithRotation();
    if (!m_capabilities.canResize || std::abs(unrotated.width()) < 5 || std::abs(unrotated.height()) < 5)
        return {};
    const qsizetype n = m_points.count();
    const float a = angle - 44.99f;
    bool diagonal = (a >= 0 && a < 90) || (a >= 180 && a < 270);
    const float side = 7 / zoom;
    const auto corner = [&](qsizetype i) {
        return QRectF(m_points.at(i) - QPointF(3.5 / zoom, 3.5 / zoom) + pageOrigin, QSizeF(side, side));
    };
    QList<CursorRect> rects;
    for (qsizetype i = 0; i < n; ++i) {
        const Cursor cursor = n < 3 ? Cursor::NSEW : i > 3 ? Cursor::Crosshair : diagonal ? Cursor::NWSE : Cursor::NESW;
        rects.append({corner(i), cursor});
        if (n >= 3 && i <= 3) {
            QRectF band = corner(i).united(corner((i + 1) % n));
            if (std::abs(band.width() - side) <= 0.001)
                rects.append({band.adjusted(0, side, 0, -side), Cursor::ResizeLeftRight});
            else if (std::abs(band.height() - side) <= 0.001)
                rects.append({band.adjusted(side, 0, -side, 0), Cursor::ResizeUpDown});
        }
        diagonal = !diagonal;
    }
    return rects;
}

void RZPDFImprint::addIfSelected(RZCollector &collector)
{
    if (m_locked && !isAnnotation())
        return;
    if (layer() != collector.layer())
        return;
    const QRectF r = collector.rectValue();
    if (std::isnan(bounds().height()))
        return;
    // The outline's box: shifted by up to 4 units it is the most a point question can hit, so
    // most objects are answered without building the outline.
    const QRectF box = m_points.drawnBounds();
    const QPointF q = r.topLeft();
    const bool nearBox = q.x() >= box.left() - 4 && q.x() <= box.right() + 4 && q.y() >= box.top() - 4
        && q.y() <= box.bottom() + 4;
    if (nearBox) {
        QPainterPath path = boundsPath();
        path.setFillRule(Qt::WindingFill);
        for (const double dy : {-4.0, 0.0, 4.0}) {
            for (const double dx : {-4.0, 0.0, 4.0}) {
                if (path.translated(dx, dy).contains(q)) {
                    collector.addObject(shared_from_this());
                    return;
                }
            }
        }
    }
    const bool touches = r.left() <= box.right() && r.right() >= box.left() && r.top() <= box.bottom()
        && r.bottom() >= box.top();
    if (r.width() > 0 && r.height() > 0 && touches)
        collector.addObject(shared_from_this());
}

void RZPDFImprint::addIfControlPointSelected(RZCollector &collector)
{
    if (m_locked || layer() != collector.layer() || !m_capabilities.canResize)
        return;
    const QPointF q = collector.pointValue();
    const float zoom = collector.zoomFactor();
    if (controlPointIndexAt(q, zoom) >= 0 || controlSideIndexAt(q, zoom) >= 0)
        collector.addObject(shared_from_this());
}

// --- State ---

void RZPDFImprint::setColor(const std::optional<QBPDFColor> &color)
{
    m_color = color;
    rerender();
}

qint32 RZPDFImprint::layer() const
{
    return m_pdfImprint && m_pdfImprint->flatten() ? -1 : 0;
}

void RZPDFImprint::setFlatten(bool flatten)
{
    if (m_pdfImprint)
        m_pdfImprint->setFlatten(flatten);
}

bool RZPDFImprint::isAnnotation() const
{
    return m_pdfImprint && m_pdfImprint->imprintType() == 2;
}

void RZPDFImprint::doneInitialization()
{
    m_beingInitialized = false;
    rerender();
}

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

bool RZPDFImprint::isFormWidget() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationWidget>(m_pdfImprint) != nullptr;
}

bool RZPDFImprint::readOnly() const
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(m_pdfImprint);
    return widget && (widget->fieldReadOnly() || widget->readOnly());
}

bool RZPDFImprint::isHiddenForScreen() const
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(m_pdfImprint);
    return annotation && (annotation->isHidden() || annotation->isNoView());
}

bool RZPDFImprint::isAlwaysHidden() const
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(m_pdfImprint);
    return annotation && annotation->isHidden();
}

// --- Content ---

void RZPDFImprint::rerender()
{
    rerenderInRect(drawnBounds());
}

QVariantMap RZPDFImprint::storedDictionary() const
{
    QVariantMap dictionary{{kControlPoints, RZControlPointData::encode(m_points)}, {kLocked, m_locked}};
    if (m_color)
        dictionary.insert(kColor, QVariant::fromValue(*m_color));
    return dictionary;
}

void RZPDFImprint::rerenderInRect(const QRectF &frame)
{
    if (renderingHeldBack() || !m_pdfImprint)
        return;
    std::shared_ptr<QBPDFDocument> source = m_pdfImprint->document();
    const auto sourcePage = source ? source->pageAtIndex(0) : nullptr;
    if (!sourcePage || frame.width() <= 0 || frame.height() <= 0)
        return;
    if (sourcePage->hasImprints())
        source = QBPDFDocument::initWithData(source->dataRepresentationForUpdatedDocument());
    const auto [unrotated, angle] = boundsWithRotation();
    QTransform turn;
    if (angle != 0) {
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
    installContent(renderer.dataWithPDFInsideRect(frame), frame);
}

void RZPDFImprint::installContent(const QByteArray &data, const QRectF &frame)
{
    const auto content = QBPDFDocument::initWithData(data);
    if (!content) {
        QBLogging::write(u"Could not render page object content again: "_s + description());
        return;
    }
    m_pdfImprint->setDocument(content);
    // A plain picture keeps no turn in its points once the turn is in its content (held back
    // while rendering is, so a turn made during a drag reaches the content first).
    alignToBounds();
    m_pdfImprint->setDictionary(storedDictionary());
    m_pdfImprint->setSize(frame.size());
    const auto owner = pageLink();
    const auto offset = owner ? owner->imprintSpaceBox() : std::nullopt;
    m_pdfImprint->setLocation(frame.topLeft() + (offset ? offset->topLeft() : QPointF()));
    const auto previous = snapshot();
    publishSnapshot();
    reportChange(previous ? previous->bounds : frame);
}

void RZPDFImprint::replaceContent(const QByteArray &pdfData)
{
    if (const auto content = QBPDFDocument::initWithData(pdfData))
        m_pdfImprint->setDocument(content);
}

void RZPDFImprint::setImageRep(const std::shared_ptr<const RZImageRep> &rep)
{
    m_imageRep = rep;
    if (!m_pdfImprint || !rep)
        return;
    const QRectF b = bounds();
    RZPDFImageRenderer renderer(b);
    renderer.setImageRep(rep, b.topLeft());
    replaceContent(renderer.dataWithPDFInsideRect(b));
    m_pdfImprint->setDictionary({});
    m_pdfImprint->removeFileName();
    m_pdfImprint->setDictionary(storedDictionary());
    rerender();
}

bool RZPDFImprint::setImageData(const QByteArray &data, QString *error)
{
    const auto rep = RZImageRep::fromData(data, error);
    if (!rep || !m_pdfImprint)
        return false;
    const QRectF b = bounds();
    RZPDFImageRenderer renderer(b);
    renderer.setImageRep(rep, b.topLeft());
    replaceContent(renderer.dataWithPDFInsideRect(b));
    m_pdfImprint->setDictionary({});
    rerender();
    m_imageRep.reset();
    return true;
}

QByteArray RZPDFImprint::imageData() const
{
    const auto document = m_pdfImprint ? m_pdfImprint->document() : nullptr;
    const auto data = document ? document->dataRepresentation() : nullptr;
    return data ? *data : QByteArray();
}

void RZPDFImprint::reportChange(const QRectF &previous)
{
    if (const auto owner = pageLink())
        owner->imprintChanged(shared_from_this(), drawnBounds(), previous);
}

// --- Reading from other threads ---

void RZPDFImprint::publishSnapshot()
{
    publish(searchStringRep());
}

void RZPDFImprint::publishPlacement()
{
    const auto previous = snapshot();
    publish(previous ? previous->searchText : QString());
}

void RZPDFImprint::publish(const QString &searchText)
{
    static std::atomic<quint64> serials = 0;
    auto snapshot = std::make_shared<RZImprintSnapshot>();
    snapshot->serial = ++serials;
    snapshot->searchText = searchText;
    draw(snapshot->drawing);
    snapshot->bounds = drawnBounds();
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
    if (haystack.isEmpty() || text.isEmpty())
        return std::nullopt;
    QList<SearchHit> hits;
    for (qsizetype at = haystack.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = haystack.indexOf(text, at + text.size(), Qt::CaseInsensitive))
        hits.append({at, haystack});
    return hits.isEmpty() ? std::nullopt : std::optional(hits);
}

int RZPDFImprint::locationCompare(const RZPDFImprint &other) const
{
    const QPointF mine = m_pdfImprint ? m_pdfImprint->location() : QPointF();
    const QPointF theirs = other.m_pdfImprint ? other.m_pdfImprint->location() : QPointF();
    if (mine.y() != theirs.y())
        return mine.y() > theirs.y() ? -1 : 1;
    if (mine.x() != theirs.x())
        return mine.x() < theirs.x() ? -1 : 1;
    return 0;
}
