#pragma once

#include "model/export/PrintOptions.h"

#include <QList>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;
class RZPDFDocument;

// Printing from the page view: the print panel, then one sheet per page as the page view
// paginates them (centred, turned, reduced to fit, notes below), written by us as a PDF for the
// printer's file or its print queue. The printing state lasts exactly as long as the print
// operation, whether it prints or is cancelled, so the view's layout and page reports stop only
// while a job runs. The document's own data, and so what a save writes, keeps its encryption.
// Main thread.
class PageViewPrinter
{
public:
    // The document's print options; the paper comes from the printer.
    PageViewPrinter(const std::shared_ptr<RZPDFDocument> &document, const PrintOptions &options);

    bool isPrinting() const { return m_inPrinting; }
    // The Print command: refused with a message when the document may not be printed; else the
    // print panel (with the selection's pages offered as its selection) and, when accepted, the job.
    void printDocument(QWidget *parent, const QList<qint64> &selectedPages = {});
    // Prints the pages (all when empty) onto a printer set up already; a file printer gets one
    // page of each sheet's size, a real one the sheet centred on its paper. Answers the pages
    // (from 0) that could not be drawn and were left blank; `error` says why nothing printed.
    QList<qint64> print(QPrinter &printer, const QList<qint64> &pages = {}, QString *error = nullptr);

private:
    std::shared_ptr<RZPDFDocument> m_document;
    PrintOptions m_options;
    bool m_inPrinting = false;
};
