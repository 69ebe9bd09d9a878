/*
 * Draws stamps as one-page PDF data. pdfDataForStamp chooses a layout by family and type; each
 * layout measures its text, fills a Drawing with size, outline, texts or mark, and passes it to
 * draw, which sets up the page and rotation and calls paint. Layout positions run upward from the
 * lower-left corner, while outlines, marks and painting run downward from the top. An empty byte
 * array means that nothing was drawn, and the stamp code then keeps the old appearance.
 */
#include "annotations/QBPDFAnnotationStampRenderer.h"

#include "platform/PlatformPDFContext.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kLineWidth = 1.5;
constexpr double kGradientAlpha = 0.87;
constexpr double kOutlineInset = 3;

struct Shades
{
    QColor dark, medium, light;
};

// The position in the table is the numeric stamp colour, so the order must not change. Indexes 0
// to 5 have shades; from 6 on the three lookup functions return nothing.
const std::array<Shades, 6> kShades{{
    {QColor(142, 27, 32), QColor(250, 199, 201), QColor(249, 236, 234)},
    {QColor(73, 105, 61), QColor(206, 221, 193), QColor(244, 247, 232)},
    {QColor(36, 43, 96), QColor(203, 209, 229), QColor(232, 244, 252)},
    {QColor(218, 180, 50), QColor(246, 246, 112), QColor(246, 247, 163)},
    {QColor(87, 82, 153), QColor(149, 142, 202), QColor(205, 197, 229)},
    {QColor(136, 1, 27), QColor(220, 103, 81), QColor(254, 155, 134)},
}};

QFont baseFont()
{
    QFont font(u"Arial"_s);
    // Qt silently substitutes a missing family, so the match is checked and the system font taken
    // by choice. Text sizes are measured from the actual font, so layouts adapt to either.
    if (!QFontInfo(font).exactMatch())
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(30);
    return font;
}

QFont styled(const QFont &base, double size, bool bold)
{
    QFont font = base;
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(true);
    return font;
}

// A check mark or a cross inside `box` (y down).
QPainterPath markPath(bool accepted, const QRectF &box)
{
    QPainterPath path;
    // For the box 22,7 sized 14 by 10 the check runs from 22,12 down to 27.6,17 and up to 36,7.
    if (accepted) {
        path.moveTo(box.left(), box.center().y());
        path.lineTo(box.left() + box.width() * 0.4, box.bottom());
        path.lineTo(box.right(), box.top());
    } else {
        path.moveTo(box.topLeft());
        path.lineTo(box.bottomRight());
        path.moveTo(box.bottomLeft());
        path.lineTo(box.topRight());
    }
    return path;
}

}

// Builds fonts, so it needs a running GUI application; QBPDFAnnotationStamp::rerender checks for
// one before creating a renderer.
QBPDFAnnotationStampRenderer::QBPDFAnnotationStampRenderer()
{
    const QFont base = baseFont();
    m_largeFont = styled(base, 30, true);
    m_mediumFont = styled(base, 20, true);
    m_smallFont = styled(base, 14, true);
    m_thinFont = styled(base, 14, false);
}

std::optional<QColor> QBPDFAnnotationStampRenderer::darkColor(quint64 stampColor)
{
    return stampColor < kShades.size() ? std::optional(kShades[stampColor].dark) : std::nullopt;
}

std::optional<QColor> QBPDFAnnotationStampRenderer::mediumColor(quint64 stampColor)
{
    return stampColor < kShades.size() ? std::optional(kShades[stampColor].medium) : std::nullopt;
}

std::optional<QColor> QBPDFAnnotationStampRenderer::lightColor(quint64 stampColor)
{
    return stampColor < kShades.size() ? std::optional(kShades[stampColor].light) : std::nullopt;
}

// Predefined families print the stamp's subject, and the user-defined family prints its contents.
// The stamp is not const because draw also sets its colour.
QByteArray QBPDFAnnotationStampRenderer::pdfDataForStamp(QBPDFAnnotationStamp &stamp)
{
    const QBPDFStampType type = stamp.stampType();
    switch (stamp.stampFamily()) {
    case 1:
        return pdfDataForDynamicStamp(stamp, stamp.subject());
    case 2:
        // These two types show a mark in place of text: 8 the check and 10 the cross.
        if (type == 8 || type == 10)
            return pdfDataForSignHereIconStamp(stamp);
        return pdfDataForSignHereStamp(stamp, stamp.subject());
    case 3:
        return pdfDataForStandardBusinessStamp(stamp, stamp.subject());
    case QBPDFAnnotationStamp::kFamilyUserDefined:
        if (type == 37)
            return pdfDataForStandardBusinessStamp(stamp, stamp.contents());
        if (type == 36)
            return pdfDataForSignHereStamp(stamp, stamp.contents());
        if (type == 35)
            return pdfDataForDynamicStamp(stamp, stamp.contents());
        return {};
    default:
        return {};
    }
}

QByteArray QBPDFAnnotationStampRenderer::pdfDataForDynamicStamp(QBPDFAnnotationStamp &stamp, const QString &labelText)
{
    const QString date = QLocale().toString(stamp.modified(), QLocale::ShortFormat);
    // An empty title leaves the date alone, without a leading comma.
    const QString identity = stamp.title().isEmpty() ? date : u"%1, %2"_s.arg(stamp.title(), date);
    const QSizeF label = measured(labelText, m_mediumFont);
    const QSizeF line = measured(identity, m_smallFont);
    const QColor ink = darkColor(stamp.stampColor()).value_or(Qt::black);
    Drawing drawing;
    // The wider of the two lines decides the width. Text widths of 84.3 and 120.2 give max(105,
    // 141) = 141; heights of 23.5 and 16.2 give 24 + 10 + 17 + 6 = 57.
    drawing.size = QSizeF(std::max(std::ceil(label.width()) + 20, std::ceil(line.width()) + 20),
                          std::ceil(label.height()) + 10 + std::ceil(line.height()) + 6);
    drawing.texts = {{labelText, m_mediumFont, ink, QPointF(10, std::ceil(line.height()) + 9)},
                     {identity, m_smallFont, ink, QPointF(10, 7)}};
    return draw(stamp, drawing);
}

QByteArray QBPDFAnnotationStampRenderer::pdfDataForSignHereStamp(QBPDFAnnotationStamp &stamp, const QString &labelText)
{
    const QSizeF label = measured(labelText, m_thinFont);
    Drawing drawing;
    // Of the 40 extra units of width, 30 lie left of the text for the pointed end and 10 right of
    // it. The 6 units of height are split evenly.
    drawing.size = QSizeF(std::ceil(label.width()) + 40, std::ceil(label.height()) + 6);
    drawing.outline = Outline::Pointing;
    drawing.texts = {{labelText, m_thinFont, Qt::black, QPointF(30, 3)}};
    return draw(stamp, drawing);
}

QByteArray QBPDFAnnotationStampRenderer::pdfDataForStandardBusinessStamp(QBPDFAnnotationStamp &stamp,
                                                                         const QString &labelText)
{
    const QSizeF label = measured(labelText, m_largeFont);
    Drawing drawing;
    drawing.size = QSizeF(std::ceil(label.width()) + 20, std::ceil(label.height()) + 14);
    drawing.texts = {{labelText, m_largeFont, darkColor(stamp.stampColor()).value_or(Qt::black), QPointF(10, 7)}};
    return draw(stamp, drawing);
}

// The accepted and rejected marks are drawn here, not read from files: a check mark or a
// cross in a tag pointing left, in the stamp's shades of green or red.
QByteArray QBPDFAnnotationStampRenderer::pdfDataForSignHereIconStamp(QBPDFAnnotationStamp &stamp)
{
    const QBPDFStampType type = stamp.stampType();
    if (type != 8 && type != 10)
        return {};
    Drawing drawing;
    drawing.size = QSizeF(48, 24);
    drawing.outline = Outline::Pointing;
    // The mark box is centred vertically in the 24-high tag, with 7 units above and below, and
    // starts right of the sloping end. Its y axis runs downward, unlike the text origins.
    drawing.mark = markPath(type == 8, QRectF(22, 7, 14, 10));
    return draw(stamp, drawing);
}

// Turns about the corner of the bounds, not the centre, so the result can reach into negative
// coordinates; draw shifts it back onto the page.
QTransform QBPDFAnnotationStampRenderer::rotationTransformWithBounds(const QRectF &bounds) const
{
    if (m_rotationDegrees == 0)
        return {};
    const QTransform toOrigin = QTransform::fromTranslate(-bounds.x(), -bounds.y());
    return toOrigin * QTransform().rotate(m_rotationDegrees) * toOrigin.inverted();
}

QSizeF QBPDFAnnotationStampRenderer::measured(const QString &text, const QFont &font)
{
    // The height is that of a font line, not of the glyphs, so texts in the same font get equal
    // heights and an empty text still takes up a line.
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

// The outline in a y-down rectangle: rounded corners of radius 6, or a tag whose left end is
// a point and whose right corners are rounded with radius 4.
QPainterPath QBPDFAnnotationStampRenderer::outlinePath(Outline outline, const QRectF &rect)
{
    QPainterPath path;
    if (outline == Outline::Rounded) {
        path.addRoundedRect(rect, 6, 6);
        return path;
    }
    // The tag is built at 0,0 and moved into place at the end. The slope reaches the straight
    // edges at two thirds of the height: for h = 18 that is x = 12.
    const double w = rect.width(), h = rect.height(), r = 4;
    path.moveTo(w, h / 2);
    path.lineTo(w, r);
    path.quadTo(w, 0, w - r, 0);
    path.lineTo(2 * h / 3, 0);
    path.lineTo(0, h / 2);
    path.lineTo(2 * h / 3, h);
    path.lineTo(w - r, h);
    path.quadTo(w, h, w, h - r);
    path.closeSubpath();
    return path.translated(rect.topLeft());
}

QByteArray QBPDFAnnotationStampRenderer::draw(QBPDFAnnotationStamp &stamp, const Drawing &drawing)
{
    const quint64 color = stamp.stampColor();
    const auto medium = mediumColor(color);
    // paint dereferences all three shades without checking. This test covers them, as the lookups
    // share one table and one limit.
    if (!medium)
        return {};
    // The drawing is laid out y up from its lower-left corner; the page is y down.
    const QRectF bounds(QPointF(0, 0), drawing.size);
    const QTransform rotation = rotationTransformWithBounds(bounds);
    // A 100 by 40 stamp turned by 90 degrees covers x -40 to 0 and y 0 to 100, so the page becomes
    // 40 by 100 and the drawing is shifted right by 40.
    const QRectF turned = rotation.mapRect(bounds);
    const QTransform upFromDown(1, 0, 0, -1, 0, bounds.height());
    const QTransform pageFromUp = QTransform::fromTranslate(-turned.x(), -turned.y())
                                  * QTransform(1, 0, 0, -1, 0, std::round(turned.height()));
    qbpdf::PlatformPDFContext context;
    QPainter &painter = context.beginPage(QRectF(QPointF(0, 0), turned.size()));
    // Qt applies the factors from left to right: flip the drawing to y up, rotate, shift and flip
    // back to the page. Without rotation the two flips cancel for whole heights: at height 40, y 5
    // becomes 35 and then 5 again.
    painter.setTransform(upFromDown * rotation * pageFromUp);
    paint(painter, color, drawing);
    context.endPage();
    // The annotation's own colour follows the medium shade, so producing the data also changes the
    // stamp.
    stamp.setColor(QBPDFColor::fromQColor(*medium));
    return context.close();
}

void QBPDFAnnotationStampRenderer::paint(QPainter &painter, quint64 color, const Drawing &drawing) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outline: a 1.5 wide pen reaches 0.75 beyond the path, so its
    // outer edge lies 2.25 inside the page.
    const QRectF outlineRect = QRectF(QPointF(0, 0), drawing.size).adjusted(kOutlineInset, kOutlineInset,
                                                                           -kOutlineInset, -kOutlineInset);
    const QPainterPath outline = outlinePath(drawing.outline, outlineRect);
    QLinearGradient gradient(outlineRect.left(), outlineRect.center().y(), outlineRect.right(), outlineRect.center().y());
    gradient.setColorAt(0, *lightColor(color));
    gradient.setColorAt(1, *mediumColor(color));
    // Clip and opacity are meant for the gradient alone. Without the restore, the outer half of
    // the outline would be cut off and the text would be drawn translucent.
    painter.save();
    painter.setClipPath(outline);
    painter.setOpacity(kGradientAlpha);
    painter.fillRect(outlineRect, gradient);
    painter.restore();
    const QColor dark = *darkColor(color);
    painter.strokePath(outline, QPen(dark, kLineWidth));
    if (drawing.mark)
        painter.strokePath(*drawing.mark, QPen(dark, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const TextBox &text : drawing.texts) {
        const QSizeF size = measured(text.text, text.font);
        const QRectF box(text.origin.x(), drawing.size.height() - text.origin.y() - size.height(), std::ceil(size.width()) + 1,
                         size.height());
        painter.setFont(text.font);
        painter.setPen(text.color);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text.text);
    }
}
