/*
 * Shows a pop-up annotation as a small mark whose rectangle is worked out from the parent's
 * control points, and uses that rectangle for bounds, hit tests, handles and drawing instead of
 * the one the engine stores. Changing the parent or resizing leads to updateNoteRect, which
 * recomputes the rectangle and publishes a new snapshot. The parent is held weakly, so the pop-up
 * does not keep it alive and each use must cope with its being gone.
 */
#include "model/imprints/RZPDFAnnotationPopup.h"

#include "model/imprints/RZCollector.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Narrowed to single precision, then to the nearest whole number, halves away from zero.
double whole(double value)
{
    // Halves move outwards on both sides of zero: 145.5 becomes 146 and -4.5 becomes -5.
    return std::round(double(float(value)));
}

} // namespace

class RZPDFAnnotationPopup::Geometry : public ImprintGeometry
{
public:
    explicit Geometry(RZPDFAnnotationPopup &popup) : ImprintGeometry(popup), m_popup(popup) { }

    QRectF bounds() const override { return m_popup.m_noteRect; }
    QRectF drawnBounds() const override { return m_popup.m_noteRect; }
    // The engine pop-up's rectangle is its note window's frame, which the note window keeps:
    // placed on a page again, the indicator only follows its parent.
    void resized() override { m_popup.updateNoteRect(); }

    QPainterPath boundsPath() const override
    {
        QPainterPath path;
        path.addRect(m_popup.m_noteRect);
        return path;
    }

    void addIfSelected(RZCollector &collector) override
    {
        // Comparing the count afterwards tells whether the base test collected the pop-up.
        const qsizetype before = collector.array().size();
        // The base test runs on the indicator: its points stand in for the stored ones meanwhile.
        const RZControlPoints stored = controlPoints();
        const QRectF r = m_popup.m_noteRect;
        setControlPointsNoSideEffects(RZControlPoints::rectangle(r.topLeft(), r.bottomRight()));
        ImprintGeometry::addIfSelected(collector);
        // Put back before the early return, so the stored points are restored whether or not the
        // test hit.
        setControlPointsNoSideEffects(stored);
        if (collector.array().size() == before)
            return;
        // The parent takes the pop-up's place in the selection. It may have been collected already
        // by its own hit test, hence the check against adding it twice; without a parent nothing
        // is left selected.
        collector.removeObject(m_popup.shared_from_this());
        const auto owner = m_popup.parent();
        if (owner && !collector.array().contains(owner))
            collector.addObject(owner);
    }

private:
    RZPDFAnnotationPopup &m_popup;
};

RZPDFAnnotationPopup::RZPDFAnnotationPopup(const std::shared_ptr<QBPDFAnnotationPopup> &popup,
                                           const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFImprint(popup, page)
{
    setGeometry(std::make_unique<Geometry>(*this));
    ImprintCapabilities &capabilities = capabilitiesToFill();
    capabilities.isUsedWithGuides = false;
    // Drawn directly on the main thread, never from a kept bitmap.
    capabilities.canBeCachedForScreen = false;
    capabilities.canDrawInBackground = false;
}

std::shared_ptr<RZPDFAnnotationPopup> RZPDFAnnotationPopup::imprintWith(const std::shared_ptr<QBPDFAnnotationPopup> &popup,
                                                                        const std::shared_ptr<RZImprintPageLink> &page)
{
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<RZPDFAnnotationPopup>(new RZPDFAnnotationPopup(popup, page));
}

std::shared_ptr<QBPDFAnnotationPopup> RZPDFAnnotationPopup::enginePopup() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationPopup>(pdfImprint());
}

bool RZPDFAnnotationPopup::showsIndicatorFor(const QBPDFAnnotation &parent)
{
    return parent.annotationType() != QBPDFAnnotationTypeText || parent.contents().isEmpty();
}

// For bounds at (100, 200) of 50 x 30, x is 100 + 50 - 4.5 = 145.5, rounded to 146, and y is 200 +
// 30 - 4 = 226, so the mark overlaps the top-right corner slightly. For a falling line with the
// same bounds y is 200 - 12 = 188, and the mark reaches up to 204, just over the bottom edge.
QRectF RZPDFAnnotationPopup::noteRectFor(const std::optional<RZControlPoints> &parentPoints)
{
    bool falling = false;
    QRectF b;
    if (parentPoints) {
        if (parentPoints->count() == 2) {
            const QPointF p0 = parentPoints->at(0);
            const QPointF p1 = parentPoints->at(1);
            // With y pointing up, the line falls when its right end is the lower one; the two
            // halves cover both orders of the end points.
            falling = (p1.x() > p0.x() && p0.y() > p1.y()) || (p0.x() > p1.x() && p1.y() > p0.y());
        }
        b = parentPoints->boundsWithRotation().rect;
    }
    const double x = whole(b.x() + b.width() - 4.5);
    const double y = falling ? whole(b.y() - 12) : whole(b.y() + b.height() - 4);
    return QRectF(x, y, 18, 16);
}

void RZPDFAnnotationPopup::updateNoteRect()
{
    const auto owner = parent();
    m_noteRect = noteRectFor(owner ? std::optional(owner->geometry().controlPoints()) : std::nullopt);
    // The snapshot carries the drawing and its bounds, so worker threads would keep the old
    // position without this.
    publishSnapshot();
}

void RZPDFAnnotationPopup::setParent(const std::shared_ptr<RZPDFImprint> &newParent)
{
    const auto popup = enginePopup();
    if (const auto old = parent()) {
        if (const auto oldEngine = std::dynamic_pointer_cast<QBPDFAnnotation>(old->pdfImprint())) {
            // The text is held here even when there is no new parent yet: detaching now and
            // attaching later still carries it over.
            m_savedContents = oldEngine->contents();
            oldEngine->setPopup(nullptr);
        }
    }
    const auto engineParent = newParent ? std::dynamic_pointer_cast<QBPDFAnnotation>(newParent->pdfImprint()) : nullptr;
    // The engine links both ways: the parent's pop-up follows.
    if (popup && popup->parent() != engineParent)
        popup->setParent(engineParent);
    // Set before updateNoteRect below, which reads the parent to place the mark.
    m_parent = newParent;
    // Null means that nothing was saved. An empty but non-null text is still handed on and
    // replaces what the new parent had.
    if (engineParent && !m_savedContents.isNull()) {
        engineParent->setContents(m_savedContents);
        // Forgotten once delivered, so a later attachment does not write the same old text over
        // another parent's note.
        m_savedContents = QString();
    }
    updateNoteRect();
}

void RZPDFAnnotationPopup::drawSelection(QPainter &painter, float zoom) const
{
    drawSelectionWithPoints(painter, zoom, RZControlPoints::rectangle(m_noteRect.topLeft(), m_noteRect.bottomRight()));
}

void RZPDFAnnotationPopup::draw(RZImprintDrawing &drawing) const
{
    // The rectangle is empty until updateNoteRect has run for the first time.
    if (!m_noteRect.isEmpty())
        drawing.addImage(noteIndicator(), m_noteRect);
}

const QImage &RZPDFAnnotationPopup::noteIndicator()
{
    // Painted once, on the first call; later calls share the same image, and the reference stays
    // valid from then on.
    static const QImage image = [] {
        QImage picture(36, 32, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor outline = QColor::fromRgbF(0.45f, 0.38f, 0.05f);
        QPainterPath sheet;
        sheet.moveTo(2, 2);
        sheet.lineTo(34, 2);
        sheet.lineTo(34, 22);
        sheet.lineTo(24, 30);
        sheet.lineTo(2, 30);
        sheet.closeSubpath();
        painter.setPen(QPen(outline, 1.5));
        painter.setBrush(QColor::fromRgbF(1, 0.9f, 0.3f));
        painter.drawPath(sheet);
        QPainterPath corner;
        // This triangle lies inside the sheet, along its cut-off corner, and is painted over it in
        // a darker yellow to look like the folded flap.
        corner.moveTo(34, 22);
        corner.lineTo(24, 22);
        corner.lineTo(24, 30);
        painter.setBrush(QColor::fromRgbF(0.9f, 0.75f, 0.2f));
        painter.drawPath(corner);
        painter.setPen(QPen(outline, 1.5));
        // The third line stops at 20 instead of 29 to stay clear of the flap, which starts at 24.
        for (const int y : {9, 15, 21})
            painter.drawLine(QPointF(7, y), QPointF(y == 21 ? 20 : 29, y));
        return picture;
    }();
    return image;
}
