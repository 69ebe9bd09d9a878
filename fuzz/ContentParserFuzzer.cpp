// Feeds arbitrary bytes to the content parser as the content stream of the one page of a small
// document whose resources hold a font, a form, an image and a graphics-state dictionary. The
// parsed structure is written back and the written bytes parsed and written once more. Parse
// failures are expected; crashes, hangs and sanitizer reports are not.
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "FuzzGuiApplication.h"


namespace {

// A one-page PDF whose page content is `content`.
QByteArray documentWithContent(const QByteArray &content)
{
    const QByteArray form = "0 0 m 10 10 l S BT /F1 12 Tf (x) Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /Font << /F1 4 0 R >> "
        "/XObject << /Fm1 6 0 R /Im1 7 0 R >> /ExtGState << /GS1 << /ca 0.5 /CA 0.5 >> >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /Font << /F1 4 0 R >> >> /Length " +
            QByteArray::number(form.size()) + " >>\nstream\n" + form + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
        "/Length 1 >>\nstream\n\x80\nendstream",
    };
    QByteArray pdf = "%PDF-1.7\n";
    QByteArray table = "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        table += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype startxref = pdf.size();
    pdf += table + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(startxref) + "\n%%EOF\n";
    return pdf;
}

// The page content parsed and written back; nothing when the document or its structure is
// not usable.
std::optional<QByteArray> roundTrip(const QByteArray &content)
{
    const auto document = QBPDFDocument::initWithData(documentWithContent(content));
    if (!document || document->pages().isEmpty())
        return std::nullopt;
    const auto structure = document->pages().first()->streamStructure();
    if (!structure || structure->isUnusable())
        return std::nullopt;
    return structure->streamData();
}

}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const auto written = roundTrip(QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size)));
    if (written)
        roundTrip(*written);
    return 0;
}
