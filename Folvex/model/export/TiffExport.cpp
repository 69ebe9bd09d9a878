#include "render/export/TiffExport.h"

#include "model/page/RZPDFPage.h"
#include "render/export/PageImaging.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/NotificationCenter.h>

TiffExport::TiffExport(RZPDFDocument &document, QIODevice &device, int pixelsPerInch)
    : m_document(document), m_exporting(document, &AutosavePolicy::Activity::performingExport),
      m_pages(document.pages()), m_pixelsPerInch(pixelsPerInch), m_writer(device)
{
}

bool TiffExport::addNextPage()
{
    if (atEnd())
        return false;
    const qsizetype index = m_next++;
    qbpdf::NotificationCenter::defaultCenter().post(
        QBPDFDocumentSaveProgressNotification, m_document.pdfDocument(),
        {{QStringLiteral("QBPDFDocumentSavePercentage"), double(index) / double(m_pages.size())}});
    RZPDFPage &page = *m_pages.at(index);
    // The file holds RGB: drawing without alpha saves a conversion.
    const QImage image = PageImaging::imageForPage(page, page.bounds(), 24, float(m_pixelsPerInch), true, true);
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
