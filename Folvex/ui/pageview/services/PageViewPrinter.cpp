#include "ui/pageview/services/PageViewPrinter.h"

#include "model/document/RZPDFDocument.h"

#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace {

// The pages the panel chose: its range (numbered from 1), the selection's, or all.
QList<qint64> chosenPages(const QPrinter &printer, const QList<qint64> &selectedPages, qint64 pageCount)
{
    QList<qint64> pages;
    if (printer.printRange() == QPrinter::Selection)
        return selectedPages;
    if (printer.printRange() == QPrinter::PageRange) {
        for (qint64 number = std::max(1, printer.fromPage()); number <= std::min<qint64>(printer.toPage(), pageCount); ++number)
            pages.append(number - 1);
    }
    return pages;
}

} // namespace

PageViewPrinter::PageViewPrinter(const std::shared_ptr<RZPDFDocument> &document, SheetLayout choices)
    : m_document(document), m_choices(choices)
{
}

void PageViewPrinter::printDocument(QWidget *parent, const QList<qint64> &selectedPages)
{
    if (!m_document->canPrint()) {
        QMessageBox::warning(parent, QObject::tr("Print"),
                             QObject::tr("The document's security settings do not allow printing it."));
        return;
    }
    m_inPrinting = true;
    const auto ended = qScopeGuard([this] { m_inPrinting = false; });
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, int(m_document->pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !selectedPages.isEmpty());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<qint64> pages = chosenPages(printer, selectedPages, m_document->pageCount());
    const QList<qint64> blank = print(printer, pages);
    if (!blank.isEmpty()) {
        QStringList numbers;
        for (qint64 index : blank)
            numbers.append(QString::number(index + 1));
        QMessageBox::warning(parent, QObject::tr("Print"),
                             QObject::tr("Some pages could not be drawn and were printed blank: %1.")
                                 .arg(numbers.join(QLatin1String(", "))));
    }
}

QList<qint64> PageViewPrinter::print(QPrinter &printer, const QList<qint64> &pages)
{
    m_inPrinting = true;
    const auto ended = qScopeGuard([this] { m_inPrinting = false; });
    printer.setFullPage(true);
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    SheetLayout layout = m_choices;
    layout.paperSize = printer.pageLayout().fullRectPoints().size();
    PrintPaginator paginator(m_document, layout, pages);
    QList<qint64> blank;
    if (paginator.sheetCount() == 0)
        return blank;
    const auto sheetLayout = [](const PrintSheet &sheet) {
        return QPageLayout(QPageSize(sheet.rect.size(), QPageSize::Point, {}, QPageSize::ExactMatch),
                           QPageLayout::Portrait, {}, QPageLayout::Point);
    };
    if (toFile)
        printer.setPageLayout(sheetLayout(paginator.sheet(1)));
    QPainter painter;
    if (!painter.begin(&printer))
        return blank;
    for (qint64 number = 1; number <= paginator.sheetCount(); ++number) {
        const PrintSheet sheet = paginator.sheet(number);
        if (number > 1) {
            if (toFile)
                printer.setPageLayout(sheetLayout(sheet));
            printer.newPage();
        }
        const QSizeF paper = printer.pageLayout().fullRectPoints().size();
        painter.save();
        // Device pixels to points, y up, and the sheet's centre on the paper's.
        painter.scale(printer.resolution() / 72.0, printer.resolution() / 72.0);
        painter.translate((paper.width() - sheet.rect.width()) / 2, (paper.height() + sheet.rect.height()) / 2);
        painter.scale(1, -1);
        if (!paginator.printSheet(painter, number))
            blank.append(sheet.pageIndex);
        painter.restore();
    }
    painter.end();
    return blank;
}
