#pragma once

#include <QByteArray>
#include <QRectF>
#include <QTransform>
#include <memory>

class RZImageRep;

// Draws one picture off screen into one-page PDF data, composing in PDF itself: the picture's
// page becomes a Form XObject placed with a "cm" (an object this renderer placed before is
// placed again, not nested once more). Nothing is redrawn or resampled, so moving, scaling or
// turning an object loses nothing. Made per rendering; any thread, one at a time.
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
    // Applied after the placement (a turn about the object's first control point).
    void setTransform(const QTransform &transform) { m_transform = transform; }

    // One page the size of `rect` showing that part of the drawing space; empty when there is no
    // picture or the PDF source cannot be read.
    QByteArray dataWithPDFInsideRect(const QRectF &rect) const;

    // The name under which the drawn object sits in the page's resources.
    static constexpr const char *kSourceName = "FolvexSource";

private:
    // From the picture's page, whose visible box is `box`, to the page of `rect`.
    QTransform placement(const QRectF &box, const QRectF &rect) const;

    std::shared_ptr<const RZImageRep> m_rep;
    QPointF m_origin;
    QSizeF m_imagedSize;
    QSizeF m_realImageSize;
    QTransform m_transform;
};
