#include "model/imprints/RZImageRep.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

const QString kUnreadable = u"The picture cannot be read."_s;
const QString kTooLarge = u"The picture is larger than 30000 pixels on a side."_s;
const QString kUnsupported = u"PICT and EPS pictures cannot be placed."_s;

bool isPostScriptOrPict(const QByteArray &data, const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"pict" || suffix == u"pct" || suffix == u"eps" || suffix == u"epsf")
        return true;
    return data.startsWith("%!PS") || data.startsWith("\xC5\xD0\xD3\xC6");
}

// The component count of a baseline or progressive 8-bit JPEG from its frame header; 0 when the
// bytes are no such JPEG.
int jpegFrameComponents(const QByteArray &data)
{
    if (!data.startsWith("\xFF\xD8"))
        return 0;
    qsizetype at = 2;
    while (at + 9 < data.size()) {
        if (quint8(data[at]) != 0xFF)
            return 0;
        const quint8 marker = quint8(data[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const int length = (quint8(data[at + 2]) << 8) | quint8(data[at + 3]);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const int precision = quint8(data[at + 4]);
            const int components = quint8(data[at + 9]);
            const bool huffman = marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
            return precision == 8 && huffman && (components == 1 || components == 3) ? components : 0;
        }
        at += 2 + length;
    }
    return 0;
}

} // namespace

std::shared_ptr<const RZImageRep> RZImageRep::fromData(const QByteArray &data, QString *error, const QString &fileName)
{
    const auto refuse = [error](const QString &message) -> std::shared_ptr<const RZImageRep> {
        if (error)
            *error = message;
        return nullptr;
    };
    if (isPostScriptOrPict(data, fileName))
        return refuse(kUnsupported);
    if (data.left(1024).contains("%PDF-")) {
        auto rep = fromPDFDocument(QBPDFDocument::initWithData(data));
        return rep ? rep : refuse(kUnreadable);
    }
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    const QByteArray format = reader.format(); // the reader forgets it once it has read
    if (declared.width() > kMaxPixelsPerSide || declared.height() > kMaxPixelsPerSide)
        return refuse(kTooLarge);
    QImage image = reader.read();
    if (image.isNull())
        return refuse(kUnreadable);
    if (image.width() > kMaxPixelsPerSide || image.height() > kMaxPixelsPerSide)
        return refuse(kTooLarge);
    auto rep = std::const_pointer_cast<RZImageRep>(fromImage(image));
    if (format == "jpeg") {
        rep->m_jpegComponents = jpegFrameComponents(data);
        if (rep->m_jpegComponents)
            rep->m_jpegData = data;
    }
    return rep;
}

std::shared_ptr<const RZImageRep> RZImageRep::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = kUnreadable;
        return nullptr;
    }
    return fromData(file.readAll(), error, path);
}

std::shared_ptr<const RZImageRep> RZImageRep::fromImage(const QImage &image)
{
    auto rep = std::make_shared<RZImageRep>();
    rep->m_image = image;
    rep->m_size = QSizeF(image.size());
    return rep;
}

std::shared_ptr<const RZImageRep> RZImageRep::fromPDFDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document || document->pageCount() == 0)
        return nullptr;
    const auto page = document->pageAtIndex(0);
    auto rep = std::make_shared<RZImageRep>();
    rep->m_document = document;
    rep->m_size = (page->hasCropBox() ? page->cropBox() : page->mediaBox()).size();
    return rep;
}
