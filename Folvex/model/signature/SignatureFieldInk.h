#pragma once

#include <QByteArray>
#include <memory>

class RZPDFDocument;
class RZPDFImprint;

// Gives a signature field the signature drawn on the pad as its appearance, centred and scaled
// to fit with its proportions kept, as one undo step; empty data returns the field to empty.
class SignatureFieldInk
{
public:
    // False when `field` is not a signature field or the data is no readable PDF page.
    static bool apply(const std::shared_ptr<RZPDFDocument> &document, const std::shared_ptr<RZPDFImprint> &field,
                      const QByteArray &signaturePdf);
    // The field's present drawing as a one-page PDF; empty when it has none.
    static QByteArray currentDrawing(const RZPDFImprint &field);
};
