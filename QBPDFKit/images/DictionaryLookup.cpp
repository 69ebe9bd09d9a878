/*
 * Reads typed values from PDF dictionaries, accepting a stream wherever its dictionary is meant.
 * The entry reads go through entry(), which resolves the container and returns the stored value,
 * and the public methods then interpret that value. Missing or unsuitable entries come back as
 * none, empty or false, so callers can chain lookups without checking each step.
 */
#include "images/DictionaryLookup.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

namespace qbpdf {

namespace {

// The entry's stored value of a dictionary or of a stream's dictionary; none otherwise.
QBPDFObjectPtr entry(const QBPDFObjectPtr &dictionary, const QString &key)
{
    const QBPDFObjectPtr resolved = dictionary ? dictionary->resolvedObject() : nullptr;
    if (!resolved)
        return nullptr;
    // Streams are asked first, since their entries sit in a dictionary of their own; a stream
    // without one has no entries.
    if (const auto stream = (resolved ? resolved->asStream() : nullptr))
        return stream->dictionary() ? stream->dictionary()->object(key) : nullptr;
    const auto entries = (resolved ? resolved->asDictionary() : nullptr);
    return entries ? entries->object(key) : nullptr;
}

} // namespace

// Callers can tell an absent key (none) from a present null (0), and choose their own default with
// value_or() for the first case only.
std::optional<qint64> DictionaryLookup::integer(const QBPDFObjectPtr &dictionary, const QString &key)
{
    const QBPDFObjectPtr value = entry(dictionary, key);
    if (!value)
        return std::nullopt;
    const QBPDFObjectPtr resolved = value->resolvedObject();
    if (!resolved || resolved->objectType() == QBPDFObjectTypeNull)
        return 0;
    return resolved->longLongValue();
}

QString DictionaryLookup::name(const QBPDFObjectPtr &dictionary, const QString &key)
{
    const QBPDFObjectPtr value = entry(dictionary, key);
    const auto named = value ? value->asName() : nullptr;
    return named ? named->stringValue() : QString();
}

bool DictionaryLookup::isOneComponentImage(const QBPDFObjectPtr &dictionary)
{
    // Checked before the colour space because a stencil mask has one component by definition and
    // normally carries no ColorSpace.
    const QBPDFObjectPtr mask = entry(dictionary, QStringLiteral("ImageMask"));
    if (const auto flag = mask ? mask->asBoolean() : std::nullopt; flag && *flag)
        return true;
    const QBPDFObjectPtr space = entry(dictionary, QStringLiteral("ColorSpace"));
    const QBPDFObjectPtr resolved = space ? space->resolvedObject() : nullptr;
    if (const auto named = (resolved ? resolved->asName() : nullptr))
        return QStringList{QStringLiteral("DeviceGray"), QStringLiteral("CalGray"), QStringLiteral("G")}.contains(named->stringValue());
    const auto array = (resolved ? resolved->asArray() : nullptr);
    // An empty array has no family name to look at.
    if (!array || array->count() < 1)
        return false;
    const QString family = QBPDFStringValueOf(array->object(0));
    if (family == QLatin1String("CalGray") || family == QLatin1String("Indexed") || family == QLatin1String("I")
        || family == QLatin1String("Separation"))
        return true;
    // The element after the family name lists the colorants, and each colorant is one component.
    if (family == QLatin1String("DeviceN")) {
        const QBPDFObjectPtr names = array->object(1);
        const auto colorants = names ? names->asArray() : nullptr;
        return colorants && colorants->count() == 1;
    }
    // The profile stream gives its channel count as N. A missing profile or a missing N yields
    // none, which does not equal 1, so the answer is false.
    if (family == QLatin1String("ICCBased"))
        return integer(array->object(1), QStringLiteral("N")) == 1;
    return false;
}

const QStringList &DictionaryLookup::sampleMeaningKeys()
{
    static const QStringList keys{QStringLiteral("Decode"), QStringLiteral("ImageMask"), QStringLiteral("Mask"),
                                  QStringLiteral("SMask"), QStringLiteral("ColorSpace")};
    return keys;
}

std::shared_ptr<QBPDFObjectDictionary> DictionaryLookup::dictionaryOf(const QBPDFObjectPtr &value)
{
    const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
    if (!resolved)
        return nullptr;
    // Tried before asDictionary() so that a stream yields the dictionary it owns.
    if (const auto stream = resolved->asStream())
        return stream->dictionary();
    return resolved->asDictionary();
}

std::shared_ptr<QBPDFObjectStream> DictionaryLookup::softMaskGroup(const QBPDFObjectDictionary &state)
{
    const QBPDFObjectPtr softMask = state.object(QStringLiteral("SMask"));
    // A stream is turned away before it is asked for a dictionary, so its entries cannot be
    // mistaken for a soft mask's.
    const auto mask = softMask && !softMask->asStream() ? softMask->asDictionary() : nullptr;
    const QBPDFObjectPtr group = mask ? mask->object(QStringLiteral("G")) : nullptr;
    return group ? group->asStream() : nullptr;
}

} // namespace qbpdf
