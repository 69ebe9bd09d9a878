/*
 * Composes one-page PDFs by placing whole pages instead of repainting them. pdfDataInRect places
 * the page's own content first, then a second PDF of its imprints, which imprintsPDF paints
 * through drawnPDF and which is read back from memory. Both sit in one group, so they share its
 * shift and clip.
 */
#include "render/RZPDFRenderer.h"

#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFPagePlacer.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

QRectF RZPDFRenderer::rectForPage(qsizetype number) const
{
    if (number < 1 || number > m_pages.size() || !m_pages[number - 1])
        return {};
    return PageDrawing::drawableBounds(*m_pages[number - 1]);
}

std::optional<QByteArray> RZPDFRenderer::pdfDataInRect(const QRectF &rect) const
{
    if (m_pages.isEmpty() || !m_pages.first() || rect.isEmpty())
        return std::nullopt;
    RZPDFPage &page = *m_pages.first();
    const auto content = page.pdfPage();
    if (!content)
        return std::nullopt;
    QBPDFPagePlacer placer;
    placer.beginPage(rect.size());
    // A rect whose corner is at (100, 50) shifts everything by (-100, -50), putting that corner at
    // the new page's origin.
    placer.beginGroup(QTransform::fromTranslate(-rect.x(), -rect.y()),
                      m_cropToBounds ? std::optional(rect) : std::nullopt);
    if (!placer.placePage(*content, {}))
        return std::nullopt;
    if (!m_noImprints) {
        const QRectF bounds = PageDrawing::drawableBounds(page);
        const auto objects = QBPDFDocument::initWithData(imprintsPDF(page, bounds));
        // Imprint data that cannot be opened or has no page is passed over, and the result then
        // holds the page content alone.
        const auto objectsPage = objects && objects->pageCount() > 0 ? objects->pageAtIndex(0) : nullptr;
        if (objectsPage)
            placer.placePage(*objectsPage, {});
    }
    placer.endGroup();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!placer.write(buffer))
        return std::nullopt;
    return bytes;
}

QByteArray RZPDFRenderer::imprintsPDF(RZPDFPage &page, const QRectF &bounds)
{
    return drawnPDF(bounds.size(), [&page, &bounds](QPainter &painter) {
        painter.setWorldTransform(PageDrawing::pageToView(bounds, 1));
        PageDrawContext context;
        context.target = RZPDFImagerTarget::Pdf;
        PageDrawing::drawImprints(painter, page, context, nullptr);
    });
}

QByteArray RZPDFRenderer::drawnPDF(const QSizeF &size, const std::function<void(QPainter &)> &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is destroyed first, then the writer, both before the return: that finishes
        // the PDF, and without this block bytes would be returned incomplete.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so a 300-point width spans 300 units.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, {}, QPageSize::ExactMatch),
                                         QPageLayout::Portrait, {}, QPageLayout::Point));
        QPainter painter(&writer);
        draw(painter);
    }
    return bytes;
}
