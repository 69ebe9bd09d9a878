#pragma once

#include "model/document/DocumentAlert.h"
#include "model/export/PrintOptions.h"

#include <QList>
#include <optional>

class QPagedPaintDevice;
class RZPDFDocument;

// What one print asks for.
struct PrintJob
{
    PrintOptions options;
    // The document's pages to print (0-based, in this order); none prints them all.
    std::optional<QList<qint64>> pages;
    // The print dialog's scale (1 for 100 %).
    double scale = 1;
};

// Prints a document onto the sheets of a paged device (a QPrinter, or a QPdfWriter for a
// file): each page centred on its sheet as the print options place it, as an image of at most
// 300 dots per inch (150 when the document may not be printed at full resolution), with its
// notes table below it when notes print; then (or instead) the annotations summary, laid out as
// text on sheets of its own with 36-point margins. The summary is a document of its own: the
// printed document's page list never changes. Main thread.
class DocumentPrinter
{
public:
    static constexpr int notPermittedCode = 128;
    static constexpr double fullDotsPerInch = 300;
    static constexpr double restrictedDotsPerInch = 150;
    static constexpr double summaryMargin = 36;

    // The number of sheets printed; none when the document may not be printed (code 128,
    // nothing printed) or the device could not be painted on (`error` says why).
    static std::optional<qint64> print(RZPDFDocument &document, QPagedPaintDevice &device, const PrintJob &job,
                                       DocumentAlert *error = nullptr);
};
