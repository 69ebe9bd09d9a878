/*
 * Works out from a stream's dictionary how far its decoded data may grow. A cross-reference stream
 * is picked out first and gets the general ceiling plus a size computed from its own entries; an
 * image gets its rows times the bytes of a row; anything else gets a default-constructed limit.
 * The helpers answer with nothing when an entry is absent or not understood, and one such gap is
 * enough to send an image back to the default limit.
 */
#include "objects/StreamInflationLimit.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QHash>

#include <algorithm>
#include <optional>

namespace {
// The abbreviation is consulted only when the full key yields no integer, so the full key wins
// where both are present.
std::optional<qint64> integerEntry(const QBPDFObjectDictionary &dictionary, const QString &key, const QString &abbreviation)
{
    const std::optional<qint64> value = dictionary.integerFor(key);
    return value ? value : dictionary.integerFor(abbreviation);
}

QBPDFObjectPtr entry(const QBPDFObjectDictionary &dictionary, const QString &key, const QString &abbreviation)
{
    const QBPDFObjectPtr value = dictionary.object(key);
    return value ? value : dictionary.object(abbreviation);
}

std::optional<qint64> componentsOfFamily(const QString &family)
{
    // Indexed counts 1 whatever its base space, because each sample is a single index into the
    // palette. A family not listed here, such as Pattern, yields nothing.
    static const QHash<QString, qint64> kComponents{
        {QStringLiteral("DeviceGray"), 1}, {QStringLiteral("G"), 1},  {QStringLiteral("CalGray"), 1},
        {QStringLiteral("Indexed"), 1},    {QStringLiteral("I"), 1},  {QStringLiteral("Separation"), 1},
        {QStringLiteral("DeviceRGB"), 3},  {QStringLiteral("RGB"), 3}, {QStringLiteral("CalRGB"), 3},
        {QStringLiteral("Lab"), 3},        {QStringLiteral("DeviceCMYK"), 4}, {QStringLiteral("CMYK"), 4}};
    const auto found = kComponents.constFind(family);
    return found == kComponents.constEnd() ? std::nullopt : std::optional<qint64>(*found);
}

// The number of colour components of a colour space, when the space says it plainly.
std::optional<qint64> componentCount(const QBPDFObjectPtr &space)
{
    if (!space)
        return std::nullopt;
    if (const auto name = space->asName())
        return componentsOfFamily(name->stringValue());
    const auto array = space->asArray();
    const auto family = array && !array->arrayValue().isEmpty() ? array->arrayValue().first()->asName() : nullptr;
    if (!family)
        return std::nullopt;
    // The family name does not tell the count here: it is the N entry of the profile stream, the
    // array's second element.
    if (family->stringValue() == QStringLiteral("ICCBased")) {
        const auto profile = array->arrayValue().size() > 1 ? array->arrayValue()[1]->asStream() : nullptr;
        return profile && profile->dictionary() ? profile->dictionary()->integerFor(QStringLiteral("N")) : std::nullopt;
    }
    // One component per colorant name: an array of four names gives 4.
    if (family->stringValue() == QStringLiteral("DeviceN")) {
        const auto names = array->arrayValue().size() > 1 ? array->arrayValue()[1]->asArray() : nullptr;
        return names ? std::optional<qint64>(names->arrayValue().size()) : std::nullopt;
    }
    return componentsOfFamily(family->stringValue());
}

// What a cross-reference stream's entries take, as its widths and subsections tell, with one
// predictor byte a row (0 when they do not tell).
qsizetype crossReferenceBytes(const QBPDFObjectDictionary &dictionary)
{
    const auto widths = dictionary.arrayFor(QStringLiteral("W"));
    const std::optional<qint64> size = dictionary.integerFor(QStringLiteral("Size"));
    qint64 rowBytes = 0;
    for (const QBPDFObjectPtr &width : widths ? widths->arrayValue() : QBPDFArrayList())
        rowBytes += std::clamp<qint64>(width ? width->longLongValue() : 0, 0, 8);
    const auto parameters = dictionary.dictionaryFor(QStringLiteral("DecodeParms"));
    if (parameters && parameters->integerFor(QStringLiteral("Predictor")).value_or(1) >= 10)
        ++rowBytes;
    qint64 rows = size.value_or(0);
    // Index replaces Size as the source of the row count. It holds pairs of first object number
    // and count, so the loop adds up the odd positions only.
    if (const auto index = dictionary.arrayFor(QStringLiteral("Index"))) {
        rows = 0;
        const QBPDFArrayList pairs = index->arrayValue();
        for (qsizetype k = 1; k < pairs.size(); k += 2)
            rows += std::clamp<qint64>(pairs.at(k) ? pairs.at(k)->longLongValue() : 0, 0, qbpdf::InflationLimit::kMaxBytes);
    }
    // Dividing the ceiling keeps the product below from overflowing, and rowBytes is known to be
    // positive by then.
    if (rows <= 0 || rowBytes <= 0 || rows > qbpdf::InflationLimit::kMaxBytes / rowBytes)
        return 0;
    return qsizetype(rows * rowBytes);
}

bool isImage(const QBPDFObjectDictionary &dictionary)
{
    // A Subtype that is present decides alone: a form with W and H entries is still no image.
    const auto subtype = dictionary.nameFor(QStringLiteral("Subtype"));
    if (subtype)
        return subtype->stringValue() == QStringLiteral("Image");
    // An inline image's dictionary has no subtype and abbreviated keys.
    return dictionary.integerFor(QStringLiteral("W")) && dictionary.integerFor(QStringLiteral("H"));
}
}

qbpdf::InflationLimit qbpdf::inflationLimitFor(const QBPDFObjectDictionary &dictionary)
{
    if (const auto type = dictionary.nameFor(QStringLiteral("Type")); type && type->stringValue() == QStringLiteral("XRef"))
        return {InflationLimit::kMaxBytes, false, crossReferenceBytes(dictionary)};
    if (!isImage(dictionary))
        return {};
    const QBPDFObjectPtr maskEntry = entry(dictionary, QStringLiteral("ImageMask"), QStringLiteral("IM"));
    // A mask has one bit and one component per sample, so its BitsPerComponent and ColorSpace are
    // not consulted.
    const bool isMask = maskEntry && maskEntry->asBoolean().value_or(false);
    const std::optional<qint64> width = integerEntry(dictionary, QStringLiteral("Width"), QStringLiteral("W"));
    const std::optional<qint64> height = integerEntry(dictionary, QStringLiteral("Height"), QStringLiteral("H"));
    const std::optional<qint64> bits =
        isMask ? 1 : integerEntry(dictionary, QStringLiteral("BitsPerComponent"), QStringLiteral("BPC"));
    const std::optional<qint64> components =
        isMask ? 1 : componentCount(entry(dictionary, QStringLiteral("ColorSpace"), QStringLiteral("CS")));
    constexpr qint64 kMaxSide = qint64(1) << 24;
    constexpr qint64 kMaxComponents = 32;
    // These bounds keep the row arithmetic in range: at most 2^24 * 32 * 16 = 2^33 bits a row.
    if (!width || !height || !bits || !components || *width < 0 || *height < 0 || *width > kMaxSide || *height > kMaxSide
        || *bits < 1 || *bits > 16 || *components < 1 || *components > kMaxComponents)
        return {};
    // Rows are rounded up to whole bytes: 100 RGB pixels of 8 bits take 300 + 1 = 301 bytes, 10
    // mask pixels take 2 + 1 = 3.
    const qint64 rowBytes = (*width * *components * *bits + 7) / 8 + 1; // one PNG predictor byte
    if (rowBytes > 0 && *height > InflationLimit::kMaxBytes / rowBytes)
        return {InflationLimit::kMaxBytes, true};
    return {*height * rowBytes, true};
}
