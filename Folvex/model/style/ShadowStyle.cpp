/*
 * Keeps the values of a drop shadow, converts them from an offset and to and from text, and paints
 * the shadow. Painting moves the shape by the offset, maps it to device pixels, fills it into a
 * transparent image, blurs that image with repeated box passes and draws it back with the
 * painter's transform switched off. The blur works in whole device pixels, so its radius follows
 * the painter's scale as well as the one passed in.
 */
#include "model/style/ShadowStyle.h"

#include "model/imprints/RZColorStrings.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// One pass of a running-sum box blur of `radius` pixels along rows (or columns) of
// premultiplied ARGB pixels.
void boxBlur(QImage &image, int radius, bool alongRows)
{
    const int length = alongRows ? image.width() : image.height();
    const int lines = alongRows ? image.height() : image.width();
    // An odd window centres on its pixel: radius 2 averages 5 pixels, two on each side.
    const int window = 2 * radius + 1;
    // Results overwrite the line in place while the sums still have to subtract old values behind
    // the current pixel, so those are read from this copy.
    std::vector<quint32> copy(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int at) -> quint32 & {
            return reinterpret_cast<quint32 *>(image.scanLine(alongRows ? line : at))[alongRows ? at : line];
        };
        for (int at = 0; at < length; ++at)
            copy[std::size_t(at)] = pixel(at);
        int sums[4] = {};
        auto add = [&](int at, int sign) {
            // Pixels beyond the ends count as transparent: they add nothing, but the sum is still
            // divided by the whole window, so the shadow fades out there.
            if (at < 0 || at >= length)
                return;
            const quint32 value = copy[std::size_t(at)];
            for (int c = 0; c < 4; ++c)
                sums[c] += sign * int((value >> (8 * c)) & 0xff);
        };
        // Fills the window for pixel 0 except its last pixel, which the main loop adds before it
        // writes.
        for (int at = -radius; at < radius; ++at)
            add(at, 1);
        for (int at = 0; at < length; ++at) {
            add(at + radius, 1);
            quint32 value = 0;
            // All four channels are divided alike, so no colour channel exceeds alpha and the
            // pixel stays valid premultiplied ARGB.
            for (int c = 0; c < 4; ++c)
                value |= quint32(sums[c] / window) << (8 * c);
            pixel(at) = value;
            add(at - radius, -1);
        }
    }
}

} // namespace

ShadowStyle::ShadowStyle(const std::optional<QBPDFColor> &color, float angle, float blurRadius, float distance)
    : m_enabled(true), m_color(color), m_angle(angle), m_blurRadius(blurRadius), m_distance(distance)
{
}

ShadowStyle ShadowStyle::fromOffset(QPointF offset, float blurRadius, const std::optional<QBPDFColor> &color)
{
    // With x as the first argument the angle is counted from +y towards +x, the reverse of
    // offset(): (3, 0) gives 90, and (-3, 0) gives -90, which becomes 270.
    float angle = float(std::atan2(offset.x(), offset.y()) * 180 / std::numbers::pi);
    if (angle < 0)
        angle += 360;
    else if (angle > 360)
        angle -= 360;
    return ShadowStyle(color, angle, blurRadius, float(std::hypot(offset.x(), offset.y())));
}

ShadowStyle ShadowStyle::fromString(const QString &text)
{
    const QStringList parts = text.split(u':');
    // The empty text of a shadow that is off splits into one part and so reads back as off. Parts
    // after the fourth are ignored, and a part that is not a number reads as 0.
    if (parts.size() < 4)
        return {};
    return ShadowStyle(RZColorStrings::colorWithString(parts.at(0)), parts.at(1).toFloat(), parts.at(2).toFloat(),
                       parts.at(3).toFloat());
}

QString ShadowStyle::asString() const
{
    if (!m_enabled)
        return {};
    // Without a colour the colour part stays empty and reads back as none.
    const QString color = m_color ? RZColorStrings::colorString(*m_color) : QString();
    // Both asprintf and toFloat use the C locale, so the decimal sign is a point in every
    // language. Two decimals are kept: 33.333 reads back as 33.33.
    return color + QString::asprintf(":%.2f:%.2f:%.2f", double(m_angle), double(m_blurRadius), double(m_distance));
}

QPointF ShadowStyle::offset(float scale) const
{
    const float radians = float(double(m_angle / 180) * std::numbers::pi);
    const float d = m_distance * scale;
    // An angle of 90 with distance 3 at scale 2 gives 6 in x and about 0 in y.
    return {double(float(std::sin(radians) * d)), double(float(std::cos(radians) * d))};
}

QColor ShadowStyle::asColor() const
{
    if (!m_enabled)
        return QColor::fromRgbF(1, 1, 1, 0);
    return m_color ? m_color->toQColor() : QColor();
}

void ShadowStyle::paint(QPainter &painter, const QPainterPath &shape, float scale) const
{
    if (!m_enabled || !m_color || shape.isEmpty())
        return;
    const QTransform device = painter.transform();
    // The shape is moved before it is mapped, so the offset turns and scales with the painter's
    // coordinates.
    const QPainterPath cast = device.map(shape.translated(offset(scale)));
    // The root of the determinant is the painter's mean linear scale: a blur of 3 at scale 1 on a
    // painter that doubles sizes gives 3 × 2 / 2 = 3 pixels.
    const int radius = int(std::ceil(blur(scale) * std::sqrt(std::abs(device.determinant())) / 2));
    // Each of the three passes spreads the shape by one radius on every side, so a smaller margin
    // would cut the blur off.
    const QRect area = cast.boundingRect().toAlignedRect().adjusted(-3 * radius, -3 * radius, 3 * radius, 3 * radius);
    if (area.isEmpty())
        return;
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    mask.fill(Qt::transparent);
    {
        // The block ends this painter before the blur reads and writes the image's pixels
        // directly.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(cast, m_color->toQColor());
    }
    // Three box passes each way come close to a Gaussian blur.
    for (int pass = 0; radius > 0 && pass < 3; ++pass) {
        boxBlur(mask, radius, true);
        boxBlur(mask, radius, false);
    }
    painter.save();
    // The mask is already in device pixels; with the transform left on it would be mapped twice.
    painter.resetTransform();
    painter.drawImage(area.topLeft(), mask);
    painter.restore();
}
