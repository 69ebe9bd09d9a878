#pragma once

#include "model/imprints/RZPDFImprint.h"

class QBPDFAnnotation;
class QBPDFAnnotationPopup;

// The note indicator of an annotation that carries a note: the engine pop-up annotation shown
// as an 18 x 16 mark over its parent's top-right corner (below the bottom edge of a line that
// falls to the right). The indicator follows its parent, and a click on it selects the parent.
class RZPDFAnnotationPopup : public RZPDFImprint
{
public:
    static std::shared_ptr<RZPDFAnnotationPopup> imprintWith(const std::shared_ptr<QBPDFAnnotationPopup> &popup,
                                                             const std::shared_ptr<RZImprintPageLink> &page);

    // Whether the pop-up of `parent` shows as an indicator: a text note that has text shows it
    // itself.
    static bool showsIndicatorFor(const QBPDFAnnotation &parent);
    // Where the indicator goes for a parent with these control points (none: no parent).
    static QRectF noteRectFor(const std::optional<RZControlPoints> &parentPoints);

    ImprintKind kind() const override { return ImprintKind::popup; }
    std::shared_ptr<RZPDFImprint> parent() const { return m_parent.lock(); }
    // Moves the pop-up to `parent` (none detaches it), carrying the old parent's note text.
    void setParent(const std::shared_ptr<RZPDFImprint> &parent);
    QRectF noteRect() const { return m_noteRect; }
    // Places the indicator at the parent; the parent calls it after it moved.
    void updateNoteRect();

    // Handles on the indicator.
    void drawSelection(QPainter &painter, float zoom) const override;
    // The note indicator in its rectangle; nothing while the rectangle is empty.
    void draw(RZImprintDrawing &drawing) const override;
    // The picture of a note: a yellow sheet with a turned-down corner and lines of writing, at
    // twice the indicator's size in pixels.
    static const QImage &noteIndicator();

private:
    // Hit testing and the selection use the indicator's rectangle; a click on the indicator
    // collects the parent instead, once.
    class Geometry;

    RZPDFAnnotationPopup(const std::shared_ptr<QBPDFAnnotationPopup> &popup, const std::shared_ptr<RZImprintPageLink> &page);
    std::shared_ptr<QBPDFAnnotationPopup> enginePopup() const;

    std::weak_ptr<RZPDFImprint> m_parent;
    QString m_savedContents;
    QRectF m_noteRect;
};
