/*
 * Sends sheets made by the caller's writer to a PDF file or to the print spooler, as the printer's
 * output format asks. Either way the writer gets the size from paperOf, and a failed step makes
 * deliver return false.
 */
#include "ui/print/SheetDelivery.h"

#include "platform/PrintSpooler.h"

#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace SheetDelivery {

namespace {

QString sidesOf(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexNone:
        return QStringLiteral("one-sided");
    case QPrinter::DuplexLongSide:
        return QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexShortSide:
        return QStringLiteral("two-sided-short-edge");
    default:
        return {};
    }
}

} // namespace

QSizeF paperOf(const QPrinter &printer)
{
    // The full rectangle includes the margins: A4 gives 595 by 842 points, in landscape 842 by
    // 595.
    return printer.pageLayout().fullRectPoints().size();
}

bool deliver(QPrinter &printer, const QString &title, const Writer &write, QString *error)
{
    const QSizeF paper = paperOf(printer);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QSaveFile file(printer.outputFileName());
        // QSaveFile replaces the target only at commit, so a failed write leaves an earlier file
        // as it was.
        if (file.open(QIODevice::WriteOnly) && write(file, paper) && file.commit())
            return true;
        if (error)
            *error = QStringLiteral("The file %1 could not be written.").arg(printer.outputFileName());
        return false;
    }
    QTemporaryFile file;
    // Flushed because the spooler gets the file by name; the file is removed when this function
    // returns.
    if (!file.open() || !write(file, paper) || !file.flush()) {
        if (error)
            *error = QStringLiteral("The sheets could not be prepared for the printer.");
        return false;
    }
    const PrintSpoolJob job{printer.printerName(), title, printer.copyCount(), printer.collateCopies(),
                            sidesOf(printer.duplex())};
    return PrintSpooler::spoolFile(file.fileName(), job, error).has_value();
}

} // namespace SheetDelivery
