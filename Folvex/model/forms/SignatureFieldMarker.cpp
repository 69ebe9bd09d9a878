/*
 * Computes the geometry and state of a signature field's marker and stamp, as functions without
 * shared state. The marker runs from arms through path to strokeArea; the stamp is chosen by stamp
 * and put in place by stampPlacement, which takes its factor from stampScale. fittedRect places a
 * drawn signature on its own.
 */
#include "model/forms/SignatureFieldMarker.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace SignatureFieldMarker {

QColor color()
{
    return QColor::fromRgbF(104 / 255.0f, 148 / 255.0f, 215 / 255.0f);
}

std::optional<Arms> arms(const QSizeF &size)
{
    if (size.width() < 20 || size.height() < 20)
        return std::nullopt;
    // Both lengths depend on the width alone: 40 wide gives 16 and 8, 50 wide gives 16 and 12. The
    // wider horizontal arm starts only above 32, so two of them never meet along a side.
    return Arms{size.width() > 32 ? 16.0 : 8.0, size.width() > 48 ? 12.0 : 8.0};
}

QPainterPath path(const QRectF &bounds)
{
    QPainterPath marker;
    const auto arm = arms(bounds.size());
    if (!arm) {
        marker.addRect(bounds);
        return marker;
    }
    const double x = bounds.left(), y = bounds.top(), w = bounds.width(), hgt = bounds.height();
    const double h = arm->horizontal, v = arm->vertical;
    // Each bracket is one sub-path through its corner, so the stroker joins the two arms there
    // instead of capping them.
    const auto bracket = [&marker](QPointF from, QPointF corner, QPointF to) {
        marker.moveTo(from);
        marker.lineTo(corner);
        marker.lineTo(to);
    };
    bracket({x, y + v}, {x, y}, {x + h, y});
    bracket({x, y + hgt - v}, {x, y + hgt}, {x + h, y + hgt});
    bracket({x + w, y + v}, {x + w, y}, {x + w - h, y});
    bracket({x + w, y + hgt - v}, {x + w, y + hgt}, {x + w - h, y + hgt});
    return marker;
}

QPainterPath strokeArea(const QRectF &bounds)
{
    QPainterPathStroker stroker;
    stroker.setWidth(kLineWidth);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath clip;
    clip.addRect(bounds);
    // The path runs along the field's edge, so half of the 2-point stroke falls outside; the clip
    // leaves the inner 1 point.
    return stroker.createStroke(path(bounds)).intersected(clip);
}

double stampScale(const QSizeF &size)
{
    // 112 and 22 are the stamp's width and height plus the 2-point inset. A field 56 wide gives
    // 0.5; if it is only 8.8 high, 22 * 0.5 = 11 does not fit and the factor drops to 0.4.
    double s = size.width() < 112 ? size.width() / 112 : 1;
    if (22 * s > size.height())
        s = std::min(s, size.height() / 22);
    return s;
}

QTransform stampPlacement(const QRectF &bounds, double stampWidth)
{
    const double s = stampScale(bounds.size());
    // Scaling comes first, so the offset is in page units and the inset stays 2 points at any
    // scale. With y up, bottom() is the field's upper edge: a 200 by 50 field at the origin puts a
    // 110-wide stamp at (88, 28).
    return QTransform::fromScale(s, s)
           * QTransform::fromTranslate(bounds.right() - stampWidth * s - 2, bounds.bottom() - kStampHeight * s - 2);
}

QRectF fittedRect(const QRectF &field, const QSizeF &size)
{
    if (size.isEmpty())
        return {};
    // The tighter direction decides: a 200 by 50 drawing in a 100 by 50 field gets 0.5, becomes
    // 100 by 25 and sits 12.5 from the lower and upper edges. Smaller drawings are enlarged.
    const double k = std::min(field.width() / size.width(), field.height() / size.height());
    const QSizeF fitted = size * k;
    return QRectF(field.topLeft() + QPointF(field.width() - fitted.width(), field.height() - fitted.height()) / 2, fitted);
}

Stamp stamp(bool signedDigitally, std::optional<bool> valid)
{
    if (!signedDigitally)
        return Stamp::signHere;
    // An unset result means the signature has not been checked yet, which differs from a failed
    // check.
    if (!valid)
        return Stamp::none;
    return *valid ? Stamp::accepted : Stamp::rejected;
}

int stampType(Stamp stamp)
{
    switch (stamp) {
    case Stamp::signHere:
        return 11;
    case Stamp::accepted:
        return 8;
    case Stamp::rejected:
        return 10;
    case Stamp::none:
        break;
    }
    return 0;
}

QString stampName(Stamp stamp)
{
    switch (stamp) {
    case Stamp::signHere:
        return QStringLiteral("sign-here");
    case Stamp::accepted:
        return QStringLiteral("accepted");
    case Stamp::rejected:
        return QStringLiteral("rejected");
    case Stamp::none:
        break;
    }
    return QStringLiteral("none");
}

} // namespace SignatureFieldMarker
