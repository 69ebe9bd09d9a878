#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QtGlobal>

// A run of positions: for text, UTF-16 code units from `location`, `length` of them.
struct QBPDFKIT_EXPORT QBPDFRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool contains(qsizetype position) const { return position >= location && position < end(); }
    friend bool operator==(const QBPDFRange &, const QBPDFRange &) = default;
};
