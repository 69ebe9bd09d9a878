#pragma once

#include <QString>
#include <Qt>

class QPaintDevice;
class QTextDocument;

// Restyling and the alpha-run string of a text box's text. RTF keeps no transparency, so the
// alpha of translucent colour runs travels beside it as "location,length,alpha" triples.
// Character indexes are document positions (a paragraph break counts as one character).
namespace RZTextStorageHelpers {
// The triples of every run whose text colour is translucent; empty when all are opaque.
QString alphaString(const QTextDocument &document);
// Applies the triples in order, stopping at the first malformed one or one reaching past the
// end: a run's colour keeps its hue and takes the alpha; text without colour becomes black.
void applyAlphaString(QTextDocument &document, const QString &alphaString);
// Whether some paragraph is centred, right-aligned or justified (needs a known line width).
bool containsWrapNeedingAlignment(const QTextDocument &document);
// The first paragraph's alignment.
Qt::Alignment alignment(const QTextDocument &document);
void applyAlignment(QTextDocument &document, Qt::Alignment alignment);
// Every run's font at `size` points.
void setSizeOfTextTo(QTextDocument &document, double size);
// The number of characters (paragraph breaks included, the document's final one not).
int length(const QTextDocument &document);
// A device of 72 dots per inch, whatever the screen: text laid out or measured on it is in points.
QPaintDevice *pointDevice();
}
