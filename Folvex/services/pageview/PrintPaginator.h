#pragma once

#include "model/export/PrintOptions.h"
#include "model/export/PrintSheetLayout.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <memory>
#include <optional>

class QIODevice;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;

// One print sheet: the document page it shows (0-based), its rectangle (the page bounds' origin,
// at least the paper's size), the scale the page is drawn at and its turn (0 or 90 degrees).
struct PrintSheet
{
    qint64 pageIndex = 0;
    QRectF rect;
    double scale = 1;
    int rotation = 0;
};

// The page view's own pagination: one sheet per document page to print, the page centred on
// its sheet, turned, scaled and reduced as the print options say (PrintSheetLayout), with its
// notes below it. Sheet numbers start at 1, page indexes at 0. Sheet space is y up with (0, 0)
// at the sheet's lower-left corner. Main thread.
class PrintPaginator
{
public:
    // `paperSize` and `scale` are the printer's; `pageIndexes` the pages to print in order (a
    // selection), or empty for every page. Sheets printed as images ask `renderer` for them.
    PrintPaginator(RZPDFBackgroundPageRenderer &renderer, const std::shared_ptr<RZPDFDocument> &document,
                   const PrintOptions &options, QSizeF paperSize, double scale = 1, QList<qint64> pageIndexes = {});

    qint64 sheetCount() const { return m_pageIndexes.size(); }
    PrintSheet sheet(qint64 number) const;
    // The sheet's rectangle: the page (half as tall again with notes), turned to the paper when
    // asked, at least as large as the paper.
    QRectF rectForPage(qint64 number) const;
    // The page's box (the page with its notes area) to sheet space: its centre on the sheet's,
    // turned and scaled.
    QTransform pageTransform(qint64 number) const;
    // The sheets as a PDF into `device`: pages of each sheet's size, or with `onPaper` of the
    // paper's size, the sheet centred on it. Answers the pages (0-based) that could not be drawn
    // and were left blank; none when nothing could be written.
    std::optional<QList<qint64>> write(QIODevice &device, bool onPaper) const;

private:
    PrintSheetLayout layout(qint64 number) const;

    RZPDFBackgroundPageRenderer &m_renderer;
    std::shared_ptr<RZPDFDocument> m_document;
    PrintOptions m_options;
    QSizeF m_paperSize;
    double m_scale;
    QList<qint64> m_pageIndexes;
};
