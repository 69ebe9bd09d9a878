#pragma once

#include <QImage>
#include <memory>

class QBPDFDocument;

// The image of a page the OCR helper reads: the page upright at 300 dots per inch, its
// resolution recorded so that its size in points is the page's. Null when the page cannot be
// drawn. Any thread.
namespace OcrPageBitmap {
inline constexpr double kDotsPerInch = 300;
QImage ofPage(const std::shared_ptr<QBPDFDocument> &document, qsizetype index);
}
