#include <QBPDFKit/annotations/ShownText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

// A page with a label at y 700 and a last line at y 560, its content ending with `tail`, and a
// text field whose appearance shows its value after the label.
QByteArray formWithContentTail(const QByteArray &tail)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> /Annots [6 0 R] >>");
    pdf.setStream(4, "", "BT /F1 12 Tf 72 700 Td (Name:) Tj ET BT /F1 12 Tf 72 560 Td (End of form) Tj ET" + tail);
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada) /F 4 /P 3 0 R "
               "/Rect [150 695 350 715] /AP << /N 7 0 R >> >>");
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 5 0 R >> >>",
                  "BT /Helv 12 Tf 2 5 Td (Ada) Tj ET");
    return pdf.build();
}

} // namespace

// The fields are drawn in the default graphics state whatever state the page's content leaves:
// a value moved by a matrix the content never restores would read after the last line.
TEST(ShownTextTest, AFieldShowsItsValueInItsPlaceWhateverStateTheContentLeaves)
{
    for (const QByteArray tail : {QByteArray(), QByteArray(" q 1 0 0 1 0 -300 cm"),
                                  QByteArray(" 1 0 0 1 0 -300 cm q 2 0 0 2 0 0 cm"),
                                  QByteArray(" q 1 0 0 1 0 -300 cm q q 2 0 0 2 0 0 cm Q"),
                                  QByteArray(" q1 0 0 1 0 -300 cm q2 0 0 2 0 0 cm"),
                                  QByteArray(" BI /W 1 /H 1 /BPC 8 /CS /G ID q EI 1 0 0 1 0 -300 cm q"),
                                  QByteArray(" Q Q 1 0 0 1 0 -300 cm"), QByteArray(" q Q Q 1 0 0 1 0 -300 cm q")}) {
        const auto document = QBPDFDocument::initWithData(formWithContentTail(tail));
        ASSERT_TRUE(document && !document->pages().isEmpty());
        QString text;
        for (const QBPDFTextRun &run : qbpdf::shownTextRuns(*document->pages().first()))
            text += run.text;
        text.removeIf([](QChar character) { return character.isSpace(); });
        EXPECT_EQ(text, QStringLiteral("Name:AdaEndofform")) << tail.constData();
    }
}
