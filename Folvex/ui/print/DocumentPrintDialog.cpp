#include "ui/print/DocumentPrintDialog.h"

#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "ui/print/PrintOptionsTab.h"

#include "render/RZPDFImager.h"
#include "ui/print/SheetDelivery.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

namespace DocumentPrintDialog {

namespace {

// Enough for a preview on screen.
constexpr double previewDotsPerInch = 150;

// The sheets as the preview shows them: each page of the PDF drawn as an image over the
// printer's paper.
void paintSheets(QPrinter &printer, const QByteArray &sheets)
{
    const auto pdf = QBPDFDocument::initWithData(sheets);
    const auto imager = pdf ? RZPDFImager::imagerForDocument(pdf) : nullptr;
    QPainter painter;
    if (!imager || !painter.begin(&printer))
        return;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    for (quint64 index = 0; index < pdf->pageCount(); ++index) {
        if (index > 0)
            printer.newPage();
        const auto page = pdf->pageAtIndex(index);
        const QImage image = imager->uprightImage(*page, previewDotsPerInch / 72);
        painter.drawImage(paper, image);
    }
}

// The job's sheets to the printer's file or queue; a failure is shown over `parent`.
bool deliverJob(QWidget *parent, QPrinter &printer, RZPDFDocument &document, const PrintJob &job)
{
    DocumentAlert error;
    QString spoolError;
    const bool printed = SheetDelivery::deliver(
        printer, QFileInfo(document.fileURL()).fileName(),
        [&](QIODevice &device, QSizeF paper) { return DocumentPrinter::print(document, device, paper, job, &error).has_value(); },
        &spoolError);
    if (printed)
        return true;
    const QString message = error.message.isEmpty() ? QObject::tr("The document could not be printed.") : error.message;
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, parent);
    box.setInformativeText(error.informativeText.isEmpty() ? spoolError : error.informativeText);
    box.exec();
    return false;
}

} // namespace

PrintJob jobFor(const QPrinter &printer, const PrintOptions &options, const QList<qint64> &selectedPages,
                qint64 pageCount)
{
    PrintJob job;
    job.options = options;
    switch (printer.printRange()) {
    case QPrinter::Selection:
        job.pages = selectedPages;
        break;
    case QPrinter::PageRange: {
        QList<qint64> pages;
        const qint64 first = std::max<qint64>(printer.fromPage(), 1);
        const qint64 last = std::min<qint64>(printer.toPage(), pageCount);
        for (qint64 number = first; number <= last; ++number)
            pages.append(number - 1);
        job.pages = pages;
        break;
    }
    default:
        break;
    }
    return job;
}

bool preview(QWidget *parent, RZPDFDocument &document, const PrintJob &job)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        // The preview records pictures; printing from it goes out as any print does.
        if (target->paintEngine()->type() != QPaintEngine::Picture) {
            deliverJob(&dialog, *target, document, job);
            return;
        }
        QByteArray sheets;
        QBuffer buffer(&sheets);
        buffer.open(QIODevice::WriteOnly);
        if (DocumentPrinter::print(document, buffer, SheetDelivery::paperOf(*target), job))
            paintSheets(*target, sheets);
    });
    return dialog.exec() == QDialog::Accepted;
}

bool run(QWidget *parent, RZPDFDocument &document, const QList<qint64> &selectedPages, UserDefaults &defaults)
{
    QPrinter printer(QPrinter::HighResolution);
    auto *tab = new PrintOptionsTab(PrintOptions::fromUserDefaults(defaults));
    QPrintDialog dialog(&printer, parent);
    dialog.setOptionTabs({tab});
    dialog.setMinMax(1, int(std::max<qint64>(document.pageCount(), 1)));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !selectedPages.isEmpty());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const PrintOptions options = tab->options();
    options.saveToUserDefaults(defaults);
    return deliverJob(parent, printer, document, jobFor(printer, options, selectedPages, document.pageCount()));
}

} // namespace DocumentPrintDialog
