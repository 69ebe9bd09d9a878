#include "model/ocr/OcrTextLayer.h"

#include "model/imprints/RZOnePagePDF.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFontMetricsF>

namespace {

// F1 Helvetica, F2 bold, F3 oblique, F4 bold oblique.
const char *const kFonts[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};

int fontNumber(const OcrCharacterStyle &style)
{
    return 1 + (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
}

QByteArray winAnsiString(QStringView text)
{
    QByteArray out = "(";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char byte = u >= 0x20 && u < 0x100 && (u < 0x7f || u >= 0xa0) ? char(u) : '?';
        if (byte == '(' || byte == ')' || byte == '\\')
            out += '\\';
        out += byte;
    }
    return out + ')';
}

// One line: its runs of one style as TJ arrays, each character's kerning after it.
QByteArray lineContent(const OcrTextLine &line)
{
    if (line.text.isEmpty() || line.pointSize <= 0)
        return {};
    const double descent = QFontMetricsF(line.fontAt(0)).descent();
    QByteArray out = "1 0 0 1 " + RZOnePagePDF::number(line.rect.x()) + ' '
        + RZOnePagePDF::number(line.rect.y() + descent) + " Tm\n";
    const QByteArray size = RZOnePagePDF::number(line.pointSize);
    int currentFont = 0;
    QByteArray run;
    const auto flush = [&] {
        if (!run.isEmpty())
            out += '[' + run + "] TJ\n";
        run.clear();
    };
    for (qsizetype i = 0; i < line.text.size(); ++i) {
        const OcrCharacterStyle style = line.styles.value(i);
        if (const int font = fontNumber(style); font != currentFont) {
            flush();
            currentFont = font;
            out += "/F" + QByteArray::number(font) + ' ' + size + " Tf\n";
        }
        run += winAnsiString(QStringView(line.text).mid(i, 1));
        if (style.kerning && *style.kerning != 0)
            run += ' ' + RZOnePagePDF::number(-*style.kerning * 1000 / line.pointSize) + ' ';
    }
    flush();
    return out;
}

} // namespace

QByteArray OcrTextLayer::layerPDF(QSizeF pageSize, const QList<OcrTextLine> &lines)
{
    RZOnePagePDF pdf;
    QByteArray fonts;
    for (int i = 0; i < 4; ++i) {
        pdf.setObject(quint32(i + 1), QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFonts[i]
                                          + " /Encoding /WinAnsiEncoding >>");
        fonts += " /F" + QByteArray::number(i + 1) + ' ' + QByteArray::number(i + 1) + " 0 R";
    }
    QByteArray content = "BT\n3 Tr\n";
    for (const OcrTextLine &line : lines)
        content += lineContent(line);
    content += "ET\n";
    return pdf.finish(pageSize, content, "<< /Font <<" + fonts + " >> >>");
}

bool OcrTextLayer::apply(RZPDFPage &page, const QList<OcrTextLine> &lines)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return false;
    pdfPage->removeOCRText();
    if (lines.isEmpty())
        return true;
    const QRectF media = pdfPage->mediaBox();
    const QRectF visible = (pdfPage->hasCropBox() ? pdfPage->cropBox() : media).intersected(media);
    const auto imprint = QBPDFImprint::imprintWithData(layerPDF(page.bounds().size(), lines), visible.topLeft());
    return imprint && pdfPage->embed(*imprint, false, std::nullopt, 1.0, QStringLiteral("FolvexOCR"), std::nullopt, false);
}
