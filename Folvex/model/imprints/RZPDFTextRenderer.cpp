/*
 * Collects pieces of text with their places and turns them into one locked picture object.
 * addWithString measures each piece and keeps its box, and imprintWithPage draws all of them into
 * a one-page PDF the size of their joined box plus a margin. With no text, or when no image can be
 * made of the PDF, there is no object.
 */
#include "model/imprints/RZPDFTextRenderer.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

void RZPDFTextRenderer::addWithString(const QString &text, const QFont &font, QPointF location, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    QPointF anchor = location;
    // The location is the right end, middle or left end of the text: a text 40 wide at x 100
    // starts at 60, 80 or 100.
    if (alignment & Qt::AlignRight)
        anchor.rx() -= size.width();
    else if (alignment & Qt::AlignHCenter)
        anchor.rx() -= size.width() / 2;
    m_entries.append({text, font, QRectF(anchor, size)});
}

QRectF RZPDFTextRenderer::unionRect() const
{
    QRectF area;
    for (const Entry &entry : m_entries)
        area = area.isNull() ? entry.rect : area.united(entry.rect);
    return area;
}

std::shared_ptr<RZPDFImprint> RZPDFTextRenderer::imprintWithPage(const std::shared_ptr<RZImprintPageLink> &page) const
{
    if (m_entries.isEmpty())
        return nullptr;
    const QRectF frame = unionRect().adjusted(-1, -1, 1, 1);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter and writer live in this block because the PDF is complete only once they are
        // destroyed, painter first.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch a painter unit is one point, so the boxes need no scaling.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(frame.size(), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (const Entry &entry : m_entries) {
            // The painter's y runs down from the top of the frame.
            const QRectF box(entry.rect.x() - frame.x(), frame.bottom() - entry.rect.bottom(), entry.rect.width(),
                             entry.rect.height());
            painter.setFont(entry.font);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip, entry.text);
        }
    }
    const auto rep = RZImageRep::fromPDFDocument(QBPDFDocument::initWithData(pdf));
    if (!rep)
        return nullptr;
    const auto imprint = RZPDFImprint::imprintWithImageRep(rep, page);
    imprint->setBeingInitialized(true);
    imprint->geometry().setRectControlPointsOrigin(frame.topLeft(), frame.bottomRight(), 0);
    imprint->storedForm().setLocked(true);
    imprint->doneInitialization();
    return imprint;
}
