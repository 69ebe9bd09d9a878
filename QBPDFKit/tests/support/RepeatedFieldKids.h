#pragma once

#include "support/PdfBuilder.h"

// One default page (PdfBuilder::withPages) with a text field under a tree of `levels` fields,
// each listing its one kid twice: 2^levels paths through the tree. The form lists the top field
// twice too. Fields are objects 6 ..< 6 + levels, the widget 6 + levels.
inline PdfBuilder withRepeatedFieldKids(int levels)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    const quint32 widget = 6 + quint32(levels);
    const auto reference = [](quint32 number) { return QByteArray::number(number) + " 0 R"; };
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 6 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [" + reference(widget) + "] >>");
    for (quint32 field = 6; field < widget; ++field) {
        const QByteArray parent = field == 6 ? QByteArray() : " /Parent " + reference(field - 1);
        const QByteArray kid = reference(field + 1);
        pdf.set(field, "<< /T (f" + QByteArray::number(field) + ")" + parent + " /Kids [" + kid + " " + kid + "] >>");
    }
    pdf.set(widget, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /V (kept) /Parent " + reference(widget - 1)
                        + " /Rect [400 442 500 462] /P 4 0 R >>");
    return pdf;
}
