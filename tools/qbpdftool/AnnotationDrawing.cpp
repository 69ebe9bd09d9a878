/*
 * Paints the look of an annotation into a one-page PDF. draw() asks for a page of the rectangle's
 * size and lets a short-lived Drawer paint on it. Drawer moves page-space points into the page's
 * own space and picks the strokes, fill or text by kind.
 */
#include "AnnotationDrawing.h"

#include "PdfDrawing.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kPenWidth = 2;

// Keeps only a reference to the drawing, so it must not outlive it; draw() uses it as a temporary.
class Drawer
{
public:
    explicit Drawer(const AnnotationDrawing &drawing) : m_drawing(drawing) {}

    // Page space (y up) to the drawing's own space (origin at the top-left corner, y down).
    QPointF local(QPointF point) const
    {
        const QRectF &rect = m_drawing.rect;
        // For a rectangle at (100, 200), 50 wide and 30 high, the point (110, 205) becomes (10,
        // 25).
        return QPointF(point.x() - rect.x(), rect.y() + rect.height() - point.y());
    }

    QPolygonF localPolygon() const
    {
        QPolygonF polygon;
        for (const QPointF &point : m_drawing.points)
            polygon.append(local(point));
        return polygon;
    }

    void paint(QPainter &painter) const
    {
        const QRectF area(QPointF(0, 0), m_drawing.rect.size());
        // A stroke lies half on each side of its path, so the shape is inset by half the pen: a
        // square 100 wide is drawn from 1 to 99.
        const QRectF inner = area.adjusted(kPenWidth / 2, kPenWidth / 2, -kPenWidth / 2, -kPenWidth / 2);
        const QString &kind = m_drawing.kind;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_drawing.color, kPenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        // A kind that matches none of these branches leaves the page blank.
        if (kind == u"highlight")
            painter.fillRect(area, m_drawing.color);
        else if (kind == u"underline")
            painter.drawLine(QPointF(0, area.height() - 1), QPointF(area.width(), area.height() - 1));
        else if (kind == u"strikeout")
            painter.drawLine(QPointF(0, area.height() / 2), QPointF(area.width(), area.height() / 2));
        else if (kind == u"squiggly")
            painter.drawPolyline(squiggle(area));
        else if (kind == u"square")
            painter.drawRect(inner);
        else if (kind == u"circle")
            painter.drawEllipse(inner);
        else if (kind == u"line" || kind == u"ink" || kind == u"polyline")
            painter.drawPolyline(localPolygon());
        else if (kind == u"polygon")
            painter.drawPolygon(localPolygon());
        else if (kind == u"freetext" || kind == u"callout")
            paintTextBox(painter);
    }

private:
    void paintTextBox(QPainter &painter) const
    {
        const QRectF &box = m_drawing.textRect;
        // The box's upper edge in page space is y plus height, so that corner becomes the top-left
        // one here. The size needs no conversion, as local() only shifts and flips.
        const QRectF area(local(QPointF(box.x(), box.y() + box.height())), box.size());
        painter.drawRect(area.adjusted(kPenWidth / 2, kPenWidth / 2, -kPenWidth / 2, -kPenWidth / 2));
        if (m_drawing.kind == u"callout")
            painter.drawPolyline(localPolygon());
        QFont font(AnnotationDrawing::kFontName);
        font.setPixelSize(int(AnnotationDrawing::kFontSize));
        painter.setFont(font);
        // The text keeps 4 units from the box edge, clear of the border, and wraps at the box
        // width.
        painter.drawText(area.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_drawing.text);
    }

    static QPolygonF squiggle(const QRectF &area)
    {
        QPolygonF wave;
        const double top = area.height() - 4;
        // Steps of 3 alternate between the low and high level, starting low: at height 20 the y
        // values are 19, 16, 19. A width of 10 ends the wave at x 9.
        for (double x = 0; x <= area.width(); x += 3)
            wave.append(QPointF(x, int(x / 3) % 2 ? top : area.height() - 1));
        return wave;
    }

    const AnnotationDrawing &m_drawing;
};

}

QByteArray AnnotationDrawing::draw() const
{
    // The page has the rectangle's size and starts at (0, 0), which is why the points must go
    // through local().
    return drawnPdf(rect.size(), [this](QPainter &painter) { Drawer(*this).paint(painter); });
}
