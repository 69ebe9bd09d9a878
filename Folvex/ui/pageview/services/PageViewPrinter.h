#pragma once

#include "services/pageview/PrintPaginator.h"

#include <QList>
#include <memory>

class QPrinter;
class QWidget;
class RZPDFDocument;

// Printing from the page view: the print panel, then one sheet per page as the page view
// paginates them (centred, turned, reduced to fit, notes below). The printing state lasts
// exactly as long as the print operation, whether it prints or is cancelled, so the view's
// layout and page reports stop only while a job runs. The rendering copy draws encrypted pages;
// the document's own data, and so what a save writes, keeps its encryption. Main thread.
class PageViewPrinter
{
public:
    // The document's print choices; the paper comes from the printer.
    PageViewPrinter(const std::shared_ptr<RZPDFDocument> &document, SheetLayout choices);

    bool isPrinting() const { return m_inPrinting; }
    // The Print command: refused with a message when the document may not be printed; else the
    // print panel (with the selection's pages offered as its selection) and, when accepted, the job.
    void printDocument(QWidget *parent, const QList<qint64> &selectedPages = {});
    // Prints the pages (all when empty) onto a printer set up already; a file printer gets one
    // page of each sheet's size, a real one the sheet centred on its paper. Answers the pages
    // (from 0) that could not be drawn and were left blank.
    QList<qint64> print(QPrinter &printer, const QList<qint64> &pages = {});

private:
    std::shared_ptr<RZPDFDocument> m_document;
    SheetLayout m_choices;
    bool m_inPrinting = false;
};
