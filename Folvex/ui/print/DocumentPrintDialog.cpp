/*
 * Runs printing and print preview through dialogs that return to the caller at once. Both open
 * functions create a printer and pass it to openDialog, which keeps it alive and reports the
 * result through the callback. An accepted print dialog turns its choices into a job with jobFor;
 * print then has the sheets written and delivered, and deliverJob shows an alert on failure. The
 * preview takes the same delivery path when the user prints from it, and otherwise paints the
 * sheets as images. The renderer and the user defaults are held by plain pointer, so they must
 * outlive the dialogs.
 */
#include "ui/print/DocumentPrintDialog.h"

#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "ui/print/PrintOptionsTab.h"

#include "render/RZPDFBackgroundPageRenderer.h"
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
void paintSheets(RZPDFBackgroundPageRenderer &renderer, QPrinter &printer, const QByteArray &sheets)
{
    const auto pdf = QBPDFDocument::initWithData(sheets);
    QPainter painter;
    if (!pdf || !painter.begin(&printer))
        return;
    // The whole paper, margins included, in the printer's own pixels; each image is stretched to
    // fill it.
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    for (quint64 index = 0; index < pdf->pageCount(); ++index) {
        // A printer starts on its first page, so a new one is asked for only between sheets; doing
        // it at index 0 would leave a blank page in front.
        if (index > 0)
            printer.newPage();
        // PDF units are 1/72 inch, so the factor is 150 / 72, about 2.08: a sheet 612 points wide
        // becomes 1275 pixels.
        const QImage image = renderer.pageImage({pdf->pageAtIndex(index), previewDotsPerInch / 72});
        painter.drawImage(paper, image);
    }
}

// The job's sheets to the printer's file or queue; a failure is shown over `parent`.
bool deliverJob(RZPDFBackgroundPageRenderer &renderer, QWidget *parent, QPrinter &printer, RZPDFDocument &document,
                const PrintJob &job)
{
    DocumentAlert error;
    if (print(renderer, printer, document, job, &error))
        return true;
    auto *box = new QMessageBox(QMessageBox::Warning, error.message, error.message, QMessageBox::Ok, parent);
    box->setInformativeText(error.informativeText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Returns without waiting for the user, so the caller hears of the failure while the alert is
    // still up.
    box->open();
    return false;
}

// Opens a dialog that deletes itself; once it has closed, `finish` (given its result) prints or
// not, and `done` hears whether it printed. The printer outlives the dialog: the connection that
// holds it goes with the dialog's QObject.
void openDialog(QDialog *dialog, std::shared_ptr<QPrinter> printer, std::function<bool(int result)> finish, Done done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [printer = std::move(printer), finish = std::move(finish), done = std::move(done)](int result) {
                         // Printing happens inside this handler, before the callback, so the
                         // callback hears the real outcome. It may be empty, as the open functions
                         // default it.
                         const bool printed = finish(result);
                         if (done)
                             done(printed);
                     });
    dialog->open();
}

} // namespace

bool print(RZPDFBackgroundPageRenderer &renderer, QPrinter &printer, RZPDFDocument &document, const PrintJob &job,
           DocumentAlert *error)
{
    // Two places can report a failure: writing the sheets fills this alert, and delivering them
    // fills spoolError.
    DocumentAlert failure;
    QString spoolError;
    const bool printed = SheetDelivery::deliver(
        printer, QFileInfo(document.fileURL()).fileName(),
        [&](QIODevice &device, QSizeF paper) {
            return DocumentPrinter::print(renderer, document, device, paper, job, &failure).has_value();
        },
        &spoolError);
    // The alert from writing the sheets takes precedence. If only the delivery failed, the alert
    // is empty, so the general message is used with the delivery's text below it.
    if (!printed && error) {
        *error = failure;
        if (error->message.isEmpty())
            error->message = QObject::tr("The document could not be printed.");
        if (error->informativeText.isEmpty())
            error->informativeText = spoolError;
    }
    return printed;
}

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
        // Page numbers in the dialog count from 1, the job's from 0. From 3 to 20 in a 10-page
        // document is clamped to 3 to 10 and stored as 2 to 9; from 12 to 15 leaves an empty list.
        const qint64 first = std::max<qint64>(printer.fromPage(), 1);
        const qint64 last = std::min<qint64>(printer.toPage(), pageCount);
        for (qint64 number = first; number <= last; ++number)
            pages.append(number - 1);
        job.pages = pages;
        break;
    }
    // The pages are left as a new PrintJob has them, which stands for the whole document.
    default:
        break;
    }
    return job;
}

QPrintPreviewDialog *openPreview(RZPDFBackgroundPageRenderer &renderer, QWidget *parent,
                                 const std::shared_ptr<RZPDFDocument> &document, const PrintJob &job, Done done)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Shared by the paint handler, which sets it, and the closing handler, which reads it. It
    // stays false when the preview is closed without printing, and after several prints it holds
    // the last outcome.
    auto printed = std::make_shared<bool>(false);
    auto *dialog = new QPrintPreviewDialog(printer.get(), parent);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [renderer = &renderer, dialog, document, job, printed](QPrinter *target) {
                         // The preview records pictures; printing from it goes out as any print does.
                         if (target->paintEngine()->type() != QPaintEngine::Picture) {
                             *printed = deliverJob(*renderer, dialog->parentWidget(), *target, *document, job);
                             return;
                         }
                         // Built anew for each paint request, because the user can change the
                         // paper in the preview and the sheets must be laid out for the current
                         // one.
                         QByteArray sheets;
                         QBuffer buffer(&sheets);
                         buffer.open(QIODevice::WriteOnly);
                         if (DocumentPrinter::print(*renderer, *document, buffer, SheetDelivery::paperOf(*target), job))
                             paintSheets(*renderer, *target, sheets);
                     });
    openDialog(dialog, std::move(printer), [printed](int) { return *printed; }, std::move(done));
    return dialog;
}

QPrintDialog *open(RZPDFBackgroundPageRenderer &renderer, QWidget *parent, const std::shared_ptr<RZPDFDocument> &document,
                   const QList<qint64> &selectedPages, UserDefaults &defaults, Done done)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto *tab = new PrintOptionsTab(PrintOptions::fromUserDefaults(defaults));
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setOptionTabs({tab});
    // Each change is the next print's default at once, also when this dialog is cancelled.
    QObject::connect(tab, &PrintOptionsTab::optionsChanged, dialog,
                     [defaults = &defaults](const PrintOptions &options) { options.saveToUserDefaults(*defaults); });
    // At least 1, so that the range stays valid for a document without pages.
    dialog->setMinMax(1, int(std::max<qint64>(document->pageCount(), 1)));
    dialog->setOption(QAbstractPrintDialog::PrintSelection, !selectedPages.isEmpty());
    // A plain pointer is enough here: openDialog takes over the shared one and holds it in the
    // connection that calls this lambda.
    QPrinter *target = printer.get();
    const auto print = [renderer = &renderer, parent, tab, target, document, selectedPages,
                        defaults = &defaults](int result) {
        if (result != QDialog::Accepted)
            return false;
        // The tab can still be read here, since the dialog is deleted only after its finished
        // signal has been handled.
        const PrintOptions options = tab->options();
        options.saveToUserDefaults(*defaults);
        // The page count is taken now, not when the dialog opened, so the range is clamped to the
        // document as it stands at printing.
        return deliverJob(*renderer, parent, *target, *document,
                          jobFor(*target, options, selectedPages, document->pageCount()));
    };
    openDialog(dialog, std::move(printer), print, std::move(done));
    return dialog;
}

} // namespace DocumentPrintDialog
