#include "services/pageview/PrintPaginator.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/RZPDFImager.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>
#include <QTextDocument>

namespace {

// The notes area below a page is half the page's height.
constexpr double notesShare = 0.5;

bool isLandscape(QSizeF size)
{
    return size.width() > size.height();
}

bool isPortrait(QSizeF size)
{
    return size.height() > size.width();
}

} // namespace

PrintPaginator::PrintPaginator(const std::shared_ptr<RZPDFDocument> &document, SheetLayout layout,
                               QList<qint64> pageIndexes)
    : m_document(document), m_layout(layout), m_pageIndexes(std::move(pageIndexes))
{
    if (m_pageIndexes.isEmpty()) {
        for (qint64 index = 0; index < document->pageCount(); ++index)
            m_pageIndexes.append(index);
    }
}

PrintPaginator::~PrintPaginator() = default;

QSizeF PrintPaginator::printedSize(qint64 pageIndex) const
{
    QSizeF size = m_document->boundsOfPage(pageIndex).size();
    if (m_layout.printNotes)
        size.setHeight(size.height() * (1 + notesShare));
    return size;
}

bool PrintPaginator::turns(QSizeF size) const
{
    const QSizeF paper = m_layout.paperSize;
    return m_layout.orientationAdjust
           && ((isPortrait(paper) && isLandscape(size)) || (isPortrait(size) && isLandscape(paper)));
}

QRectF PrintPaginator::rectForPage(qint64 number) const
{
    const qint64 pageIndex = m_pageIndexes.at(number - 1);
    QSizeF size = printedSize(pageIndex);
    if (turns(size))
        size.transpose();
    return {m_document->boundsOfPage(pageIndex).topLeft(), size.expandedTo(m_layout.paperSize)};
}

PrintPaginator::Fit PrintPaginator::fit(qint64 number) const
{
    const QSizeF size = printedSize(m_pageIndexes.at(number - 1));
    QSizeF paper = m_layout.paperSize;
    const bool turned = turns(size);
    if (turned)
        paper.transpose();
    const double scale = m_layout.scale;
    if (!m_layout.reduceToFit)
        return {scale, turned ? 90 : 0};
    // Single precision, as the print system computes the reduction.
    float factor = float(scale);
    const float width = float(size.width() * scale);
    float height = float(size.height() * scale);
    if (width > paper.width()) {
        const float ratio = float(paper.width()) / width;
        height *= ratio;
        factor = ratio * float(scale);
    }
    if (height > paper.height())
        factor *= float(paper.height()) / height;
    return {double(factor), turned ? 90 : 0};
}

QTransform PrintPaginator::pageTransform(qint64 number) const
{
    const QSizeF size = printedSize(m_pageIndexes.at(number - 1));
    const QRectF sheetRect = rectForPage(number);
    const Fit placement = fit(number);
    QTransform transform;
    transform.translate(sheetRect.width() / 2, sheetRect.height() / 2);
    transform.rotate(placement.rotation);
    transform.scale(placement.scale, placement.scale);
    transform.translate(-size.width() / 2, -size.height() / 2);
    return transform;
}

PrintSheet PrintPaginator::sheet(qint64 number) const
{
    const Fit placement = fit(number);
    return {m_pageIndexes.at(number - 1), rectForPage(number), placement.scale, placement.rotation};
}

bool PrintPaginator::printSheet(QPainter &painter, qint64 number)
{
    const qint64 pageIndex = m_pageIndexes.at(number - 1);
    const auto page = m_document->pageAtIndex(pageIndex);
    const QSizeF pageSize = m_document->boundsOfPage(pageIndex).size();
    const auto pdfPage = page->pdfPage();
    // The notes are read from the page's object list, which is made on first use.
    page->imprints();
    if (!m_imager && pdfPage)
        m_imager = RZPDFImager::imagerForDocument(pdfPage->document());
    painter.save();
    painter.setTransform(pageTransform(number), true);
    if (m_layout.printNotes) {
        drawNotes(painter, pageIndex, pageSize);
        painter.translate(0, pageSize.height() * notesShare);
    }
    const PageDrawContext context{RZPDFImagerTarget::Print, 1, {}, 1, false, m_imager.get()};
    painter.save();
    const bool drawn = PageDrawing::drawPageOnly(painter, *page, context);
    painter.restore();
    if (drawn)
        PageDrawing::drawImprints(painter, *page, context, nullptr);
    else
        painter.fillRect(QRectF(QPointF(), pageSize), Qt::white);
    painter.restore();
    return drawn;
}

void PrintPaginator::drawNotes(QPainter &painter, qint64 pageIndex, QSizeF pageSize) const
{
    const auto table = m_document->pageAtIndex(pageIndex)->generateNotesTable();
    if (!table)
        return;
    const double height = pageSize.height() * notesShare;
    painter.save();
    // Text runs top down: the notes area's top-left corner becomes the origin, y down.
    painter.translate(0, height);
    painter.scale(1, -1);
    table->setTextWidth(pageSize.width());
    table->drawContents(&painter, QRectF(0, 0, pageSize.width(), height));
    painter.restore();
}
