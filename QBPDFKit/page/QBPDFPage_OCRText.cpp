#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "page/PageContent.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QColorSpace>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

constexpr quint8 kInvisibleTextMode = 3;

QString nameOf(const QBPDFObjectPtr &object)
{
    const QBPDFObjectPtr resolved = object ? object->resolvedObject() : nullptr;
    return resolved && resolved->objectType() == QBPDFObjectTypeName ? resolved->stringValue() : QString();
}

// Device gray, or an indexed/ICC-style array whose second element says DeviceGray is its
// alternate; RGB otherwise.
bool isGray(const QBPDFObjectPtr &colorSpace)
{
    if (nameOf(colorSpace) == "DeviceGray"_L1)
        return true;
    const auto array = colorSpace ? colorSpace->resolvedArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    const auto second = elements.size() >= 2 && elements[1] ? elements[1]->resolvedObject() : nullptr;
    const auto dictionary = second ? second->asDictionary() : nullptr;
    return dictionary && nameOf(dictionary->object(u"Alternate"_s)) == "DeviceGray"_L1;
}

// The decoded profile of an [/ICCBased stream] colour space; empty otherwise.
QByteArray iccProfile(const QBPDFObjectPtr &colorSpace)
{
    const auto array = colorSpace ? colorSpace->resolvedArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    if (elements.size() < 2 || nameOf(elements[0]) != "ICCBased"_L1 || !elements[1])
        return {};
    const auto profile = std::dynamic_pointer_cast<QBPDFObjectStream>(elements[1]->resolvedObject());
    const auto decoded = profile ? profile->decodedData() : nullptr;
    return decoded ? decoded->data() : QByteArray();
}

}

bool QBPDFPage::containsOCRText()
{
    if (!preparedForSearch())
        prepareForSearch();
    for (const auto &blob : pageTextBlobs()) {
        if (blob->gstate().ca() == 0 || (blob->gstate().Tmode() == kInvisibleTextMode && !blob->string().isEmpty()))
            return true;
    }
    return false;
}

QList<std::shared_ptr<QBPDFImage>> QBPDFPage::images()
{
    if (!preparedForSearch())
        prepareForSearch();
    return pageImages();
}

void QBPDFPage::setPageImages(const QList<std::shared_ptr<QBPDFImage>> &images)
{
    d->content().setImages(images);
    qbpdf::NotificationCenter::defaultCenter().post(QStringLiteral("images"), shared_from_this());
}

QString QBPDFPage::randomFontName()
{
    auto *random = QRandomGenerator::global();
    QString name(1, QChar(u'A' + random->bounded(26)));
    for (int index = 0; index < 4; ++index) {
        const int draw = int(random->bounded(36));
        name.append(draw < 26 ? QChar(u'A' + draw) : QChar(u'0' + (draw - 26)));
    }
    return name;
}

std::optional<QImage> QBPDFPage::bitmapFromImage(const std::shared_ptr<QBPDFObjectStream> &image)
{
    const auto dictionary = image ? image->dictionary() : nullptr;
    const auto decoded = image ? image->decodedData() : nullptr;
    const QByteArray data = decoded ? decoded->data() : QByteArray();
    if (!dictionary || data.isEmpty())
        return std::nullopt;
    const QBPDFObjectPtr colorSpace = dictionary->object(u"ColorSpace"_s);
    const bool gray = isGray(colorSpace);
    const auto integer = [&](const QString &key) {
        const QBPDFObjectPtr value = dictionary->object(key);
        return value ? value->asInteger().value_or(0) : 0;
    };
    const qint64 width = integer(u"Width"_s);
    const qint64 height = integer(u"Height"_s);
    constexpr qint64 kMaxSide = 1 << 20;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return std::nullopt;
    const qint64 bytesPerRow = (gray ? 1 : 3) * width;
    // Rows are read as whole bytes per sample: other depths, or too little data, would read
    // past the samples.
    if (integer(u"BitsPerComponent"_s) != 8 || bytesPerRow * height > data.size())
        return std::nullopt;
    QImage bitmap(reinterpret_cast<const uchar *>(data.constData()), int(width), int(height), qsizetype(bytesPerRow),
                  gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    QImage owned = bitmap.copy();
    if (const QByteArray profile = iccProfile(colorSpace); !profile.isEmpty())
        owned.setColorSpace(QColorSpace::fromIccProfile(profile));
    return owned;
}
