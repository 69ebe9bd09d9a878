#pragma once

#include <QString>

namespace qbpdf {

// Right-to-left script (Hebrew, Arabic) shown by a text operator that runs left to right holds
// its characters in the order the glyphs stand on the page, the last one read first. Page text
// keeps characters in reading order.
class RightToLeftText
{
public:
    // `shown` with each right-to-left run in reading order: a run from one right-to-left letter
    // to the last one before a left-to-right letter (spaces, marks and punctuation within it
    // included) is turned around, numbers inside it keeping their own order. Text without
    // right-to-left letters comes back as it is.
    static QString readingOrder(const QString &shown);
};

} // namespace qbpdf
