/*
 * Runs a request loop over framed CBOR maps on standard input and output. After registering, it
 * reads one request at a time, passes it to page recognition or document conversion, and writes
 * back one reply. While a request is being worked on, progress questions travel over the same
 * channel, so the next map read after a question is taken as its answer. Each answer refreshes the
 * cancel flag that the progress callbacks report to the running work.
 */
#include "HelperSession.h"

#include "DocumentConversion.h"
#include "PageAnalysis.h"
#include "StdioFrames.h"
#include "services/ocr/OcrLanguageCodes.h"

#include <QCborArray>
#include <QFile>
#include <QImage>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The result codes of a recognition reply besides 0, success.
constexpr int kEngineFailed = 1;
constexpr int kBadRequest = 3;

// Bit depths outside this list map to Format_Invalid, which recognise() turns into a bad-request
// reply.
QImage::Format formatForBits(qint64 bits)
{
    switch (bits) {
    case 1: return QImage::Format_Mono;
    case 8: return QImage::Format_Grayscale8;
    case 24: return QImage::Format_RGB888;
    case 32: return QImage::Format_RGBX8888;
    default: return QImage::Format_Invalid;
    }
}

// A missing or short array reads as zeros, which the size checks in recognise() then reject.
QSizeF sizeOf(const QCborValue &value)
{
    const QCborArray pair = value.toArray();
    return QSizeF(pair.at(0).toDouble(), pair.at(1).toDouble());
}

} // namespace

// Registration has to be answered before the first request is read. A lost application gives
// status 1 during registration or when a reply cannot be written; "quit" and the end of input both
// give 0.
int HelperSession::run()
{
    if (!ask(QCborMap{{"message"_L1, "register"_L1}, {"pid"_L1, qint64(::getpid())}, {"name"_L1, m_connectionName}}))
        return 1;
    while (const std::optional<QCborMap> request = StdioFrames::readMap()) {
        const QString message = request->value("message"_L1).toString();
        if (message == "quit"_L1)
            return 0;
        // Any message other than "quit" and "convert" is handled as a recognition request.
        QCborMap reply = message == "convert"_L1 ? convert(*request) : recognise(*request);
        reply.insert("message"_L1, "reply"_L1);
        if (!StdioFrames::writeMap(reply))
            return 1;
    }
    return 0;
}

// The flag is overwritten by every answer and left as it was when no answer comes, so callers must
// test the result as well as m_cancelled.
bool HelperSession::ask(QCborMap question)
{
    if (!StdioFrames::writeMap(question))
        return false;
    const std::optional<QCborMap> answer = StdioFrames::readMap();
    if (!answer)
        return false;
    m_cancelled = answer->value("cancelled"_L1).toBool();
    return true;
}

// The reply starts out as a bad request with neutral values, so each early return sends a complete
// map. The "data" entry holds the path of a file of raw pixels, not the pixels themselves.
QCborMap HelperSession::recognise(const QCborMap &request)
{
    QCborMap reply{{"ocrResult"_L1, kBadRequest}, {"ocrXMLData"_L1, QByteArray()}, {"slope"_L1, 0.0}, {"rotation"_L1, 1}};
    QFile file(QString::fromUtf8(request.value("data"_L1).toByteArray()));
    const QSizeF pixels = sizeOf(request.value("pixelsize"_L1));
    const QSizeF points = sizeOf(request.value("bitmapsize"_L1));
    const qint64 bytesPerRow = request.value("bytesperrow"_L1).toInteger();
    const QImage::Format format = formatForBits(request.value("bitsperpixel"_L1).toInteger());
    const int width = int(pixels.width()), height = int(pixels.height());
    // A row must hold all its pixels, rounded up to whole bytes: 2550 pixels at 1 bit need (2550 +
    // 7) / 8 = 319 bytes. Longer, padded rows are accepted.
    if (format == QImage::Format_Invalid || width <= 0 || height <= 0 || width > 30000 || height > 30000
        || points.width() <= 0 || bytesPerRow < (qint64(width) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8
        || !file.open(QIODevice::ReadOnly))
        return reply;
    const QByteArray buffer = file.readAll();
    if (buffer.size() < bytesPerRow * height)
        return reply;
    // The image only refers to the bytes in `buffer`, which must therefore outlive it.
    const QImage image(reinterpret_cast<const uchar *>(buffer.constData()), width, height, bytesPerRow, format);
    // The scale is the page width over the pixel width: 612 / 2550 gives 0.24.
    PageAnalysis page(image, points.width() / width);
    const int rotation = page.rotationCode();
    reply.insert("rotation"_L1, rotation);
    reply.insert("slope"_L1, page.skewDegrees());
    // Rotation and slope are put in the reply before this turn; the form or text search then works
    // on the turned page.
    page.turnUpright(rotation);
    if (request.value("detectFormFields"_L1).toBool()) {
        reply.insert("ocrXMLData"_L1, page.formXml());
        reply.insert("ocrResult"_L1, 0);
        return reply;
    }
    const QString languages = PageAnalysis::availableLanguages(ocrTesseractCodes(request.value("ocrLanguagePrefs"_L1).toArray().toVariantList()));
    const std::optional<QByteArray> xml = page.textXml(languages, [this](int percent) {
        // ask() runs first, so m_cancelled is fresh when tested; an application that is gone
        // counts as a cancel.
        return !ask(QCborMap{{"message"_L1, "progress"_L1}, {"percent"_L1, percent}}) || m_cancelled;
    });
    reply.insert("ocrXMLData"_L1, xml.value_or(QByteArray()));
    reply.insert("ocrResult"_L1, xml ? 0 : kEngineFailed);
    return reply;
}

QCborMap HelperSession::convert(const QCborMap &request)
{
    const QString languages = PageAnalysis::availableLanguages(
        ocrTesseractCodes(request.value("ocrLanguagePrefs"_L1).toArray().toVariantList()));
    // As in recognise(), "data" is a UTF-8 path, here that of the PDF. The callback runs after
    // each page and stops the conversion on a cancel or a lost application.
    const std::optional<QString> path = DocumentConversion::convert(
        QString::fromUtf8(request.value("data"_L1).toByteArray()), request.value("conversion"_L1).toString(), languages,
        [this](int pages) { return !ask(QCborMap{{"message"_L1, "pagesConverted"_L1}, {"pages"_L1, pages}}) || m_cancelled; });
    // Without a file the reply names none, and the application reports the failure.
    if (!path)
        return QCborMap{{"conversionResult"_L1, kEngineFailed}};
    return QCborMap{{"conversionResult"_L1, 0}, {"convertedDataPath"_L1, *path}};
}
