/*
 * Turns a property list of colours into palette entries and paints the oval and ring swatches for
 * them. The constructor loads the entries before it draws, because drawing walks the entries and
 * looks colours up in them. ovalWithFillColor takes opaque palette colours from the stored images
 * and paints other colours afresh. Entries and images share one numbering: the images follow the
 * colour entries in order, with the no-colour image after the last, so the no-colour entry has to
 * come right after the colours.
 */
#include "model/style/ColorPalette.h"

#include "model/style/ColorText.h"
#include "platform/ApplicationInfo.h"
#include "platform/PropertyList.h"
#include "platform/QBLogging.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The first thirty places of the file hold six group bases, one every five places.
constexpr qsizetype kGroupPlaces = 30;
constexpr qsizetype kGroupSize = 5;
// One step of an 8-bit channel is about 0.0039 and still matches; two steps, about 0.0078, do not.
constexpr double kMatchDistance = 0.005;
// The no-colour artwork is drawn at this size and squeezed into a swatch.
constexpr int kArtworkSize = 35;

struct Shade
{
    double hue, saturation, brightness;
};
// Darker and warmer first, the base third, paler after.
constexpr Shade kShades[] = {{0.04, -0.05, -0.1}, {0.02, -0.05, 0}, {0, 0, 0}, {-0.04, -0.2, 0.05}, {-0.1, -0.5, 0.1}};

// Shifts the hue first, then saturation and brightness, which stay within 0 to 1. Hue 0.5,
// saturation 0.8 and brightness 0.9 with the last shade give 0.4, 0.3 and 1.0. The shades of a
// grey base differ in brightness only.
QColor shadeOf(const QColor &base, const Shade &shade)
{
    // The unshifted shade returns the base itself and so spares it the rounding of a trip through
    // HSB.
    if (shade.hue == 0 && shade.saturation == 0 && shade.brightness == 0)
        return base;
    return ColorText::colorAdjustedBySaturationBrightness(ColorText::colorAdjustedByHue(base, shade.hue),
                                                          shade.saturation, shade.brightness);
}

bool matches(const QColor &a, const QColor &b)
{
    return std::abs(a.redF() - b.redF()) < kMatchDistance && std::abs(a.greenF() - b.greenF()) < kMatchDistance
        && std::abs(a.blueF() - b.blueF()) < kMatchDistance;
}

// Stretches the piece over the whole swatch in logical units. A null piece draws nothing, so
// callers can pass layers that do not apply.
void drawOver(QImage &target, const QImage &piece, qreal opacity)
{
    if (piece.isNull())
        return;
    QPainter painter(&target);
    painter.setOpacity(opacity);
    painter.drawImage(QRectF(0, 0, ColorPalette::swatchSize, ColorPalette::swatchSize), piece);
}

} // namespace

const ColorPalette &ColorPalette::sharedColorPicker()
{
    // Built on the first call and then kept, so the pixel ratio is the one the primary screen had
    // at that moment.
    static const ColorPalette palette(ApplicationInfo::bundledDataPath() + u'/' + paletteFileName,
                                      qGuiApp && QGuiApplication::primaryScreen()
                                          ? QGuiApplication::primaryScreen()->devicePixelRatio()
                                          : 1.0);
    return palette;
}

ColorPalette::ColorPalette(const QString &path, qreal devicePixelRatio) : m_pixelRatio(devicePixelRatio)
{
    loadColors(path);
    createColorImages();
}

void ColorPalette::loadColors(const QString &path)
{
    QFile file(path);
    std::optional<QVariant> root;
    if (file.open(QIODevice::ReadOnly))
        root = PropertyList::read(file.readAll());
    if (!root || root->typeId() != QMetaType::QVariantList)
        QBLogging::write(u"Can't read the colour palette %1"_s.arg(path));
    const QVariantList entries = root ? root->toList() : QVariantList();
    for (qsizetype place = 0; place < entries.size(); ++place) {
        const auto color = ColorText::colorFromPropertyRepresentation(entries.at(place));
        // A place that holds no colour becomes a no-colour entry, even among the first thirty.
        if (!color) {
            m_colors.append(Entry{Entry::Kind::none, {}});
        } else if (place >= kGroupPlaces) {
            m_colors.append(Entry{Entry::Kind::color, *color});
        } else if (place % kGroupSize == 0) {
            // With six readable bases and colours between them, the groups fill entries 0 to 29;
            // the colours at the four places after a base are passed over.
            for (const Shade &shade : kShades)
                m_colors.append(Entry{Entry::Kind::color, shadeOf(*color, shade)});
        }
    }
    m_colors.append(Entry{Entry::Kind::custom, {}});
}

void ColorPalette::createColorImages()
{
    m_selectedOval = selectedOvalArtwork();
    for (const Entry &entry : std::as_const(m_colors)) {
        if (entry.kind != Entry::Kind::color)
            continue;
        // Unless an earlier entry matches, the colour's index still lies past the end of the list,
        // so the oval is painted; the selected version in the next statement then finds and reuses
        // it.
        m_filledOvals.append(ovalWithFillColor(entry.color, std::nullopt, 100, false));
        m_filledOvalsSelected.append(ovalWithFillColor(entry.color, std::nullopt, 100, true));
    }
    const QImage noFill = centerImage(noColorArtwork(false), QSize(swatchSize, swatchSize));
    m_filledOvals.append(noFill);
    m_filledOvalsSelected.append(selectedImageOfImage(noFill));
    // Collected apart from the members: while m_strokedOvals is empty, each ring lookup misses and
    // the ring is painted from its own colour.
    QList<QImage> rings, ringsSelected;
    for (const Entry &entry : std::as_const(m_colors)) {
        if (entry.kind != Entry::Kind::color)
            continue;
        rings.append(ovalWithFillColor(std::nullopt, entry.color, 100, false));
        ringsSelected.append(ovalWithFillColor(std::nullopt, entry.color, 100, true));
    }
    const QImage noRing = centerImage(noColorArtwork(true), QSize(swatchSize, swatchSize));
    rings.append(noRing);
    ringsSelected.append(selectedImageOfImage(noRing));
    m_strokedOvals = rings;
    m_strokedOvalsSelected = ringsSelected;
}

// The first no-colour entry counts. A palette without one gives notFound, which the image lookups
// turn into a null image.
qsizetype ColorPalette::placeholderIndex() const
{
    for (qsizetype index = 0; index < m_colors.size(); ++index)
        if (m_colors.at(index).kind == Entry::Kind::none)
            return index;
    return notFound;
}

qsizetype ColorPalette::indexOfColor(const std::optional<QColor> &color) const
{
    if (!color || !color->isValid())
        return placeholderIndex();
    const QColor rgb = color->toRgb();
    for (qsizetype index = 0; index < m_colors.size(); ++index) {
        const Entry &entry = m_colors.at(index);
        if (entry.kind == Entry::Kind::color && matches(entry.color, rgb))
            return index;
    }
    return notFound;
}

QImage ColorPalette::filledOvalAtIndex(qsizetype index, bool selected) const
{
    const QList<QImage> &ovals = selected ? m_filledOvalsSelected : m_filledOvals;
    return index >= 0 && index < ovals.size() ? ovals.at(index) : QImage();
}

QImage ColorPalette::strokedOvalAtIndex(qsizetype index, bool selected) const
{
    const QList<QImage> &ovals = selected ? m_strokedOvalsSelected : m_strokedOvals;
    return index >= 0 && index < ovals.size() ? ovals.at(index) : QImage();
}

// Picks up to three layers, then paints them over an empty swatch. The fill is settled first and
// may choose the no-colour artwork; a visible stroke takes that choice back, so a stroke without a
// fill shows as a bare ring.
QImage ColorPalette::ovalWithFillColor(const std::optional<QColor> &fill, const std::optional<QColor> &stroke,
                                       int opacityPercent, bool selected) const
{
    const qsizetype placeholder = placeholderIndex();
    QImage noColor, fillImage, ringImage;

    qsizetype f = indexOfColor(fill);
    if (f >= m_filledOvals.size())
        f = notFound;
    if (f == placeholder && placeholder != notFound) {
        noColor = filledOvalAtIndex(placeholder, false);
    } else if (f != notFound && fill->alphaF() >= 1) {
        // The lookup ignores alpha, so only an opaque fill may take the stored image; the same
        // colour at alpha 0.5 goes to drawnFill.
        fillImage = m_filledOvals.at(f);
    } else if (fill && fill->isValid() && fill->alphaF() > 0) {
        fillImage = drawnFill(*fill, stroke.has_value());
    } else {
        noColor = filledOvalAtIndex(placeholder, false);
    }

    qsizetype s = indexOfColor(stroke);
    // A translucent stroke must not take a stored ring either, so it is sent to drawnRing. At
    // alpha 0 no ring is drawn and the choice made for the fill stands.
    if (s != placeholder && stroke && stroke->alphaF() < 1)
        s = notFound;
    if (s == notFound || s >= m_strokedOvals.size()) {
        if (stroke && stroke->isValid() && stroke->alphaF() > 0) {
            ringImage = drawnRing(*stroke);
            noColor = QImage();
        }
    } else if (s != placeholder) {
        ringImage = m_strokedOvals.at(s);
        noColor = QImage();
    }

    QImage swatch = newImage();
    if (selected)
        drawOver(swatch, m_selectedOval, 1.0);
    // A percentage outside 0 to 100 is pulled to the nearer end, so 150 paints at 1.0. The
    // selection ring and the no-colour artwork stay at full strength.
    const qreal fraction = std::clamp(opacityPercent, 0, 100) / 100.0;
    drawOver(swatch, fillImage, fraction);
    drawOver(swatch, ringImage, fraction);
    drawOver(swatch, noColor, 1.0);
    return swatch;
}

QImage ColorPalette::selectedImageOfImage(const QImage &image) const
{
    QImage selected = newImage(image.deviceIndependentSize().toSize());
    QPainter painter(&selected);
    const QRectF whole(QPointF(0, 0), image.deviceIndependentSize());
    painter.drawImage(whole, image);
    painter.drawImage(whole, m_selectedOval);
    return selected;
}

QImage ColorPalette::selectImage(const QImage &image, QSize size) const
{
    QImage placed = centerImage(image, size);
    const QImage ring = centerImage(m_selectedOval, size);
    QPainter(&placed).drawImage(QRectF(0, 0, size.width(), size.height()), ring);
    return placed;
}

// Works out each axis by itself: a length of 24 in a target of 40 starts at 8 and stays 24, while
// 35 in a target of 24 starts at 0 and shrinks to 24. The result keeps the image's own pixel
// ratio.
QImage ColorPalette::centerImage(const QImage &image, QSize size)
{
    const QSizeF own = image.deviceIndependentSize();
    const auto place = [](qreal target, qreal length) {
        return target >= length ? std::pair{(target - length) * 0.5, length} : std::pair{0.0, target};
    };
    const auto [x, width] = place(size.width(), own.width());
    const auto [y, height] = place(size.height(), own.height());
    const qreal ratio = image.devicePixelRatio();
    QImage placed(size * ratio, QImage::Format_ARGB32_Premultiplied);
    placed.setDevicePixelRatio(ratio);
    placed.fill(Qt::transparent);
    QPainter(&placed).drawImage(QRectF(x, y, width, height), image);
    return placed;
}

// The size is in logical units: at a ratio of 2 a 24 × 24 swatch has 48 × 48 pixels. Clearing is
// needed because a new QImage holds uninitialised pixels.
QImage ColorPalette::newImage(QSize size) const
{
    QImage image(size * m_pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_pixelRatio);
    image.fill(Qt::transparent);
    return image;
}

// With a stroke, the 14-unit oval plus half the 3-unit pen on each side spans 3.5 to 20.5, the
// same outline as drawnRing. Without one the oval spans 3 to 21.
QImage ColorPalette::drawnFill(const QColor &fill, bool withStroke) const
{
    QImage image = newImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    if (withStroke) {
        painter.setPen(QPen(fill, 3));
        painter.drawEllipse(QRectF(5, 5, 14, 14));
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(3, 3, 18, 18));
    }
    return image;
}

QImage ColorPalette::drawnRing(const QColor &stroke) const
{
    QImage image = newImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(stroke, 3));
    painter.drawEllipse(QRectF(5, 5, 14, 14));
    return image;
}

// No colour: a grey outline crossed by a red stroke, solid for a fill, a ring for a stroke.
QImage ColorPalette::noColorArtwork(bool stroked) const
{
    QImage image = newImage(QSize(kArtworkSize, kArtworkSize));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF oval = stroked ? QRectF(8, 8, 19, 19) : QRectF(5, 5, 25, 25);
    painter.setPen(QPen(QColor(150, 150, 150), stroked ? 4 : 1.5));
    painter.setBrush(stroked ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    painter.drawEllipse(oval);
    painter.setPen(QPen(QColor(220, 30, 30), 2.5));
    painter.drawLine(QPointF(oval.left() + 3, oval.bottom() - 3), QPointF(oval.right() - 3, oval.top() + 3));
    return image;
}

// The 2-unit pen runs 1 unit inside the edge, so it just reaches the swatch's border. Its inner
// side at 2 leaves a gap of 1 unit around a plain fill.
QImage ColorPalette::selectedOvalArtwork() const
{
    QImage image = newImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 110, 220), 2));
    painter.drawEllipse(QRectF(1, 1, swatchSize - 2, swatchSize - 2));
    return image;
}
