#include "ui/print/DocumentPrintDialog.h"

#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "ui/print/PrintOptionsTab.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

namespace DocumentPrintDialog {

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
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document, &job](QPrinter *target) { DocumentPrinter::print(document, *target, job); });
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
    DocumentAlert error;
    if (DocumentPrinter::print(document, printer, jobFor(printer, options, selectedPages, document.pageCount()), &error))
        return true;
    QMessageBox box(QMessageBox::Warning, error.message, error.message, QMessageBox::Ok, parent);
    box.setInformativeText(error.informativeText);
    box.exec();
    return false;
}

} // namespace DocumentPrintDialog
