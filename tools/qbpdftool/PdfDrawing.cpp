/*
 * Renders a caller's drawing into an in-memory PDF of one page.
 */
#include "PdfDrawing.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QByteArray drawnPdf(QSizeF size, const std::function<void(QPainter &)> &paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots an inch one painter unit is one point, so callers draw in the same units as the
    // size.
    writer.setResolution(72);
    const QPageSize pageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter(&writer);
    paint(painter);
    // Ending the painter completes the PDF in the buffer; the bytes must not be returned before
    // that.
    painter.end();
    return bytes;
}
