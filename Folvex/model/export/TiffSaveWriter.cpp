/*
 * Runs a whole TiffExport in one call into memory, and hands back either the complete bytes or a
 * reason, never a partial file.
 */
#include "model/export/TiffSaveWriter.h"

#include "model/export/TiffExport.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

TiffSaveWriter::TiffSaveWriter(std::shared_ptr<const PageImageSource> pageImages) : m_pageImages(std::move(pageImages))
{
}

std::optional<QByteArray> TiffSaveWriter::write(RZPDFDocument &document, const SavePlan &plan, QString &reason) const
{
    QByteArray data;
    // The bytes and the buffer are declared before the export, so they outlive the writer it
    // builds on them.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    TiffExport tiff(document, buffer, plan.tiffPixelsPerInch, m_pageImages);
    while (!tiff.atEnd()) {
        if (!tiff.addNextPage()) {
            const qsizetype page = tiff.failedPage() ? tiff.failedPage() : qsizetype(tiff.pageCount());
            reason = u"Page %1 could not be drawn."_s.arg(page);
            return std::nullopt;
        }
    }
    // A TIFF without a page is no TIFF.
    if (!tiff.finish()) {
        reason = u"The document could not be written."_s;
        return std::nullopt;
    }
    return data;
}
