/*
 * Holds the control points that give a page object its shape and carries changes of them to the
 * stored dictionary, the engine object and the content. The usual path is to change m_points, push
 * them to the dictionary and call resized, which places the engine object and asks ImprintContent
 * for a rendering. During a drag that rendering is held back; fixTransform settles the points and
 * renders if the content no longer fits. Points are in imprint space and engine locations in page
 * space, apart by the corner of the page's box. Hit tests answer by adding the object to a
 * collector.
 */
#include "model/imprints/ImprintGeometry.h"

#include "model/imprints/ImprintStoredForm.h"
#include "model/imprints/RZCollector.h"
#include "model/imprints/RZImprintPageLink.h"
#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <cmath>

namespace {

std::optional<QPointF> croppedOrigin(const RZImprintPageLink *page)
{
    if (!page)
        return std::nullopt;
    const auto box = page->imprintSpaceBox();
    return box ? std::optional<QPointF>(box->topLeft()) : std::nullopt;
}

} // namespace

// --- Control points ---

void ImprintGeometry::setControlPoints(const RZControlPoints &points)
{
    // One NaN or infinite coordinate discards the whole set, and the default points take its
    // place, so that it reaches neither the dictionary nor the engine object.
    m_points = points.isFinite() ? points : RZControlPoints::defaultPoints();
    m_imprint.storedForm().pushControlPointsToPDFDictionary();
    resized();
}

void ImprintGeometry::setControlPointToPoint(QPointF point, qsizetype index)
{
    RZControlPoints points = m_points;
    points.setPoint(index, point);
    setControlPoints(points);
}

void ImprintGeometry::setRectControlPointsOrigin(QPointF origin, QPointF corner, float rotation)
{
    setControlPoints(RZControlPoints::rectangle(origin, corner));
    if (rotation != 0) {
        // Turns about origin, not about the centre: origin is moved to (0, 0), the turn made, and
        // the move undone. For a rectangle from (10, 10) to (30, 20) at 90 degrees, the far corner
        // goes through (20, 10) and (-10, 20) to (0, 30).
        QTransform turn = QTransform::fromTranslate(-origin.x(), -origin.y());
        turn *= QTransform().rotate(rotation);
        turn *= QTransform::fromTranslate(origin.x(), origin.y());
        transform(turn);
    }
}

RZControlPoints ImprintGeometry::basePointsFromPDFImprint() const
{
    const auto engine = m_imprint.pdfImprint();
    QPointF origin = engine ? engine->location() : QPointF();
    const QSizeF size = engine ? engine->size() : QSizeF(0, 0);
    const auto owner = m_imprint.pageLink();
    if (const auto box = owner ? owner->imprintSpaceBox() : std::nullopt) {
        // A page turned by 180 degrees counts from the opposite corner. With a box of 600 by 800,
        // an object of 200 by 100 at (50, 100) gets the origin (600 - 250, 800 - 200) = (350,
        // 600).
        if (owner->pageRotation() == 180)
            origin = QPointF(box->width() - (origin.x() + size.width()), box->height() - (origin.y() + size.height()));
        else
            origin -= box->topLeft();
    }
    return RZControlPoints::rectangle(origin, origin + QPointF(size.width(), size.height()));
}

void ImprintGeometry::normalizeRectangle()
{
    const QRectF b = drawnBounds();
    setRectControlPointsOrigin(b.topLeft(), b.bottomRight(), 0);
}

// --- Bounds ---

QPointF ImprintGeometry::originForControlPoint(qsizetype index) const
{
    return m_points.at(m_points.indexOriginForControlPoint(index));
}

QRectF ImprintGeometry::selectionBoundsWithZoom(float zoom) const
{
    return RZControlPoints::rectExpandedForSelection(bounds(), zoom);
}

float ImprintGeometry::xPosition() const
{
    return m_points.isEmpty() ? 0 : float(m_points.at(0).x());
}

float ImprintGeometry::yPosition() const
{
    return m_points.isEmpty() ? 0 : float(m_points.at(0).y());
}

void ImprintGeometry::setXPosition(float x)
{
    transform(QTransform::fromTranslate(x - boundsWithRotation().rect.x(), 0));
    resized();
}

void ImprintGeometry::setYPosition(float y)
{
    transform(QTransform::fromTranslate(0, y - boundsWithRotation().rect.y()));
    resized();
}

void ImprintGeometry::setWidth(float width)
{
    const auto [rect, angle] = boundsWithRotation();
    // Rebuilt from the unturned rectangle and then turned again, so the width changes along the
    // object's own axis and the corner it turns about stays put.
    setRectControlPointsOrigin(rect.topLeft(), rect.topLeft() + QPointF(width, rect.height()), angle);
    m_imprint.content().rerender();
}

void ImprintGeometry::setHeight(float height)
{
    const auto [rect, angle] = boundsWithRotation();
    setRectControlPointsOrigin(rect.topLeft(), rect.topLeft() + QPointF(rect.width(), height), angle);
    m_imprint.content().rerender();
}

QPointF ImprintGeometry::computeOriginOffsetWithPage(const RZImprintPageLink *page, QPointF origin)
{
    const auto offset = croppedOrigin(page);
    // From imprint space to page space the corner is added; computeRectOriginOffsetWithinPage goes
    // the other way and subtracts it. Without a page or a box both return their input.
    return offset ? origin + QPointF(double(float(offset->x())), double(float(offset->y()))) : origin;
}

QRectF ImprintGeometry::computeRectOriginOffsetWithinPage(const RZImprintPageLink *page, const QRectF &rect)
{
    const auto offset = croppedOrigin(page);
    return offset ? rect.translated(-*offset) : rect;
}

QPointF ImprintGeometry::computeOriginOffsetWith(QPointF origin) const
{
    return computeOriginOffsetWithPage(m_imprint.pageLink().get(), origin);
}

// --- Changing the shape ---

void ImprintGeometry::resized()
{
    const QRectF b = drawnBounds();
    placeEngineObject(computeOriginOffsetWith(b.topLeft()), b.size());
    // A drag holds the rendering back: the old content is shown at the new place meanwhile.
    if (m_imprint.dragType() != 0)
        m_imprint.publishPlacement();
    m_imprint.content().rerender();
}

void ImprintGeometry::placeEngineObject(QPointF location, std::optional<QSizeF> size)
{
    // Setting writes through to an annotation's dictionary, so what already holds is left alone:
    // reading a page must not change it.
    const auto differs = [](double a, double b) { return std::abs(a - b) > 1e-6; };
    const auto engine = m_imprint.pdfImprint();
    if (!engine)
        return;
    const QPointF old = engine->location();
    if (differs(old.x(), location.x()) || differs(old.y(), location.y()))
        engine->setLocation(location);
    const QSizeF oldSize = engine->size();
    if (size && (differs(oldSize.width(), size->width()) || differs(oldSize.height(), size->height())))
        engine->setSize(*size);
}

void ImprintGeometry::translateViaControlPoint(qsizetype index, QSizeF offset)
{
    if (m_points.isEmpty() || index < 0 || index >= m_points.count())
        return;
    m_points.translateViaControlPoint(index, offset);
    m_imprint.storedForm().pushControlPointsToPDFDictionary();
    resized();
}

void ImprintGeometry::transform(const QTransform &transform)
{
    if (m_points.isEmpty())
        return;
    // If the points do not take the transform, nothing is written or rendered.
    if (m_points.transform(transform)) {
        m_imprint.storedForm().pushControlPointsToPDFDictionary();
        resized();
    }
}

void ImprintGeometry::alignToBounds()
{
    if (!m_imprint.capabilities().isPlainImageObject || m_points.count() != 4)
        return;
    const QRectF b = drawnBounds();
    // Assigned directly: setControlPoints would call resized and ask for another rendering while
    // install is still at work. install writes the dictionary right afterwards.
    m_points = RZControlPoints::rectangle(b.topLeft(), b.bottomRight());
}

void ImprintGeometry::scaleAroundTranslation(const QTransform &translation, const QTransform &scale)
{
    const float angle = boundsWithRotation().angle;
    // Later factors act later: the fixed point is moved to zero, the object turned upright, scaled
    // along its own axes, turned back and moved back. At 90 degrees, with a shift of (-10, -10)
    // and a scale of 2 by 1, the point (10, 30) goes through (0, 20), (20, 0), (40, 0) and (0, 40)
    // to (10, 50).
    QTransform m = translation;
    m *= QTransform().rotate(-angle);
    m *= scale;
    m *= QTransform().rotate(angle);
    m *= translation.inverted();
    const QRectF previous = drawnBounds();
    transform(m);
    if (m_imprint.dragType() != 0)
        m_imprint.reportChange(previous);
}

void ImprintGeometry::fixTransform()
{
    const bool plain = m_imprint.capabilities().isPlainImageObject;
    if (plain)
        m_points.roundToWholePoints();
    // The rounded points reach the dictionary also when the content needs no new rendering.
    m_imprint.storedForm().pushControlPointsToPDFDictionary();
    if (const auto engine = m_imprint.pdfImprint()) {
        const QRectF b = drawnBounds();
        placeEngineObject(computeOriginOffsetWith(b.topLeft()), std::nullopt);
        const auto document = engine->document();
        const auto content = document ? document->pageAtIndex(0) : nullptr;
        const QSizeF contentSize = content ? content->mediaBox().size() : QSizeF(-1, -1);
        // A plain picture still turned in its points has the turn yet to render.
        const bool turnPending = plain && boundsWithRotation().angle != 0;
        const bool sameSize = std::abs(contentSize.width() - b.width()) < 1e-4
            && std::abs(contentSize.height() - b.height()) < 1e-4;
        // A move alone needs no rendering: content of 200 by 100 still fits bounds of that size
        // elsewhere, and a new snapshot is enough. A square turned by 90 degrees has matching
        // sides too, which is why turnPending is asked as well.
        if (sameSize && !turnPending) {
            m_imprint.publishSnapshot();
            return;
        }
    }
    m_imprint.rerenderInRect(drawnBounds());
}

void ImprintGeometry::size(QSizeF size, const QRectF &rect)
{
    const float sx = float(rect.width()) / float(size.width());
    const float sy = float(rect.height()) / float(size.height());
    double s = 1;
    // Shrinks but does not enlarge. A size of 400 by 200 in a rect of 200 by 200 gives the ratios
    // 0.5 and 1, so s is 0.5 and the shape becomes 200 by 100; dx is then 0 and dy 50.
    if (sx < 1 || sy < 1) {
        s = std::min(sx, sy);
        transform(QTransform::fromScale(s, s));
    }
    const qint64 dx = qint64(rect.width() - size.width() * s) / 2;
    const qint64 dy = qint64(rect.height() - size.height() * s) / 2;
    transform(QTransform::fromTranslate(dx, dy));
    fixTransform();
}

void ImprintGeometry::fixCenterOfRect(const QRectF &rect, QPointF center, const QRectF &within)
{
    const QRectF b = drawnBounds();
    double dx = center.x() - rect.center().x();
    double dy = center.y() - rect.center().y();
    if (b.left() + dx < within.left())
        dx = within.left() - b.left();
    if (b.top() + dy < within.top())
        dy = within.top() - b.top();
    // Right and bottom are tested after left and top, and so win when the shape is larger than
    // within. For a shape from 100 to 300, a dx of 400 and a right limit of 600, the edge would
    // reach 700, so dx becomes 300.
    if (b.right() + dx > within.right())
        dx = within.right() - b.right();
    if (b.bottom() + dy > within.bottom())
        dy = within.bottom() - b.bottom();
    transform(QTransform::fromTranslate(dx, dy));
}

// --- Handles and hit testing ---

QList<ImprintGeometry::CursorRect> ImprintGeometry::cursorRects(float zoom, QPointF pageOrigin) const
{
    using RZCursorTable::Cursor;
    const auto [unrotated, angle] = boundsWithRotation();
    if (!m_imprint.capabilities().canResize || std::abs(unrotated.width()) < 5 || std::abs(unrotated.height()) < 5)
        return {};
    const qsizetype n = m_points.count();
    const float a = angle - 44.99f;
    // Upright, a is -44.99 and the first corner gets the NESW cursor; at 45 degrees it gets NWSE.
    // The flag flips from corner to corner.
    bool diagonal = (a >= 0 && a < 90) || (a >= 180 && a < 270);
    // Divided by the zoom so that a handle keeps its size on the screen: at zoom 2 it is 3.5
    // units.
    const float side = 7 / zoom;
    const auto corner = [&](qsizetype i) {
        return QRectF(m_points.at(i) - QPointF(3.5 / zoom, 3.5 / zoom) + pageOrigin, QSizeF(side, side));
    };
    QList<CursorRect> rects;
    for (qsizetype i = 0; i < n; ++i) {
        const Cursor cursor = n < 3 ? Cursor::NSEW : i > 3 ? Cursor::Crosshair : diagonal ? Cursor::NWSE : Cursor::NESW;
        rects.append({corner(i), cursor});
        if (n >= 3 && i <= 3) {
            // The union of two neighbouring handles is as narrow as one handle when the edge is
            // upright or level; slanted edges get no band. Cutting a handle's length off both ends
            // keeps it clear of the corners: for an edge from (0, 0) to (100, 0) at zoom 1, -3.5
            // to 103.5 becomes 3.5 to 96.5.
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

void ImprintGeometry::addIfSelected(RZCollector &collector)
{
    // A lock keeps a plain object from being picked, but not an annotation;
    // addIfControlPointSelected refuses the handles of both.
    if (m_imprint.storedForm().locked() && !m_imprint.storedForm().isAnnotation())
        return;
    if (m_imprint.layer() != collector.layer())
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
        // Nine copies of the outline give it a margin of 4 units: for an outline from 100 to 200,
        // a point at 97 is hit by the copy that runs from 96 to 196. The return at the first hit
        // keeps the object from being added twice.
        for (const double dy : {-4.0, 0.0, 4.0}) {
            for (const double dx : {-4.0, 0.0, 4.0}) {
                if (path.translated(dx, dy).contains(q)) {
                    collector.addObject(m_imprint.shared_from_this());
                    return;
                }
            }
        }
    }
    const bool touches = r.left() <= box.right() && r.right() >= box.left() && r.top() <= box.bottom()
        && r.bottom() >= box.top();
    // A rectangle without area is a point question, answered above. One with area takes an object
    // whose box it meets, edges included, even where it misses the outline itself.
    if (r.width() > 0 && r.height() > 0 && touches)
        collector.addObject(m_imprint.shared_from_this());
}

void ImprintGeometry::addIfControlPointSelected(RZCollector &collector)
{
    if (m_imprint.storedForm().locked() || m_imprint.layer() != collector.layer() || !m_imprint.capabilities().canResize)
        return;
    const QPointF q = collector.pointValue();
    const float zoom = collector.zoomFactor();
    if (controlPointIndexAt(q, zoom) >= 0 || controlSideIndexAt(q, zoom) >= 0)
        collector.addObject(m_imprint.shared_from_this());
}
