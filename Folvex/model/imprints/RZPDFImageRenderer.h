#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QByteArray>
#include <QRectF>
#include <QTransform>
#include <memory>
#include <optional>

class RZImageRep;
class RZOnePagePDF;

// Draws one picture off screen into one-page PDF data, composing in PDF itself: a PDF source
// becomes a Form XObject placed with a "cm" (a form this renderer made before is re-placed, not
// nested again), a bitmap an image XObject (JPEG bytes pass through as DCT). Nothing is redrawn
// or resampled, so moving, scaling or turning an object loses nothing. Made per rendering; any
// thread, one at a time.
class RZPDFImageRenderer
{
public:
    // The drawing space is the page space of the objects; the picture is drawn at the frame's
    // size unless setImagedSize says otherwise.
    explicit RZPDFImageRenderer(const QRectF &frame) : m_imagedSize(frame.size()) { }

    // The picture, its natural area's lower-left corner at `origin`.
    void setImageRep(const std::shared_ptr<const RZImageRep> &rep, QPointF origin);
    // The size the picture is drawn at (a negative height turns it upside down).
    void setImagedSize(QSizeF size) { m_imagedSize = size; }
    // The picture's natural size when it differs from the picture's own.
    void setImageSize(QSizeF size) { m_realImageSize = size; }
    // Its alpha is the opacity of a drawn bitmap.
    void setColor(const std::optional<QBPDFColor> &color) { m_color = color; }
    // Applied after the placement (a turn about the object's first control point).
    void setTransform(const QTransform &transform) { m_transform = transform; }

    // One page the size of `rect` showing that part of the drawing space; empty when there is no
    // picture or the PDF source cannot be read.
    QByteArray dataWithPDFInsideRect(const QRectF &rect) const;

    // The name under which the drawn object sits in the page's resources.
    static constexpr const char *kSourceName = "FolvexSource";

private:
    // From the picture's unit (its box for a PDF, the unit square for a bitmap), whose natural
    // size is `natural`, to the page of `rect`.
    QTransform placement(const QRectF &unit, QSizeF natural, const QRectF &rect) const;
    QByteArray pdfSourceData(const QRectF &rect) const;
    QByteArray bitmapData(const QRectF &rect) const;

    std::shared_ptr<const RZImageRep> m_rep;
    QPointF m_origin;
    QSizeF m_imagedSize;
    QSizeF m_realImageSize;
    std::optional<QBPDFColor> m_color;
    QTransform m_transform;
};
