/*
 * Builds small one-page PDFs in memory for tests of the page view. Two functions make a page with
 * an image and a font, one makes a form with three text fields and their scripts, and one makes a
 * form whose visible area does not begin at the origin. Objects refer to each other by fixed
 * numbers, so a change of number must be made in every place that names it.
 */
#include "PageViewFixtures.h"

#include "support/PdfBuilder.h"

#include <QList>

QByteArray PageViewFixtures::imageSquareAndText()
{
    // The image is 100 wide and 50 high with its corner at (100, 100), the square is 40 by 40 at
    // (300, 300), and the text starts at (72, 600).
    return pageWithImageAndFont("q 100 0 0 50 100 100 cm /Im1 Do Q q 0 0 1 rg 300 300 40 40 re f Q "
                                "BT /F1 24 Tf 72 600 Td (Folvex) Tj ET");
}

QByteArray PageViewFixtures::pageWithImageAndFont(const QByteArray &content)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> "
               "/Font << /F1 7 0 R >> >> /Contents 5 0 R >>");
    pdf.setStream(5, "", content);
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray("\x40\xc0", 2));
    pdf.set(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

QByteArray PageViewFixtures::formWithCalculation(const QByteArray &calculate, const QByteArray &validateA,
                                                 const QByteArray &actionsB, const QByteArray &formatSum)
{
    // The code is inserted as it is, so parentheses in it must already be escaped by the caller.
    const auto script = [](const char *trigger, const QByteArray &code) {
        return code.isEmpty() ? QByteArray() : "/" + QByteArray(trigger) + " << /S /JavaScript /JS (" + code + ") >> ";
    };
    const auto actions = [](const QByteArray &entries) { return entries.isEmpty() ? QByteArray() : "/AA << " + entries + ">>"; };
    // SUM's two scripts share one /AA dictionary, as a second one would repeat the key. actionsB
    // holds finished entries, not bare code.
    const QList<QByteArray> fields{"/T (A) " + actions(script("V", validateA)), "/T (B) " + actions(actionsB),
                                   "/T (SUM) " + actions(script("C", calculate) + script("F", formatSum))};
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray references;
    // Index 2 becomes object 12 with a box from x = 210 to 290.
    for (qsizetype index = 0; index < fields.size(); ++index) {
        const QByteArray x = QByteArray::number(10 + 100 * index);
        pdf.set(quint32(10 + index), "<< /Type /Annot /Subtype /Widget /FT /Tx " + fields.at(index) + " /Rect [" + x
                                         + " 700 " + QByteArray::number(90 + 100 * index) + " 720] /P 4 0 R >>");
        references += QByteArray::number(10 + index) + " 0 R ";
    }
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [" + references + "] >>");
    // The calculation order names object 12, which is SUM as long as it stays third in the list.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + references + "] /CO [12 0 R] "
               "/DA (/Helv 0 Tf 0 g) >> >>");
    return pdf.build();
}

QByteArray PageViewFixtures::offsetForm()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The crop box is 612 by 792 with its corner at (100, 200). Measured from there, the text is
    // at (72, 600) and the field at (110, 700).
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1000 1200] /CropBox [100 200 712 992] "
               "/Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R /Annots [10 0 R] >>");
    pdf.setStream(5, "", "BT /F1 24 Tf 172 800 Td (Folvex) Tj ET");
    pdf.set(10, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (B) /Rect [210 900 290 920] /P 4 0 R >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
    return pdf.build();
}
