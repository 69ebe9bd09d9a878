#pragma once

#include "model/document/DocumentAlert.h"
#include "render/export/DocumentPrinter.h"

#include <QList>
#include <optional>

class QPrinter;
class QWidget;
class RZPDFDocument;
class UserDefaults;

// Printing a document from the application: the platform's print dialog with the option tab,
// then the document's sheets written by us as a PDF for the chosen printer's file or queue. The last options chosen are kept in the
// user defaults. Main thread.
namespace DocumentPrintDialog {

// The job the dialog's choices ask for: all pages, the range "from"–"to" (1-based, clamped to
// the document) or the sidebar's selected pages (0-based).
PrintJob jobFor(const QPrinter &printer, const PrintOptions &options, const QList<qint64> &selectedPages,
                qint64 pageCount);
// Shows the dialog over `parent` (the sidebar's selection offered as "Selection" when there is
// one) and prints when it is accepted; a failure is shown in a message box. False when nothing
// was printed.
bool run(QWidget *parent, RZPDFDocument &document, const QList<qint64> &selectedPages, UserDefaults &defaults);
// The platform's print preview of the job: its sheets drawn as images; printing from it writes
// them as run does. Answers whether it was then printed.
bool preview(QWidget *parent, RZPDFDocument &document, const PrintJob &job);

} // namespace DocumentPrintDialog
