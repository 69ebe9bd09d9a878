#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>

class QTextDocument;

// Lays a text document out on pages of one paper size and prints them into a new PDF
// document, in memory (no temporary file). Paper wider than tall is printed in landscape.
// Main thread (fonts); the document is laid out anew for the paper.
class TextDocumentPrinter
{
public:
    static QByteArray makePDFData(QTextDocument &document, const QSizeF &paperSize, const QMarginsF &margins);
    // Whether text can be laid out here: fonts need a GUI application (Qt stops the process when
    // a text document asks for fonts without one).
    static bool canLayOutText();
    // Letter where the locale measures in inches, else A4; in points.
    static QSizeF defaultPaperSize();
};
