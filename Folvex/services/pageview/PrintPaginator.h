#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <memory>

class QPainter;
class RZPDFDocument;
class RZPDFImager;

// How the page view's sheets are laid out: the paper, the print panel's scale and the
// document's choices of notes below each page, turning pages to the paper and reducing them
// to fit it.
struct SheetLayout
{
    QSizeF paperSize{612, 792};
    double scale = 1;
    bool printNotes = false;
    bool orientationAdjust = false;
    bool reduceToFit = false;
};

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
// its sheet, turned, scaled and reduced as the layout says, with its notes below it. Sheet
// numbers start at 1, page indexes at 0. Sheet space is y up with (0, 0) at the sheet's
// lower-left corner. Main thread.
class PrintPaginator
{
public:
    // `pageIndexes`: the pages to print in order (a selection), or empty for every page.
    PrintPaginator(const std::shared_ptr<RZPDFDocument> &document, SheetLayout layout, QList<qint64> pageIndexes = {});
    ~PrintPaginator();

    qint64 sheetCount() const { return m_pageIndexes.size(); }
    PrintSheet sheet(qint64 number) const;
    // The sheet's rectangle: the page (half as tall again with notes), turned to the paper when
    // asked, at least as large as the paper.
    QRectF rectForPage(qint64 number) const;
    // Page space to sheet space: the page's centre (with its notes area) on the sheet's, turned
    // and scaled.
    QTransform pageTransform(qint64 number) const;
    // Draws the sheet's page (content and objects, as vectors) with its notes into the painter,
    // which maps sheet space to the device. False when the page could not be drawn: the sheet
    // is then left blank.
    bool printSheet(QPainter &painter, qint64 number);

private:
    struct Fit
    {
        double scale;
        int rotation;
    };
    // The page's size with its notes area.
    QSizeF printedSize(qint64 pageIndex) const;
    bool turns(QSizeF size) const;
    Fit fit(qint64 number) const;
    void drawNotes(QPainter &painter, qint64 pageIndex, QSizeF pageSize) const;

    std::shared_ptr<RZPDFDocument> m_document;
    SheetLayout m_layout;
    QList<qint64> m_pageIndexes;
    std::unique_ptr<RZPDFImager> m_imager;
};
