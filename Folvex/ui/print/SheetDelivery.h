#pragma once

#include <QSizeF>
#include <QString>
#include <functional>

class QIODevice;
class QPrinter;

// Where a print's sheets go once the print dialog has chosen: a PDF written by us, into the
// printer's file for "print to file", else handed to the print spooler with the printer's name,
// copies, collation and sides. Main thread.
namespace SheetDelivery {

// Writes the sheets as a PDF for paper of the given size (points); false when it could not.
using Writer = std::function<bool(QIODevice &device, QSizeF paper)>;

// The paper the printer's page layout chose, in points, turned as its orientation says.
QSizeF paperOf(const QPrinter &printer);
// False, with `error` saying why, when nothing was printed.
bool deliver(QPrinter &printer, const QString &title, const Writer &write, QString *error);

} // namespace SheetDelivery
