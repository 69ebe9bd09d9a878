/*
 * Turns the OCR service's loosely typed replies into zones, rectangles and rotation values.
 * `zonesFromReply` passes each entry through `zoneFromEntry`, which checks the types before it
 * converts anything and uses `rectFromString` for the table cells. Bad input gives an absent value
 * or a skipped entry, not an error, and nothing is kept between calls.
 */
#include "services/ocr/OCRZone.h"

#include "platform/VariantNumbers.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using VariantNumbers::isNumber;

// A number with a whole value that fits the range; none otherwise.
std::optional<quint32> wholeNumber(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast, since converting a double outside it is undefined.
    // 4294967295 passes, while 2.5, -1 and 4294967296 do not.
    if (!std::isfinite(number) || number != std::floor(number) || number < 0
        || number > double(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(number);
}

std::optional<OCRZone> zoneFromEntry(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    const std::optional<quint32> type = wholeNumber(map.value(u"Type"_s));
    const QVariant rect = map.value(u"Rect"_s);
    const QVariant cells = map.value(u"Cells"_s);
    // "Cells" must be a list for zones of every type, not just tables; an empty one will do.
    if (!type || rect.typeId() != QMetaType::QVariantList || cells.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList numbers = rect.toList();
    // Numbers after the fourth are ignored, but they still have to be numbers.
    if (numbers.size() < 4 || !std::all_of(numbers.begin(), numbers.end(), isNumber))
        return std::nullopt;
    OCRZone zone{QRectF(numbers.at(0).toDouble(), numbers.at(1).toDouble(), numbers.at(2).toDouble(), numbers.at(3).toDouble()),
                 OCRZone::typeForServiceNumber(*type),
                 {}};
    for (const QVariant &cell : cells.toList()) {
        // A cell that is not a string rejects the whole zone, while a string that does not parse
        // costs only that cell.
        if (cell.typeId() != QMetaType::QString)
            return std::nullopt;
        if (const std::optional<QRectF> cellRect = OCRZone::rectFromString(cell.toString()))
            zone.tableCells.append(*cellRect);
    }
    return zone;
}

} // namespace

OCRZoneType OCRZone::typeForServiceNumber(quint32 number)
{
    // Indexed by the service's number: 6 gives `vertText`, and 9 is past the end and gives
    // `other`.
    static constexpr std::array<OCRZoneType, 9> types{OCRZoneType::flow,     OCRZoneType::table,    OCRZoneType::graphic,
                                                      OCRZoneType::other,    OCRZoneType::other,    OCRZoneType::other,
                                                      OCRZoneType::vertText, OCRZoneType::leftText, OCRZoneType::rightText};
    return number < types.size() ? types.at(number) : OCRZoneType::other;
}

QString OCRZone::typeName(OCRZoneType type)
{
    // In the order of the cases.
    static const std::array<QString, 7> names{u"flow"_s,     u"graphic"_s, u"leftText"_s, u"rightText"_s,
                                              u"vertText"_s, u"table"_s,   u"other"_s};
    // The enum's value is the index, so a new case needs its name at the same position.
    return names.at(size_t(type));
}

QList<OCRZone> OCRZone::zonesFromReply(const QVariant &reply)
{
    QList<OCRZone> zones;
    for (const QVariant &entry : reply.toList()) {
        if (const std::optional<OCRZone> zone = zoneFromEntry(entry))
            zones.append(*zone);
    }
    return zones;
}

std::optional<QRectF> OCRZone::rectFromString(const QString &text)
{
    static const QRegularExpression form(
        uR"(^\s*\{\s*\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\s*,\s*\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\s*\}\s*$)"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    std::array<double, 4> numbers{};
    for (int index = 0; index < 4; ++index) {
        bool read = false;
        numbers[index] = match.captured(index + 1).toDouble(&read);
        if (!read || !std::isfinite(numbers[index]))
            return std::nullopt;
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

OCRRotationAndSkew OCRRotationAndSkew::fromReply(const QVariantMap &reply)
{
    OCRRotationAndSkew result;
    // Skew and rotation are judged separately, so a bad value in one leaves the other usable.
    if (const QVariant skew = reply.value(u"skew"_s); isNumber(skew) && std::isfinite(skew.toDouble()))
        result.skew = skew.toDouble();
    result.rotation = wholeNumber(reply.value(u"rotation"_s));
    return result;
}
