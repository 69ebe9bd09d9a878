#pragma once

#include <QSizeF>
#include <optional>

class RZPDFDocument;

// Scans made at one pixel per point come out as pages far larger than the paper they show.
// When a document is read, pages that are a single such image are made the size of the paper
// their proportions match; the image keeps all its pixels, so its resolution rises. Main thread.
namespace ScanReduction {

// The paper size for a document of `bounds` size: the first row of the table whose width
// threshold the width passes (strictly) and whose proportion (the whole part of width ÷ height
// × 100, in single precision) matches; none when no row does.
std::optional<QSizeF> targetSizeForScan(QSizeF bounds);

// Makes every page the target size, when every page is a single content image of one pixel
// per point and no page has text; otherwise changes nothing. Answers whether pages changed.
bool reduceScanIfNeeded(RZPDFDocument &document, QSizeF target);

// Both: the target from the document's bounds, then the reduction; called once when a document
// has been read, before anything asks for its bounds. Answers whether pages changed.
bool diminishLargeScan(RZPDFDocument &document);

} // namespace ScanReduction
