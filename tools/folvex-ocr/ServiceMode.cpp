/*
 * Serves one request from standard input and ends. run reads a JSON header frame and a TIFF frame,
 * then either hands the picture to MrcCompression or builds a PageAnalysis and asks it for zones
 * or for rotation and skew. Zones pass through zoneCode and pagePoints, which turn Tesseract's
 * types and pixel boxes into the service's codes and page points. A null reply stands for failure
 * all the way up: run then returns 1 without writing a frame.
 */
#include "ServiceMode.h"

#include "MrcCompression.h"
#include "PageAnalysis.h"
#include "StdioFrames.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <tesseract/publictypes.h>

using namespace Qt::StringLiterals;

namespace {

// The service's zone codes: 0 flow text, 1 table, 2 graphic, 6 vertical, 7 left-aligned and 8
// right-aligned text, 3 other.
int zoneCode(const PageAnalysis::Block &block)
{
    // Alignment is tested first because aligned blocks are text too and would otherwise end as 0.
    // Vertical text can carry an alignment as well, but keeps its code 6.
    if (block.alignment != PageAnalysis::Block::Alignment::none && block.type != tesseract::PT_VERTICAL_TEXT)
        return block.alignment == PageAnalysis::Block::Alignment::left ? 7 : 8;
    switch (block.type) {
    case tesseract::PT_TABLE: return 1;
    case tesseract::PT_FLOWING_IMAGE:
    case tesseract::PT_HEADING_IMAGE:
    case tesseract::PT_PULLOUT_IMAGE: return 2;
    case tesseract::PT_VERTICAL_TEXT: return 6;
    default: return PTIsTextType(tesseract::PolyBlockType(block.type)) ? 0 : 3;
    }
}

// Pixels (y down) to page points with the origin at the bottom left.
QRectF pagePoints(const QRect &pixels, double pointsPerPixel, int imageHeight)
{
    // In an image 3300 high at 0.24 points per pixel, a box at y 300 with height 50 gets its lower
    // edge at (3300 - 300 - 50) * 0.24 = 708.
    return QRectF(pixels.x() * pointsPerPixel, (imageHeight - pixels.y() - pixels.height()) * pointsPerPixel,
                  pixels.width() * pointsPerPixel, pixels.height() * pointsPerPixel);
}

QString rectText(const QRectF &rect)
{
    return u"{{%1, %2}, {%3, %4}}"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QJsonValue zones(const PageAnalysis &page)
{
    const std::optional<QList<PageAnalysis::Block>> blocks = page.blocks();
    // The empty value is JSON null, which run takes as failure; a page without blocks gives an
    // empty array and is a valid reply.
    if (!blocks)
        return {};
    const double scale = page.pointsPerPixel();
    const int height = page.pixelSize().height();
    QJsonArray list;
    for (const PageAnalysis::Block &block : *blocks) {
        const QRectF rect = pagePoints(block.rect, scale, height);
        QJsonArray cells;
        for (const QRect &cell : block.cells)
            cells.append(rectText(pagePoints(cell, scale, height)));
        // The zone's rectangle goes out as four numbers, the cells as strings in rectText's braces
        // form. Cells is an empty array for blocks other than tables.
        list.append(QJsonObject{{"Type"_L1, zoneCode(block)},
                                {"Rect"_L1, QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()}},
                                {"Cells"_L1, cells}});
    }
    return list;
}

// Both are measured on the image as received; it is not turned upright before the skew is taken.
QJsonValue rotationAndSkew(const PageAnalysis &page)
{
    return QJsonObject{{"rotation"_L1, page.rotationCode()}, {"skew"_L1, page.skewDegrees()}};
}

} // namespace

int ServiceMode::run()
{
    const std::optional<QByteArray> header = StdioFrames::read();
    const std::optional<QByteArray> tiff = header ? StdioFrames::read() : std::nullopt;
    if (!tiff)
        return 1;
    // A header that isn't a JSON object gives empty fields, so no request matches and the run ends
    // with 1.
    const QJsonObject fields = QJsonDocument::fromJson(*header).object();
    const QString request = fields.value("request"_L1).toString();
    const QImage image = QImage::fromData(*tiff, "TIFF");
    if (image.isNull())
        return 1;
    if (request == "convertToMRCWithURL"_L1) {
        const std::optional<QByteArray> pdf = MrcCompression::pdf(image, fields.value("compressionLevel"_L1).toInt());
        // The PDF's bytes travel as base64, since JSON can't hold raw binary.
        return pdf && StdioFrames::write(QJsonDocument(QJsonObject{{"pdf"_L1, QString::fromLatin1(pdf->toBase64())}}).toJson(QJsonDocument::Compact)) ? 0 : 1;
    }
    // 11811 dots per metre come to about 300 per inch. Without a resolution in the image, one
    // pixel counts as one point.
    const double dotsPerInch = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 72;
    const PageAnalysis page(image, 72 / dotsPerInch);
    QJsonValue reply;
    if (request == "processZonesForImage"_L1)
        reply = zones(page);
    else if (request == "detectRotationAndSkewForImage"_L1)
        reply = rotationAndSkew(page);
    if (reply.isUndefined() || reply.isNull())
        return 1;
    const QJsonDocument document = reply.isArray() ? QJsonDocument(reply.toArray()) : QJsonDocument(reply.toObject());
    return StdioFrames::write(document.toJson(QJsonDocument::Compact)) ? 0 : 1;
}
