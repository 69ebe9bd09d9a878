#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QList>
#include <QString>

namespace qbpdf {

// The stroke of an annotation as its border-style dictionary ("BS") holds it: style name
// (none when "S" is absent), width and dash entries. Plain value.
struct QBPDFKIT_EXPORT BorderStyle
{
    // The dash entries kept by the kinds that cap them.
    static constexpr qsizetype kMaxDashCount = 64;

    QString style;
    double width = 1;
    QList<double> dash;

    // "D" (dashed) when there are dash entries, else "S" (solid).
    static QString styleForDash(const QList<double> &dash);
    // The numbers as dash entries, each through single precision; the first `limit` only
    // when a limit is given.
    static QList<double> dashFromNumbers(const QList<double> &numbers, qsizetype limit = -1);
};

}
