/*
 * Splits a scan into a one-bit mask of its dark marks and a smaller colour background, then writes
 * both as the layers of a one-page PDF. The scan is copied into a Leptonica image, whose luminance
 * is thresholded to give the mask. That mask steers both the averaging of the background and the
 * choice of a single ink colour. The layers are compressed as JPEG and G4 and embedded in a
 * hand-built PDF. A failed image step leaves a null pointer that later steps pass along, so it
 * ends as an empty result.
 */
#include "MrcCompression.h"

#include "PageAnalysis.h"

#include <allheaders.h>

#include <vector>

namespace {

// Lets unique_ptr release Leptonica's compressed data. The destroy function takes the address of a
// pointer, here that of the local parameter.
struct CompressedDeleter
{
    void operator()(L_COMP_DATA *data) const { l_CIDataDestroy(&data); }
};
using Compressed = std::unique_ptr<L_COMP_DATA, CompressedDeleter>;

// A null image is accepted and gives null, so the caller can check both layers once at the end.
// The 0 asks for binary data instead of ASCII85 text, which is what onePage() embeds.
Compressed compressed(Pix *pix, int type, int quality)
{
    L_COMP_DATA *data = nullptr;
    if (!pix || pixGenerateCIData(pix, type, quality, 0, &data) != 0)
        return nullptr;
    return Compressed(data);
}

// A one-page PDF: the page is the mask's size at `dotsPerInch`; the background is stretched
// over it and the mask paints its dark marks on top in `ink`.
QByteArray onePage(const L_COMP_DATA &background, const L_COMP_DATA &mask, QRgb ink, int dotsPerInch)
{
    // Pixels become points at 72 to the inch: 2550 pixels at 300 dots per inch give 612.00.
    const QByteArray width = QByteArray::number(mask.w * 72.0 / dotsPerInch, 'f', 2);
    const QByteArray height = QByteArray::number(mask.h * 72.0 / dotsPerInch, 'f', 2);
    const auto component = [](int value) { return QByteArray::number(value / 255.0, 'f', 3); };
    // Images are drawn in a unit square, so the one matrix scales both layers to the full page
    // whatever their pixel sizes. The background must come first, or it would cover the marks.
    const QByteArray content = "q " + component(qRed(ink)) + ' ' + component(qGreen(ink)) + ' ' + component(qBlue(ink))
                               + " rg " + width + " 0 0 " + height + " 0 0 cm /Bg Do /Fg Do Q\n";
    // The position in this list fixes the object number, index + 1, and the references in the text
    // rely on it: 4 is the content, 5 the background and 6 the mask. Without /BlackIs1, black fax
    // pixels decode to 0, the value an image mask paints.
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
    // The comment line of bytes above 127 tells other programs that the file is binary.
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < bodies.size(); ++index) {
        // The offset is taken before the object is appended, since the cross-reference table needs
        // the position of its first byte.
        offsets.append(pdf.size());
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + bodies[index] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, so the count is one more than the number of objects.
    // Each entry must be exactly 20 bytes long, which is why a space stands before the line break.
    pdf += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A running sum of colours, for their mean.
struct ColourSum
{
    quint64 red = 0, green = 0, blue = 0, count = 0;

    void add(l_uint32 pixel)
    {
        l_int32 r = 0, g = 0, b = 0;
        extractRGBValues(pixel, &r, &g, &b);
        red += quint64(r);
        green += quint64(g);
        blue += quint64(b);
        ++count;
    }
};

// Calls `visit(x, y, pixel)` for each pixel of `colour` whose bit in `mask` is `marked`.
template<typename Visit>
void forEachPixel(Pix *colour, Pix *mask, bool marked, Visit visit)
{
    // Both images need the same size in pixels, as the mask is read at the colour image's
    // coordinates. Each has its own row length in 32-bit words, since one has 32 bits per pixel
    // and the other 1.
    for (int y = 0; y < pixGetHeight(colour); ++y) {
        const l_uint32 *pixels = pixGetData(colour) + qsizetype(y) * pixGetWpl(colour);
        const l_uint32 *marks = pixGetData(mask) + qsizetype(y) * pixGetWpl(mask);
        for (int x = 0; x < pixGetWidth(colour); ++x)
            if (bool(GET_DATA_BIT(marks, x)) == marked)
                visit(x, y, pixels[x]);
    }
}

// The marks' ink: the mean colour of the pixels under the mask, black for a page without marks.
QRgb inkOf(Pix *colour, Pix *mask)
{
    // The mask is used as it is here, not widened as for the background, so only the marks' own
    // pixels count. The zero check also prevents a division by zero.
    ColourSum sum;
    forEachPixel(colour, mask, true, [&sum](int, int, l_uint32 pixel) { sum.add(pixel); });
    return sum.count == 0 ? qRgb(0, 0, 0)
                          : qRgb(int(sum.red / sum.count), int(sum.green / sum.count), int(sum.blue / sum.count));
}

// The picture under the marks, `factor` times smaller: each block averages only the pixels the
// mask leaves bare (the marks' soft edges left out as well), so the text leaves no grey shadow
// around its black marks; blocks wholly under marks take the colour of their neighbours.
PageAnalysis::PixPointer backgroundWithoutMarks(Pix *colour, Pix *mask, int factor)
{
    // A 3 by 3 brick widens each mark by one pixel on every side, which takes in its soft edge.
    const PageAnalysis::PixPointer covered(pixDilateBrick(nullptr, mask, 3, 3));
    const int width = pixGetWidth(colour);
    const int height = pixGetHeight(colour);
    // Rounded up so that a partial block at the edge still gets a column: 2551 pixels at factor 4
    // give 2554 / 4 = 638 columns, the last one 3 pixels wide.
    const int columns = (width + factor - 1) / factor;
    const int rows = (height + factor - 1) / factor;
    PageAnalysis::PixPointer background(pixCreate(columns, rows, 32));
    if (!covered || !background)
        return nullptr;
    std::vector<ColourSum> sums(size_t(columns) * size_t(rows));
    forEachPixel(colour, covered.get(), false, [&](int x, int y, l_uint32 pixel) {
        sums[size_t(y / factor) * size_t(columns) + size_t(x / factor)].add(pixel);
    });
    // Bare colours spread right and down, then left and up, so every block gets one.
    std::vector<l_uint32> colours(sums.size(), 0);
    std::vector<bool> known(sums.size(), false);
    for (size_t index = 0; index < sums.size(); ++index) {
        const ColourSum &sum = sums[index];
        if (sum.count == 0)
            continue;
        composeRGBPixel(l_int32(sum.red / sum.count), l_int32(sum.green / sum.count), l_int32(sum.blue / sum.count),
                        &colours[index]);
        known[index] = true;
    }
    // Fills unknown blocks from the neighbour already passed, beside or across a row. With 3
    // columns, 2 rows and only block 1 known, the forward pass fills 2 from 1, 4 from 1 and 5 from
    // 4; the backward pass fills 3 from 4 and 0 from 1. Given one known block, the first pass
    // always reaches the last block, from which the second can fill the rest.
    const auto spread = [&](int from, int step) {
        for (int index = from; index >= 0 && index < int(colours.size()); index += step) {
            if (known[size_t(index)])
                continue;
            const int column = index % columns;
            const int beside = index - step;
            const int across = index - step * columns;
            // At the end of a row, index - step lies in another row on the opposite side of the
            // picture, so it must not lend its colour.
            const bool besideInRow = step > 0 ? column > 0 : column + 1 < columns;
            for (const int neighbour : {besideInRow ? beside : -1, across}) {
                if (neighbour >= 0 && neighbour < int(colours.size()) && known[size_t(neighbour)]) {
                    colours[size_t(index)] = colours[size_t(neighbour)];
                    known[size_t(index)] = true;
                    break;
                }
            }
        }
    };
    spread(0, 1);
    spread(int(colours.size()) - 1, -1);
    for (int y = 0; y < rows; ++y) {
        l_uint32 *line = pixGetData(background.get()) + qsizetype(y) * pixGetWpl(background.get());
        for (int x = 0; x < columns; ++x) {
            const size_t index = size_t(y) * size_t(columns) + size_t(x);
            // A page that is all marks: white under them.
            line[x] = known[index] ? colours[index] : 0xffffff00;
        }
    }
    return background;
}

} // namespace

std::optional<QByteArray> MrcCompression::pdf(const QImage &scan, int level)
{
    if (scan.isNull() || level < 1)
        return std::nullopt;
    // The resolution comes in dots per metre: 11811 * 0.0254 rounds to 300. It sets the page size
    // only, not the number of pixels.
    const int dotsPerInch = scan.dotsPerMeterX() > 0 ? qRound(scan.dotsPerMeterX() * 0.0254) : 300;
    const QImage rgb = scan.convertToFormat(QImage::Format_RGB32);
    PageAnalysis::PixPointer colour(pixCreate(rgb.width(), rgb.height(), 32));
    if (!colour)
        return std::nullopt;
    // Qt keeps the red byte below the alpha byte while Leptonica keeps red at the top, so each
    // pixel is repacked instead of copying whole rows.
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *source = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        l_uint32 *line = pixGetData(colour.get()) + qsizetype(y) * pixGetWpl(colour.get());
        for (int x = 0; x < rgb.width(); ++x)
            composeRGBPixel(qRed(source[x]), qGreen(source[x]), qBlue(source[x]), line + x);
    }
    const PageAnalysis::PixPointer grey(pixConvertRGBToLuminance(colour.get()));
    // Pixels darker than 128 become set bits, the marks.
    const PageAnalysis::PixPointer mask(grey ? pixConvertTo1(grey.get(), 128) : nullptr);
    // Levels 1 and 2 halve the background in each direction; from 3 on it is a quarter.
    const PageAnalysis::PixPointer background(mask ? backgroundWithoutMarks(colour.get(), mask.get(), level >= 3 ? 4 : 2)
                                                   : nullptr);
    // JPEG quality falls by 10 a level: 65 at level 1, 45 at level 3 and 25 from level 5 on, where
    // the lower bound holds.
    const Compressed backgroundData = compressed(background.get(), L_JPEG_ENCODE, std::max(25, 75 - 10 * level));
    const Compressed maskData = compressed(mask.get(), L_G4_ENCODE, 0);
    if (!backgroundData || !maskData)
        return std::nullopt;
    return onePage(*backgroundData, *maskData, inkOf(colour.get(), mask.get()), dotsPerInch);
}
