#pragma once

#include "model/export/PrintOptions.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;
class QWidget;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class UserDefaults;

// Printing from the page view: the view's Print command hands the document to the window's
// print dialog (DocumentPrintDialog), which lays the sheets out and writes them for the
// printer's file or queue. The printing state lasts exactly as long as the print, whether it
// prints or is cancelled, so the view's layout and page reports stop only while a job runs.
// Main thread.
class PageViewPrinter
{
public:
    // The options for printing onto a printer set up already; the dialog takes the user's.
    PageViewPrinter(RZPDFBackgroundPageRenderer &renderer, const std::shared_ptr<RZPDFDocument> &document,
                    const PrintOptions &options);

    bool isPrinting() const { return *m_inPrinting; }
    // The Print command: refused with a message when the document may not be printed (and
    // then no dialog); else opens the print dialog over `parent`, modal to its window, with the
    // selection's pages offered as its selection. Printing ends when the dialog has closed, and
    // `ended` is told whether it printed.
    QPrintDialog *printDocument(QWidget *parent, UserDefaults &defaults, const QList<qint64> &selectedPages = {},
                                std::function<void(bool printed)> ended = {});
    // Prints the pages (all when empty) onto a printer set up already, as the dialog does.
    // False, with `error` saying why, when nothing was printed.
    bool print(QPrinter &printer, const QList<qint64> &pages = {}, QString *error = nullptr);

private:
    RZPDFBackgroundPageRenderer &m_renderer;
    std::shared_ptr<RZPDFDocument> m_document;
    PrintOptions m_options;
    // Shared with the dialog's callback, which may run after this printer has gone.
    std::shared_ptr<bool> m_inPrinting = std::make_shared<bool>(false);
};
