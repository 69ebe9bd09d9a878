#pragma once

#include "model/imprints/RZControlPoints.h"
#include "model/imprints/RZCursorTable.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <optional>

class RZCollector;
class RZImprintPageLink;
class RZPDFImprint;

// Where a page object stands and how it changes shape: its control points in imprint space
// (points from the lower-left corner of the page's cropped media box), the bounds they give,
// its handles and hit tests. Every change of the points is written into the object's stored
// form and engine object at once and, unless held back, its content is rendered again.
// Classes whose shape is not their points' box extend it. Main thread.
class ImprintGeometry
{
public:
    explicit ImprintGeometry(RZPDFImprint &imprint) : m_imprint(imprint) { }
    ImprintGeometry(const ImprintGeometry &) = delete;
    ImprintGeometry &operator=(const ImprintGeometry &) = delete;
    virtual ~ImprintGeometry() = default;

    // --- Control points ---
    const RZControlPoints &controlPoints() const { return m_points; }
    qsizetype nControlPoints() const { return m_points.count(); }
    // Sets the points (non-finite ones fall back to four points at (0, 0)), writes them into
    // the dictionary, and moves and sizes the engine object to them.
    void setControlPoints(const RZControlPoints &points);
    // Sets the points and nothing else.
    void setControlPointsNoSideEffects(const RZControlPoints &points) { m_points = points; }
    void setControlPointToPoint(QPointF point, qsizetype index);
    void setRectControlPointsOrigin(QPointF origin, QPointF corner, float rotation);
    // Rectangle points from the engine object's rectangle on the page.
    void setBaseControlPointsFromPDFImprint() { setControlPoints(basePointsFromPDFImprint()); }
    RZControlPoints basePointsFromPDFImprint() const;
    void normalizeRectangle();
    void makeDefaultControlPoints() { setControlPoints(RZControlPoints::defaultPoints()); }

    // --- Bounds (imprint space) ---
    virtual QPainterPath boundsPath() const { return m_points.boundsPath(); }
    // The object's box and the area it covers when drawn.
    virtual QRectF bounds() const { return drawnBounds(); }
    virtual QRectF drawnBounds() const { return m_points.drawnBounds(); }
    RZControlPoints::Rotated boundsWithRotation() const { return m_points.boundsWithRotation(); }
    // The box a stored appearance is fitted into, unturned.
    virtual QRectF appearanceBox() const { return boundsWithRotation().rect.normalized(); }
    QPointF centerPoint() const { return m_points.centerPoint(); }
    QPointF originForControlPoint(qsizetype index) const;
    QRectF selectionBoundsWithZoom(float zoom) const;
    float xPosition() const;
    float yPosition() const;
    float width() const { return float(boundsWithRotation().rect.width()); }
    float height() const { return float(boundsWithRotation().rect.height()); }
    void setXPosition(float x);
    void setYPosition(float y);
    void setWidth(float width);
    void setHeight(float height);

    // Imprint space to the engine page's space: plus the cropped media box origin (narrowed to
    // single precision); unchanged without a page.
    static QPointF computeOriginOffsetWithPage(const RZImprintPageLink *page, QPointF origin);
    // Engine page space to imprint space.
    static QRectF computeRectOriginOffsetWithinPage(const RZImprintPageLink *page, const QRectF &rect);
    QPointF computeOriginOffsetWith(QPointF origin) const;

    // --- Changing the shape ---
    // The engine object follows the drawn bounds; then the content is rendered again.
    virtual void resized();
    void translateViaControlPoint(qsizetype index, QSizeF offset);
    virtual void transform(const QTransform &transform);
    // Scales by `scale` in the object's own unrotated frame around `translation`.
    void scaleAroundTranslation(const QTransform &translation, const QTransform &scale);
    // After a drag: whole points for plain objects, the engine object placed, content rendered.
    void fixTransform();
    void sizeToFit(const QRectF &rect) { size(drawnBounds().size(), rect); }
    // Shrinks (never grows) an object of `size` to fit `rect`'s size and centres it in a
    // rectangle of that size at (0, 0).
    void size(QSizeF size, const QRectF &rect);
    // Moves the object so that `rect` would be centred on `center`, kept inside `within`.
    void fixCenterOfRect(const QRectF &rect, QPointF center, const QRectF &within);
    // Plain pictures: the points become the upright box of their drawn bounds.
    void alignToBounds();

    // --- Handles and hit testing ---
    int controlPointIndexAt(QPointF point, float zoom) const { return m_points.controlPointIndexAt(point, zoom); }
    int controlSideIndexAt(QPointF point, float zoom) const { return m_points.controlSideIndexAt(point, zoom); }
    // The resize cursors over the handles of the selected object at `zoom`, in the view's
    // coordinates where the page's rectangle starts at `pageOrigin`; none for objects that do
    // not resize or whose unrotated box is under 5 units wide or high.
    struct CursorRect
    {
        QRectF rect;
        RZCursorTable::Cursor cursor;
    };
    QList<CursorRect> cursorRects(float zoom, QPointF pageOrigin) const;
    // Adds the object when the collector's point (within 4 units) or band hits it.
    virtual void addIfSelected(RZCollector &collector);
    // Adds the object when the collector's point lies on one of its resize handles.
    void addIfControlPointSelected(RZCollector &collector);

protected:
    RZPDFImprint &imprint() const { return m_imprint; }

private:
    // Moves (and, given a size, sizes) the engine object where it is not there yet.
    void placeEngineObject(QPointF location, std::optional<QSizeF> size);

    RZPDFImprint &m_imprint;
    RZControlPoints m_points;
};
