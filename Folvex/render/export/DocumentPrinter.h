#pragma once

#include "model/document/DocumentAlert.h"
#include "model/export/PrintOptions.h"

#include <QList>
#include <QSizeF>
#include <optional>

class QIODevice;
class RZPDFBackgroundPageRenderer;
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

// Prints a document onto sheets of one paper size, written as a PDF (for a file, or for the
// print spooler): each page centred on its sheet as the print options place it, as vectors
// (as images of at most 150 dots per inch, their content asked of `renderer`, when the
// document may not be printed at full resolution), with its notes table below it when notes
// print; then (or instead) the annotations summary, laid out as text on sheets of its own with
// 36-point margins. The summary is a document of its own: the printed document's page list
// never changes. Main thread.
class DocumentPrinter
{
public:
    static constexpr int notPermittedCode = 128;
    static constexpr double summaryMargin = 36;

    // The number of sheets written to `output`; none when the document may not be printed
    // (code 128, nothing written), a page could not be drawn or the output refused the bytes
    // (`error` says why; what was written is then to be discarded).
    static std::optional<qint64> print(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document,
                                       QIODevice &output, QSizeF paper, const PrintJob &job,
                                       DocumentAlert *error = nullptr);
};
