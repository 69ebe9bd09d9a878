#pragma once

#include "services/ocr/OcrZoneReader.h"

#include <QList>
#include <memory>

class RZPDFDocument;
class RZPDFImprint;

// The input lines and check boxes the OCR helper found on a page, turned into form fields:
// taken in reading order (items whose bottoms lie within 3 points are one line, left to
// right; higher lines first), check boxes named "Checkbox…" exporting "TRUE", without a border,
// 1.8 points above the found box, input lines text fields named "TextField…", multi-line when
// higher than one and a half times their 12-point font. Main thread.
class DetectedFormFields
{
public:
    // The fields for the items, added to page `index` of the document as one undo step; none
    // when there are no items or no such page. The items were found on the page as shown turned
    // by `turn` degrees counter-clockwise (OcrTextLayer::readToPage); their fields go where
    // they lie on the page.
    static QList<std::shared_ptr<RZPDFImprint>> add(RZPDFDocument &document, qsizetype index,
                                                    QList<OcrFormField> items, qint64 turn = 0);
    // The items in reading order.
    static void sortIntoReadingOrder(QList<OcrFormField> &items);
};
