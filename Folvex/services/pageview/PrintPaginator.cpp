/*
 * Maps sheet numbers to document pages and writes the sheets out. Each query derives a fresh
 * PrintSheetLayout from the page's current bounds and the stored options, so geometry and written
 * output follow the same rules. Sheet numbers passed in must lie between 1 and sheetCount().
 */
#include "services/pageview/PrintPaginator.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/export/PrintSheetWriter.h"

PrintPaginator::PrintPaginator(RZPDFBackgroundPageRenderer &renderer, const std::shared_ptr<RZPDFDocument> &document,
                               const PrintOptions &options, QSizeF paperSize, double scale, QList<qint64> pageIndexes)
    : m_renderer(renderer), m_document(document), m_options(options), m_paperSize(paperSize), m_scale(scale),
      m_pageIndexes(std::move(pageIndexes))
{
    // The list is filled once, so a page added to the document afterwards gets no sheet.
    if (m_pageIndexes.isEmpty()) {
        for (qint64 index = 0; index < document->pageCount(); ++index)
            m_pageIndexes.append(index);
    }
}

PrintSheetLayout PrintPaginator::layout(qint64 number) const
{
    // With page indexes {4, 7}, sheet 2 reads entry 1 and shows page index 7.
    return {m_document->boundsOfPage(m_pageIndexes.at(number - 1)).size(), m_paperSize, m_scale, m_options};
}

QRectF PrintPaginator::rectForPage(qint64 number) const
{
    return {m_document->boundsOfPage(m_pageIndexes.at(number - 1)).topLeft(), layout(number).sheetSize()};
}

QTransform PrintPaginator::pageTransform(qint64 number) const
{
    const PrintSheetLayout placement = layout(number);
    // The sheet's own size is the target here; write() may place the same layout on the paper's
    // size instead.
    return placement.pageBoxToSheet(placement.sheetSize());
}

PrintSheet PrintPaginator::sheet(qint64 number) const
{
    const PrintSheetLayout placement = layout(number);
    return {m_pageIndexes.at(number - 1), rectForPage(number), placement.scale(), placement.rotation()};
}

std::optional<QList<qint64>> PrintPaginator::write(QIODevice &device, bool onPaper) const
{
    PrintSheetWriter sheets(m_renderer, m_options, PrintSheetWriter::resolutionFor(*m_document));
    for (qint64 number = 1; number <= sheetCount(); ++number) {
        const PrintSheetLayout placement = layout(number);
        sheets.addPage(m_document->pageAtIndex(m_pageIndexes.at(number - 1)), placement,
                       onPaper ? m_paperSize : placement.sheetSize());
    }
    const auto written = sheets.write(device);
    if (!written)
        return std::nullopt;
    // An empty list means that every page was drawn, unlike the nullopt of a failed write.
    QList<qint64> blank;
    for (const auto &page : written->blankPages)
        blank.append(m_document->indexOfPage(page));
    return blank;
}
