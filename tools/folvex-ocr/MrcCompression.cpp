#include "MrcCompression.h"

#include "PageAnalysis.h"

#include <allheaders.h>

namespace {

struct CompressedDeleter
{
    void operator()(L_COMP_DATA *data) const { l_CIDataDestroy(&data); }
};
using Compressed = std::unique_ptr<L_COMP_DATA, CompressedDeleter>;

Compressed compressed(Pix *pix, int type, int quality)
{
    L_COMP_DATA *data = nullptr;
    if (!pix || pixGenerateCIData(pix, type, quality, 0, &data) != 0)
        return nullptr;
    return Compressed(data);
}

// A one-page PDF: the page is the mask's size at `dotsPerInch`; the background is stretched
// over it and the mask paints its dark marks black on top.
QByteArray onePage(const L_COMP_DATA &background, const L_COMP_DATA &mask, int dotsPerInch)
{
    const QByteArray width = QByteArray::number(mask.w * 72.0 / dotsPerInch, 'f', 2);
    const QByteArray height = QByteArray::number(mask.h * 72.0 / dotsPerInch, 'f', 2);
    const QByteArray content = "q " + width + " 0 0 " + height + " 0 0 cm /Bg Do /Fg Do Q\n";
    const QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + ' ' + height + "] /Contents 4 0 R"
            " /Resources << /XObject << /Bg 5 0 R /Fg 6 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(background.w) + " /Height "
            + QByteArray::number(background.h) + " /ColorSpace /" + (background.spp == 1 ? "DeviceGray" : "DeviceRGB")
            + " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(qsizetype(background.nbytescomp))
            + " >>\nstream\n" + QByteArray(reinterpret_cast<const char *>(background.datacomp), qsizetype(background.nbytescomp))
            + "\nendstream",
        "<< /Type /XObject /Subtype /Image /ImageMask true /Width " + QByteArray::number(mask.w) + " /Height "
            + QByteArray::number(mask.h) + " /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns "
            + QByteArray::number(mask.w) + " /Rows " + QByteArray::number(mask.h) + (mask.minisblack ? " /BlackIs1 true" : "")
            + " >> /Length " + QByteArray::number(qsizetype(mask.nbytescomp)) + " >>\nstream\n"
            + QByteArray(reinterpret_cast<const char *>(mask.datacomp), qsizetype(mask.nbytescomp)) + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < bodies.size(); ++index) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + bodies[index] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

std::optional<QByteArray> MrcCompression::pdf(const QImage &scan, int level)
{
    if (scan.isNull() || level < 1)
        return std::nullopt;
    const int dotsPerInch = scan.dotsPerMeterX() > 0 ? qRound(scan.dotsPerMeterX() * 0.0254) : 300;
    const QImage rgb = scan.convertToFormat(QImage::Format_RGB32);
    PageAnalysis::PixPointer colour(pixCreate(rgb.width(), rgb.height(), 32));
    if (!colour)
        return std::nullopt;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *source = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        l_uint32 *line = pixGetData(colour.get()) + qsizetype(y) * pixGetWpl(colour.get());
        for (int x = 0; x < rgb.width(); ++x)
            composeRGBPixel(qRed(source[x]), qGreen(source[x]), qBlue(source[x]), line + x);
    }
    const PageAnalysis::PixPointer grey(pixConvertRGBToLuminance(colour.get()));
    const PageAnalysis::PixPointer mask(grey ? pixConvertTo1(grey.get(), 128) : nullptr);
    const float scale = level >= 3 ? 0.25f : 0.5f;
    const PageAnalysis::PixPointer background(pixScaleAreaMap(colour.get(), scale, scale));
    const Compressed backgroundData = compressed(background.get(), L_JPEG_ENCODE, std::max(25, 75 - 10 * level));
    const Compressed maskData = compressed(mask.get(), L_G4_ENCODE, 0);
    if (!backgroundData || !maskData)
        return std::nullopt;
    return onePage(*backgroundData, *maskData, dotsPerInch);
}
