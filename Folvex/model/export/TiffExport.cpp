/*
 * Turns a document's pages into a TIFF one call at a time: the caller repeats addNextPage until
 * atEnd, then calls finish once to end the file.
 */
#include "model/export/TiffExport.h"

#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>

TiffExport::TiffExport(RZPDFDocument &document, QIODevice &device, int pixelsPerInch,
                       std::shared_ptr<const PageImageSource> pageImages)
    : m_document(document), m_exporting(document, &AutosavePolicy::Activity::performingExport),
      m_pages(document.pages()), m_pixelsPerInch(pixelsPerInch), m_pageImages(std::move(pageImages)), m_writer(device)
{
}

bool TiffExport::addNextPage()
{
    if (atEnd())
        return false;
    // The counter moves on before the page is drawn, so a page that fails is not tried again by
    // the next call.
    const qsizetype index = m_next++;
    if (const auto engine = m_document.pdfDocument())
        engine->reportSaveProgress(double(index) / double(m_pages.size()));
    // Without an image source the image is null, which takes the same failure path as a page that
    // cannot be drawn.
    const QImage image = m_pageImages ? m_pageImages->pageImage(*m_pages.at(index), m_pixelsPerInch) : QImage();
    if (image.isNull()) {
        m_failedPage = index + 1;
        return false;
    }
    return m_writer.addPage(image);
}

bool TiffExport::finish()
{
    return !m_pages.isEmpty() && m_writer.finish();
}
