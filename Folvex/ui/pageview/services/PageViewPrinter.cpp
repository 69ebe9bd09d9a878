/*
 * Prints a document through the print dialog or straight onto a prepared printer;
 * DocumentPrintDialog does the work both ways. Each way sets the shared printing flag first and
 * clears it at the end, in the dialog's callback or by a scope guard.
 */
#include "ui/pageview/services/PageViewPrinter.h"

#include "model/document/RZPDFDocument.h"
#include "ui/print/DocumentPrintDialog.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QScopeGuard>

PageViewPrinter::PageViewPrinter(RZPDFBackgroundPageRenderer &renderer, const std::shared_ptr<RZPDFDocument> &document,
                                 const PrintOptions &options)
    : m_renderer(renderer), m_document(document), m_options(options)
{
}

QPrintDialog *PageViewPrinter::printDocument(QWidget *parent, UserDefaults &defaults, const QList<qint64> &selectedPages,
                                             std::function<void(bool printed)> ended)
{
    // The permission is checked before the flag is set, so a refusal never counts as printing.
    if (!m_document->permissions().canPrint()) {
        auto *box = new QMessageBox(QMessageBox::Warning, QObject::tr("Print"),
                                    QObject::tr("The document's security settings do not allow printing it."),
                                    QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return nullptr;
    }
    *m_inPrinting = true;
    return DocumentPrintDialog::open(m_renderer, parent, m_document, selectedPages, defaults,
                                     [inPrinting = m_inPrinting, ended = std::move(ended)](bool printed) {
                                         *inPrinting = false;
                                         // The flag is already false here, so a callback that asks
                                         // isPrinting() gets the state after the print.
                                         if (ended)
                                             ended(printed);
                                     });
}

bool PageViewPrinter::print(QPrinter &printer, const QList<qint64> &pages, QString *error)
{
    *m_inPrinting = true;
    // The guard clears the flag on each way out, an exception included.
    const auto ended = qScopeGuard([this] { *m_inPrinting = false; });
    PrintJob job;
    job.options = m_options;
    if (!pages.isEmpty())
        job.pages = pages;
    DocumentAlert failure;
    const bool printed = DocumentPrintDialog::print(m_renderer, printer, *m_document, job, &failure);
    // On success the caller's error string is left as it was.
    if (!printed && error)
        *error = failure.oneLine();
    return printed;
}
