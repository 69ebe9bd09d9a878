#include "render/export/DocumentPrinter.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/ActivityBracket.h"
#include "model/export/AnnotationsSummaryDocument.h"
#include "model/export/PrintSheetLayout.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/PageDrawing.h"
#include "render/export/PageOutput.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

namespace {

void setError(DocumentAlert *error, const DocumentAlert &alert)
{
    if (error)
        *error = alert;
}

QList<std::shared_ptr<RZPDFPage>> pagesOf(RZPDFDocument &document, const PrintJob &job)
{
    if (job.options.printsSummaryOnly())
        return {};
    const auto pages = document.pages();
    if (!job.pages)
        return pages;
    QList<std::shared_ptr<RZPDFPage>> chosen;
    for (const qint64 index : *job.pages) {
        if (index >= 0 && index < pages.size())
            chosen.append(pages.at(index));
    }
    return chosen;
}

// Prints sheets one after another on one painter.
class SheetPrinter
{
public:
    SheetPrinter(QPagedPaintDevice &device, QPainter &painter, QSizeF paper)
        : m_device(device)
        , m_painter(painter)
        , m_paper(paper)
        , m_toDevice(QTransform::fromScale(device.width() / paper.width(), device.height() / paper.height()))
    {
    }

    qint64 sheets() const { return m_sheets; }

    // The page centred on its sheet; false when it could not be drawn.
    bool printPage(RZPDFPage &page, const PrintJob &job, double dotsPerInch)
    {
        const QImage image = PageOutput::imageForPrint(page, job.options, dotsPerInch);
        if (image.isNull())
            return false;
        const PrintSheetLayout layout(PageDrawing::drawableBounds(page).size(), m_paper, job.scale, job.options);
        beginSheet();
        m_painter.setWorldTransform(layout.pageToSheet() * m_toDevice);
        PageDrawing::drawImageInRect(m_painter, PageDrawing::drawableBounds(page), image);
        if (job.options.notes)
            printNotes(page, layout);
        return true;
    }

    // The text laid out on as many sheets as it needs, within the margins.
    void printText(QTextDocument &text, double margin)
    {
        const QSizeF frame(m_paper.width() - 2 * margin, m_paper.height() - 2 * margin);
        QImage pointDevice(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(72 / 0.0254);
        pointDevice.setDotsPerMeterX(dotsPerMeter);
        pointDevice.setDotsPerMeterY(dotsPerMeter);
        // Laid out in points, whatever the device's resolution.
        text.documentLayout()->setPaintDevice(&pointDevice);
        text.setDocumentMargin(0);
        text.setPageSize(frame);
        for (int page = 0; page < text.pageCount(); ++page) {
            beginSheet();
            const QRectF area(QPointF(0, page * frame.height()), frame);
            m_painter.setWorldTransform(QTransform::fromTranslate(margin, margin - area.y()) * m_toDevice);
            text.drawContents(&m_painter, area);
        }
        text.documentLayout()->setPaintDevice(nullptr);
    }

private:
    void beginSheet()
    {
        if (m_sheets++ > 0)
            m_device.newPage();
    }

    void printNotes(RZPDFPage &page, const PrintSheetLayout &layout)
    {
        const auto table = page.generateNotesTable();
        const QRectF area = layout.notesArea();
        if (table->isEmpty() || area.isEmpty())
            return;
        m_painter.setWorldTransform(QTransform::fromTranslate(area.x(), area.y()) * layout.pageBoxToSheet() * m_toDevice);
        table->setTextWidth(area.width());
        table->drawContents(&m_painter, QRectF(QPointF(0, 0), area.size()));
    }

    QPagedPaintDevice &m_device;
    QPainter &m_painter;
    QSizeF m_paper;
    QTransform m_toDevice;
    qint64 m_sheets = 0;
};

} // namespace

std::optional<qint64> DocumentPrinter::print(RZPDFDocument &document, QPagedPaintDevice &device, const PrintJob &job,
                                             DocumentAlert *error)
{
    if (!document.canPrint()) {
        setError(error, {QStringLiteral("This document may not be printed."),
                         QStringLiteral("The document\u2019s owner does not allow printing it."),
                         QStringLiteral("NSCocoaErrorDomain"), notPermittedCode});
        return std::nullopt;
    }
    const ActivityBracket printing(document, &AutosavePolicy::Activity::performingPrint);
    const QList<std::shared_ptr<RZPDFPage>> pages = pagesOf(document, job);
    const auto summary = job.options.annotationsSummary
        ? AnnotationsSummaryDocument::textDocument(
              document, AnnotationsSummaryDocument::visibilityFromUserDefaults(UserDefaults::standard()))
        : nullptr;
    device.setPageMargins(QMarginsF(), QPageLayout::Point);
    const QSizeF paper = device.pageLayout().fullRectPoints().size();
    QPainter painter;
    if ((pages.isEmpty() && !summary) || paper.isEmpty() || !painter.begin(&device)) {
        setError(error, {QStringLiteral("The document could not be printed."),
                         pages.isEmpty() && !summary ? QStringLiteral("There are no pages to print.")
                                                     : QStringLiteral("The printer could not be prepared."),
                         {}, 0});
        return std::nullopt;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only pixels reach the device: without full-resolution permission, few of them.
    const double devicePixelsPerInch = device.width() / paper.width() * 72;
    const double dotsPerInch = std::min(devicePixelsPerInch, document.canPrintFullResolution() ? fullDotsPerInch
                                                                                               : restrictedDotsPerInch);
    SheetPrinter sheets(device, painter, paper);
    for (qsizetype index = 0; index < pages.size(); ++index) {
        if (!sheets.printPage(*pages.at(index), job, dotsPerInch)) {
            painter.end();
            setError(error, {QStringLiteral("The document could not be printed."),
                             QStringLiteral("Page %1 could not be drawn.").arg(document.indexOfPage(pages.at(index)) + 1),
                             {}, 0});
            return std::nullopt;
        }
    }
    if (summary)
        sheets.printText(*summary, summaryMargin);
    painter.end();
    return sheets.sheets();
}
