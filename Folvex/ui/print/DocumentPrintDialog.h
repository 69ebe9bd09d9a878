#pragma once

#include "model/document/DocumentAlert.h"
#include "render/export/DocumentPrinter.h"

#include <QList>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class UserDefaults;

// Printing a document from the application: the platform's print dialog with the option tab,
// then the document's sheets written by us as a PDF for the chosen printer's file or queue. The
// last options chosen are kept in the user defaults. Pages printed as images and the preview's
// sheets are drawn by the background page renderer given. The dialogs are modal to their
// window and never run an event loop of their own: each answers through its callback once it
// has closed. Main thread.
namespace DocumentPrintDialog {

// Called once a dialog has closed: whether something was printed.
using Done = std::function<void(bool printed)>;

// The job the dialog's choices ask for: all pages, the range "from"–"to" (1-based, clamped to
// the document) or the sidebar's selected pages (0-based).
PrintJob jobFor(const QPrinter &printer, const PrintOptions &options, const QList<qint64> &selectedPages,
                qint64 pageCount);
// Prints the job onto a printer set up already: the sheets to its file or queue. False, with
// `error` saying why, when nothing was printed.
bool print(RZPDFBackgroundPageRenderer &renderer, QPrinter &printer, RZPDFDocument &document, const PrintJob &job,
           DocumentAlert *error = nullptr);
// Opens the print dialog over `parent` (the sidebar's selection offered as "Selection" when
// there is one) and prints when it is accepted; a failure is shown in an alert over `parent`.
// Answers the dialog, which deletes itself when closed.
QPrintDialog *open(RZPDFBackgroundPageRenderer &renderer, QWidget *parent, const std::shared_ptr<RZPDFDocument> &document,
                   const QList<qint64> &selectedPages, UserDefaults &defaults, Done done = {});
// Opens the platform's print preview of the job: its sheets drawn as images; printing from it
// writes them as open does. Answers the dialog, which deletes itself when closed.
QPrintPreviewDialog *openPreview(RZPDFBackgroundPageRenderer &renderer, QWidget *parent,
                                 const std::shared_ptr<RZPDFDocument> &document, const PrintJob &job, Done done = {});

} // namespace DocumentPrintDialog
