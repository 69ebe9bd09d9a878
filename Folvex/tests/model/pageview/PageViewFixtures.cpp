#include "PageViewFixtures.h"

#include "support/PdfBuilder.h"

QByteArray PageViewFixtures::imageSquareAndText()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> "
               "/Font << /F1 7 0 R >> >> /Contents 5 0 R >>");
    pdf.setStream(5, "", "q 100 0 0 50 100 100 cm /Im1 Do Q q 0 0 1 rg 300 300 40 40 re f Q "
                         "BT /F1 24 Tf 72 600 Td (Folvex) Tj ET");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray("\x40\xc0", 2));
    pdf.set(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}
