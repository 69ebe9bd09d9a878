/*
 * Draws lines of text into a one-page PDF held in memory, with the page exactly as large as the
 * given size and no margins.
 */
#include "FieldDrawing.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QByteArray drawFieldText(QSizeF size, const QStringList &lines)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the rectangle below can use the
    // field's size directly.
    writer.setResolution(72);
    const QPageSize pageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Helvetica"));
    // A line fits the field's height, and no line is taller than 12 points.
    font.setPointSizeF(qBound(4.0, (size.height() - 2) / qMax<qsizetype>(1, lines.size()) * 0.8, 12.0));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(2, 1), size - QSizeF(4, 2)), Qt::AlignLeft | Qt::AlignTop, lines.join(u'\n'));
    // Ending the painter completes the PDF in the buffer; this has to happen before the bytes are
    // returned.
    painter.end();
    return bytes;
}
