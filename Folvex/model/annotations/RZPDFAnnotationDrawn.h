#pragma once

#include "model/annotations/RZPDFAnnotation.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QList>
#include <QPainterPath>
#include <optional>

class DrawnEngine;

// What squares and circles, lines, ink and polygons share: colour, interior colour, border width
// and dash kept in the engine annotation, a note window, and drawing their own path when the
// file gives no appearance (or an edit dropped it). Each kind fills in its row of the table
// below and its path; the stored points (/L, /InkList, /Vertices) are in the file's space and
// are moved into page-object space by the cropped media box's origin before they are drawn.
class RZPDFAnnotationDrawn : public RZPDFAnnotation
{
public:
    // How a change of one colour's transparency reaches the other.
    enum class Coupling {
        // An alpha strictly between 0 and 1 passes to the other colour (shapes).
        partialAlphaPasses,
        // An opaque colour takes the other's alpha; a translucent one gives its own (lines).
        opaqueTakesOther,
        // No interior colour (ink, polygons).
        none,
    };
    struct Family
    {
        Coupling coupling = Coupling::none;
        bool cachedForScreen = false;
        // Moving or resizing while loading leaves the stored points alone (ink, polygons).
        bool keepsPointsWhileLoading = false;
        // A fresh appearance is written when an edit dropped the stored one (shapes).
        bool appearanceAtSave = false;
    };

    ~RZPDFAnnotationDrawn() override;

    bool supportsPopups() const override { return true; }

    // The border width; a negative or unreadable width counts as 0 (nothing stroked).
    double strokeWidthF() const;
    void setStrokeWidthF(double width);
    // The dash as stored; none for one value or less.
    QList<double> patternArray() const;
    void setPatternArray(const QList<double> &pattern);
    std::optional<QBPDFColor> color() const { return storedForm().color(); }
    void setColor(const std::optional<QBPDFColor> &color);
    std::optional<QBPDFColor> fillColor() const { return m_fillColor; }
    void setFillColor(const std::optional<QBPDFColor> &color);

    // A pen of `width` in `color` with the dash lengths in page units (solid for a dash that
    // cannot be drawn), flat caps and mitred joins as PDF strokes.
    static QPen pagePen(const QBPDFColor &color, double width, const QList<double> &pattern);

    // The kind's own outline in page-object space.
    virtual QPainterPath bezierPath() const = 0;
    // The stored appearance when there is one, else the kind's own drawing.
    void draw(RZImprintDrawing &drawing) const override;
    void rerenderInRect(const QRectF &frame) override;
    void prepareToSave() override;

    QByteArray ownAppearanceData() const override;

    // A point of the file's space in page-object space and back.
    QPointF imprintPointFromPDF(QPointF point) const;
    QPointF pdfPointFromImprint(QPointF point) const;

protected:
    RZPDFAnnotationDrawn(const std::shared_ptr<QBPDFAnnotation> &annotation,
                         const std::shared_ptr<RZImprintPageLink> &page, const Family &family);
    // Reads colours and width from the engine without writing anything back; called last by
    // each kind's constructor, once its geometry is in place.
    void finishLoading();
    // Draws the kind's path: filled with the interior colour when it has one, stroked when the
    // width is above 0.
    virtual void drawOwn(RZImprintDrawing &drawing) const;
    // The stroke pen at the current width, colour and dash (dash lengths in page units).
    QPen strokePen() const;
    // The engine changed: draw again, tell the page, remember that the file's appearance went.
    void engineEdited();
    // A copy writes a fresh appearance at save when it has none.
    void markCopied() { m_appearanceDropped = true; }

    // Ink and polygons keep their stored points while they are loaded.
    class Geometry : public RZPDFAnnotation::Geometry
    {
    public:
        Geometry(RZPDFAnnotationDrawn &annotation) : RZPDFAnnotation::Geometry(annotation), m_drawn(annotation) { }
        void resized() override;
        // The stored rectangle: a line's or a stroke's points lie inside it, with room for the
        // width and endings that its appearance draws.
        QRectF appearanceBox() const override;

    private:
        RZPDFAnnotationDrawn &m_drawn;
    };

private:
    void setColorCoupled(std::optional<QBPDFColor> color);
    void setFillColorCoupled(std::optional<QBPDFColor> color);
    bool hasNormalAppearance() const;
    // The own drawing as content in the file's space, in opaque colours; empty when it draws
    // nothing.
    QByteArray ownAppearance() const;
    QRectF storedRect() const;
    void writeAppearance();

    Family m_family;
    std::unique_ptr<DrawnEngine> m_engine;
    std::optional<QBPDFColor> m_fillColor;
    bool m_appearanceDropped = false;
};
