#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QtGlobal>

namespace qbpdf {
// A run of positions: for text, UTF-16 code units from `location`, `length` of them.
struct QBPDFKIT_EXPORT Range
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool contains(qsizetype position) const { return position >= location && position < end(); }
    friend bool operator==(const Range &, const Range &) = default;
};
} // namespace qbpdf
