/*
 * Builds the fixed table of stationery designs and draws any of them with vector strokes. Tints
 * and kinds are combined into one list whose order gives an index its meaning. A single drawing
 * routine, working in y-up coordinates, serves both the PDF page and the preview image: each of
 * these flips its own y-down painter first, then passes the bounds and a line scale. That scale is
 * 1 except for the curled preview, where it follows the preview's height.
 */
#include "model/stationery/PaperType.h"

#include "platform/ApplicationInfo.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <mutex>

namespace {

// The table's tints: background fill and rule colour, single-precision components.
struct Tint
{
    PaperColor color;
    const char *name;
    std::array<float, 3> background;
    std::array<float, 3> ruling;
};

constexpr std::array<float, 3> kLightBlue{0.60455567f, 0.8655083f, 0.99092036f};
// The order must match the PaperColor enum, because the lookups below use the enum's value as the
// index into this table.
const std::array<Tint, 5> kTints{{
    {PaperColor::white, "white", {1, 1, 1}, kLightBlue},
    {PaperColor::yellow, "yellow", {0.9994919f, 0.97533804f, 0.71169645f}, kLightBlue},
    {PaperColor::pink, "pink", {0.99894625f, 0.86052984f, 0.93314064f}, {0.99894625f, 0.7125697f, 0.8627978f}},
    {PaperColor::blue, "blue", {0.8430666f, 0.9965821f, 0.9948156f}, kLightBlue},
    {PaperColor::green, "green", {0.87263f, 1, 0.8690096f}, kLightBlue},
}};

QColor rgb(const std::array<float, 3> &components)
{
    return QColor::fromRgbF(components[0], components[1], components[2]);
}

// The letter page the proportions of the top margin and the margin rule are taken from.
constexpr double kLetterHeight = 792;
constexpr double kLetterWidth = 612;
constexpr double kTopMarginOnLetter = 88;
// The corner artwork covers this share of the preview's width; the fold is 18/23 of it.
constexpr double kCornerShare = 0.33;
constexpr double kFoldShare = 0.782608695652174;
// Previews rule 4 times as densely as the page: a preview of a 792-pt page has lineScale 4.
constexpr double kPreviewLineScale = 4;

// The corner artwork, read once from the bundled data; null when it is missing.
const QImage &pageCorner()
{
    // Loaded at the first curled preview. A null result is kept too, so a file that appears later
    // is not picked up.
    static std::once_flag once;
    static QImage corner;
    std::call_once(once, [] { corner = QImage(ApplicationInfo::bundledDataPath() + u"/pagecorner.png"_s); });
    return corner;
}

} // namespace

const QList<PaperColor> &PaperType::paperColors()
{
    static const QList<PaperColor> colors = [] {
        QList<PaperColor> list;
        for (const Tint &tint : kTints)
            list.append(tint.color);
        return list;
    }();
    return colors;
}

const QList<PaperKind> &PaperType::paperKinds()
{
    using Style = PaperKind::Style;
    // Blank has to stay first: with white as the first tint it makes entry 0 of paperTypes(),
    // which atIndex() falls back to.
    static const QList<PaperKind> kinds{
        {Style::blank, 0, false, {}},
        {Style::lined, 36, false, u"Lined, Regular"_s},
        {Style::lined, 18, false, u"Lined, Dense"_s},
        {Style::lined, 36, true, u"Lined, Regular, Margin"_s},
        {Style::lined, 18, true, u"Lined, Dense, Margin"_s},
        {Style::graph, 14.173228346456694, false, u"Graph, Regular"_s},
        {Style::graph, 28.34645669291339, false, u"Graph, Wide"_s},
    };
    return kinds;
}

const QList<PaperType> &PaperType::paperTypes()
{
    static const QList<PaperType> types = [] {
        QList<PaperType> list;
        // Tints vary fastest, so entry i is kind i / 5 in tint i % 5: index 7 is kind 1 in tint 2,
        // regular lined paper in pink. Adding or moving a kind or tint changes what the indexes
        // after it select.
        for (const PaperKind &kind : paperKinds()) {
            for (PaperColor color : paperColors())
                list.append({kind, color});
        }
        return list;
    }();
    return types;
}

PaperType PaperType::atIndex(qsizetype index)
{
    return index >= 0 && index < paperTypes().size() ? paperTypes().at(index) : paperTypes().first();
}

QColor PaperType::backgroundColor(PaperColor color)
{
    return rgb(kTints.at(size_t(color)).background);
}

QColor PaperType::rulingColor(PaperColor color)
{
    return rgb(kTints.at(size_t(color)).ruling);
}

QString PaperType::colorName(PaperColor color)
{
    return QString::fromLatin1(kTints.at(size_t(color)).name);
}

QSizeF PaperType::usableSize(QSizeF size)
{
    constexpr double kInch = 72;
    // Written as a negation so that a NaN side, which fails every comparison, also falls back.
    // Both sides are replaced together: 50 by 800 becomes 612 by 792.
    if (!(size.width() >= kInch && size.height() >= kInch))
        return {kLetterWidth, kLetterHeight};
    return size;
}

QList<double> PaperType::ruleHeights(const QRectF &bounds, double lineScale) const
{
    QList<double> heights;
    const double step = kind.distance * lineScale;
    // The step test also guards the loop below, which would never reach its limit with a step of
    // zero.
    if (kind.style == PaperKind::Style::blank || step <= 0)
        return heights;
    // Lined paper keeps a blank strip at the top, a ninth of the height. On a 792-point page the
    // limit is 704, so rules 36 apart run from 0 to 684, 20 in all. A grid goes up to the edge.
    const double topMargin =
        kind.style == PaperKind::Style::lined ? bounds.height() / kLetterHeight * kTopMarginOnLetter : 0;
    const double limit = bounds.y() + bounds.height() - topMargin;
    // Each height is a product and not a running sum, so rounding errors do not build up.
    for (qint64 i = 0; double(i) * step < limit; ++i)
        heights.append(double(i) * step);
    return heights;
}

QList<double> PaperType::gridColumns(const QRectF &bounds, double lineScale) const
{
    QList<double> columns;
    const double step = kind.distance * lineScale;
    if (kind.style != PaperKind::Style::graph || step <= 0)
        return columns;
    const double limit = bounds.x() + bounds.width();
    for (qint64 i = 0; double(i) * step < limit; ++i)
        columns.append(double(i) * step);
    return columns;
}

void PaperType::draw(QPainter &painter, const QRectF &bounds, bool drawWhiteBackground, double lineScale) const
{
    if (color != PaperColor::white || drawWhiteBackground)
        painter.fillRect(bounds, backgroundColor(color));
    const double maxX = bounds.x() + bounds.width();
    const double maxY = bounds.y() + bounds.height();
    QPainterPath path;
    for (double y : ruleHeights(bounds, lineScale)) {
        path.moveTo(0, y);
        path.lineTo(maxX, y);
    }
    for (double x : gridColumns(bounds, lineScale)) {
        path.moveTo(x, 0);
        path.lineTo(x, maxY);
    }
    // The pen and brush set below are undone at the end, so the caller's painter comes back as it
    // was.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(path, QPen(rulingColor(color), lineWidth));
    if (kind.style == PaperKind::Style::lined && kind.margin) {
        // One inch on a letter-wide page, proportionally on others.
        const double x = bounds.width() / kLetterWidth * 72;
        // Drawn after the rules, so it lies over them where they cross.
        painter.setPen(QPen(marginColor, lineWidth));
        painter.drawLine(QPointF(x, 0), QPointF(x, maxY));
    }
    painter.restore();
}

QByteArray PaperType::pdfData(QSizeF size) const
{
    size = usableSize(size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block closes the writer before the bytes are returned, so the document in the buffer
        // is finished by then.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, and the page size can serve as the
        // drawing bounds unchanged.
        writer.setResolution(72);
        // An exact match keeps Qt from replacing the size with a standard one close to it.
        writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
        // With margins the painter's origin would move off the page corner and the flip below
        // would misplace the paper.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // The writer's space is y-down; the paper draws y-up.
        painter.translate(0, size.height());
        painter.scale(1, -1);
        draw(painter, QRectF(QPointF(0, 0), size), false, 1);
        painter.end();
    }
    return bytes;
}

QPainterPath PaperType::pagePath(QSizeF size)
{
    // The same length is cut from both edges, so the fold runs at 45 degrees. A sheet 100 by 130
    // has a fold of 25.8 and is cut from (74.2, 130) to (100, 104.2).
    const double fold = kCornerShare * size.width() * kFoldShare;
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, size.height());
    path.lineTo(size.width() - fold, size.height());
    path.lineTo(size.width(), size.height() - fold);
    path.lineTo(size.width(), 0);
    path.closeSubpath();
    return path;
}

QImage PaperType::image(QSizeF size, bool drawWhiteBackground, bool pageCurl, double devicePixelRatio) const
{
    // The size is in points and the image in pixels: 45 by 60 at a ratio of 2 makes 90 by 120. A
    // size that rounds to nothing yields a null image.
    const QSize pixels = (size * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Has to be set before the painter is opened, so that all drawing below is in points.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The image is y-down; the paper draws y-up.
    painter.translate(0, size.height());
    painter.scale(1, -1);
    const QRectF bounds(QPointF(0, 0), size);
    if (!pageCurl) {
        draw(painter, bounds, drawWhiteBackground, 1);
        return image;
    }
    const QPainterPath outline = pagePath(size);
    painter.setClipPath(outline);
    // At 198 points high the scale is 198 / 792 × 4 = 1, so regular rules stand 36 apart. A true
    // reduction would put them 9 apart, too close to tell from each other in a small preview.
    draw(painter, bounds, drawWhiteBackground, size.height() / kLetterHeight * kPreviewLineScale);
    // Only the inner half of the outline's stroke shows inside the clip.
    painter.strokePath(outline, QPen(QColor(Qt::lightGray), 2));
    const QImage &corner = pageCorner();
    if (!corner.isNull()) {
        // The square is wider than the fold, 33 against 25.8 on a sheet 100 wide. The clip set
        // above still holds, so nothing of the artwork shows beyond the cut.
        const double side = kCornerShare * size.width();
        // The artwork is y-down: it is drawn unflipped in the upper right square.
        painter.save();
        painter.translate(size.width() - side, size.height());
        painter.scale(1, -1);
        painter.drawImage(QRectF(0, 0, side, side), corner);
        painter.restore();
    }
    return image;
}
