#pragma once

#include "model/view/editing/TextSelection.h"

#include <QList>
#include <QRectF>
#include <QString>

class QFont;
class RZPDFDocument;

// Add Line Numbers: a locked column of numbers beside the lines of the selected text, or of
// the lines inside a rectangle on some pages, one column per page numbered from 1, all of it
// one undo step. Pages without such lines are left alone. Main thread.
class LineNumbering
{
public:
    static inline const QString actionName = QStringLiteral("Add Line Numbers");

    // The lines of a stream text selection; the number of pages given numbers.
    static qsizetype numberSelectedText(RZPDFDocument &document, const TextSelection::Stream &selection,
                                        const QFont &font);
    // The lines meeting `rect` (page space) on each of `pages`; the number of pages given numbers.
    static qsizetype numberLinesWithin(RZPDFDocument &document, const QList<qsizetype> &pages, const QRectF &rect,
                                       const QFont &font);
};
