#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QStringList>

#include <memory>

class QBPDFAnnotation;
class QBPDFObjectStream;

namespace qbpdf {

// The look of a form widget that has no stored appearance ("AP" missing), made from its value
// and "DA" for display only: nothing is written into the widget, so the file keeps what it had
// until the user edits the field. Text fields show their value on one line in Helvetica (the
// "DA" size and colour; size 0 fits the height); check boxes and radio buttons their glyph, on
// when the field's value is their state. Other widgets, and widgets of no size, give nothing.
// Calling thread; needs no GUI application.
class FieldDisplayAppearance
{
public:
    // The look as a form XObject of the widget's size (direct, bound to no document); none
    // when there is no look.
    static std::shared_ptr<QBPDFObjectStream> form(const QBPDFAnnotation &annotation);
    // Lines of text top down in Helvetica, as large as fit up to 12 points, in a form XObject
    // of `size` (direct, bound to no document); none without a line or an area.
    static std::shared_ptr<QBPDFObjectStream> linesForm(QSizeF size, const QStringList &lines);
    // The look as a one-page PDF of the widget's size; empty when there is none.
    static QByteArray pdfData(const QBPDFAnnotation &annotation);
};

} // namespace qbpdf
