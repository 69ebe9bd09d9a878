#include "ui/pageview/services/PageViewPrinter.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/PrintPaginator.h"
#include "ui/print/DocumentPrintDialog.h"
#include "ui/print/SheetDelivery.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

PageViewPrinter::PageViewPrinter(const std::shared_ptr<RZPDFDocument> &document, const PrintOptions &options)
    : m_document(document), m_options(options)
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
    const QList<qint64> pages = DocumentPrintDialog::jobFor(printer, m_options, selectedPages, m_document->pageCount())
                                    .pages.value_or(QList<qint64>());
    QString error;
    const QList<qint64> blank = print(printer, pages, &error);
    if (!error.isEmpty()) {
        QMessageBox::warning(parent, QObject::tr("Print"), error);
    } else if (!blank.isEmpty()) {
        QStringList numbers;
        for (qint64 index : blank)
            numbers.append(QString::number(index + 1));
        QMessageBox::warning(parent, QObject::tr("Print"),
                             QObject::tr("Some pages could not be drawn and were printed blank: %1.")
                                 .arg(numbers.join(QLatin1String(", "))));
    }
}

QList<qint64> PageViewPrinter::print(QPrinter &printer, const QList<qint64> &pages, QString *error)
{
    m_inPrinting = true;
    const auto ended = qScopeGuard([this] { m_inPrinting = false; });
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const PrintPaginator paginator(m_document, m_options, SheetDelivery::paperOf(printer), 1, pages);
    QList<qint64> blank;
    if (paginator.sheetCount() == 0)
        return blank;
    SheetDelivery::deliver(
        printer, QFileInfo(m_document->fileURL()).fileName(),
        [&](QIODevice &device, QSizeF) {
            const auto left = paginator.write(device, !toFile);
            blank = left.value_or(QList<qint64>());
            return left.has_value();
        },
        error);
    return blank;
}
