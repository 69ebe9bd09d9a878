#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class RZPDFPage;

// Makes one-page PDF data of a rectangle of a page, for copies, scripts and text recognition.
// The page is composed in the engine: its content, and its page objects drawn as PDF, each
// placed as a Form XObject, clipped to the rectangle when asked; only the objects' drawing goes
// through Qt's PDF writer. Only the first page given is drawn. Main thread.
class RZPDFRenderer
{
public:
    void setPages(QList<std::shared_ptr<RZPDFPage>> pages) { m_pages = std::move(pages); }
    void setDrawImprints(bool draw) { m_noImprints = !draw; }
    void setCropToBounds(bool crop) { m_cropToBounds = crop; }

    // The first and the count of the one-based page numbers the renderer knows.
    std::pair<qsizetype, qsizetype> knowsPageRange() const { return {1, m_pages.size()}; }
    // The bounds of page `number` (from 1); a null rectangle for no such page.
    QRectF rectForPage(qsizetype number) const;
    // A one-page PDF whose page box is `rect` of the first page (in its shown space: the
    // visible area's lower-left corner at the origin); none without a page, for an empty
    // rectangle or when the page cannot be read.
    std::optional<QByteArray> pdfDataInRect(const QRectF &rect) const;
    // A one-page PDF of `size` points holding what `draw` paints (one unit a point, y down):
    // drawing that is not PDF already, such as copied page objects.
    static QByteArray drawnPDF(const QSizeF &size, const std::function<void(QPainter &)> &draw);

private:
    // The page's objects as a one-page PDF of the page's size.
    static QByteArray imprintsPDF(RZPDFPage &page, const QRectF &bounds);

    QList<std::shared_ptr<RZPDFPage>> m_pages;
    bool m_noImprints = false;
    bool m_cropToBounds = false;
};
