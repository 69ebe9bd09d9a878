/*
 * Converts colours between QBPDFColor or QColor and the forms they are stored in: PDF number
 * arrays, colour operators and tagged lists. Where components are read, their number picks grey,
 * RGB or CMYK; where operators are written, the colour's model picks the name. Both operator
 * functions share operatorText, and both component readers share colorOfComponents.
 */
#include <QBPDFKit/graphics/ColorConversions.h>

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// QBPDFColorSpaceFromString casts the position of a name to the colour space value, so the order
// here must match those values.
constexpr std::array<QLatin1StringView, 11> kColorSpaceNames = {
    "DeviceGray"_L1, "DeviceRGB"_L1, "DeviceCMYK"_L1, "CalGray"_L1,   "CalRGB"_L1,  "Lab"_L1,
    "ICCBased"_L1,   "Pattern"_L1,   "Indexed"_L1,    "Separation"_L1, "DeviceN"_L1,
};

// The colour of 1, 3 or 4 components; none for another count.
std::optional<QBPDFColor> colorOfComponents(const QList<double> &c)
{
    switch (c.size()) {
    case 1:
        return QBPDFColor::colorWithWhite(c[0]);
    case 3:
        return QBPDFColor::colorWithRed(c[0], c[1], c[2]);
    case 4:
        return QBPDFColor::colorWithCyan(c[0], c[1], c[2], c[3]);
    default:
        return std::nullopt;
    }
}

QByteArray operatorText(const QBPDFColor &color, bool stroking)
{
    const char *name = nullptr;
    switch (color.model()) {
    case QBPDFColor::Model::Gray:
        name = stroking ? "G" : "g";
        break;
    case QBPDFColor::Model::RGB:
        name = stroking ? "RG" : "rg";
        break;
    case QBPDFColor::Model::CMYK:
        name = stroking ? "K" : "k";
        break;
    }
    QByteArray text;
    // Each component is followed by a blank, which also sets the operator apart from the last
    // number.
    for (const double component : color.components())
        text += qbpdf::fixedFloatBytes(component) + ' ';
    return text + name;
}

}

QBPDFColorSpace QBPDFColorSpaceFromString(const QString &name)
{
    for (size_t index = 0; index < kColorSpaceNames.size(); ++index) {
        if (name == kColorSpaceNames[index])
            return QBPDFColorSpace(index);
    }
    return QBPDFColorSpaces::Other;
}

std::optional<QBPDFColor> qbpdf::colorFromObjectArray(const QBPDFObjectPtr &array)
{
    const auto resolved = array ? array->asArray() : nullptr;
    if (!resolved)
        return std::nullopt;
    QList<double> components;
    for (const QBPDFObjectPtr &element : resolved->arrayValue()) {
        // An element that is no number counts as 0 instead of being left out, so later components
        // keep their places and the count still picks the model.
        const auto value = element ? element->asNumber() : std::nullopt;
        components.append(value.value_or(0.0));
    }
    // Longer arrays are read as CMYK from their first four numbers.
    if (components.size() > 4)
        components.resize(4);
    return colorOfComponents(components);
}

std::shared_ptr<QBPDFObjectArray> qbpdf::objectArrayFromColor(const QBPDFColor &color)
{
    QBPDFArrayList elements;
    for (const double component : color.components())
        elements.append(QBPDFMakeReal(component));
    return QBPDFMakeArray(elements);
}

std::optional<QBPDFColor> qbpdf::colorWithComponents(const QList<double> &components, QBPDFColorSpace space)
{
    // Separation gives black whatever the components are, even for an empty list; without this a
    // single tint would be read as a grey level.
    if (space == QBPDFColorSpaces::Separation)
        return QBPDFColor::blackColor();
    return colorOfComponents(components);
}

QString qbpdf::colorOperatorString(const QBPDFColor &color, bool stroking)
{
    return QString::fromLatin1(operatorText(color, stroking));
}

QString qbpdf::strokeAndNonStrokeColorOperators(const std::optional<QBPDFColor> &stroke,
                                              const std::optional<QBPDFColor> &fill)
{
    QByteArray text;
    if (stroke)
        text += operatorText(*stroke, true);
    // The blank parts the two colours; with no stroke colour the text begins with it.
    if (fill)
        text += ' ' + operatorText(*fill, false);
    return QString::fromLatin1(text);
}

QVariantList qbpdf::taggedArrayFromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return {u"RGBA"_s, double(rgb.redF()), double(rgb.greenF()), double(rgb.blueF()), double(rgb.alphaF())};
}

std::optional<QColor> QColorFromTaggedArray(const QVariantList &array)
{
    if (array.isEmpty())
        return std::nullopt;
    const QString tag = array.first().toString();
    QList<float> numbers;
    // An element that cannot be converted becomes 0 and still counts, so the read fails just for
    // too few elements or another tag.
    for (qsizetype index = 1; index < array.size(); ++index)
        numbers.append(array[index].toFloat());
    // Values out of range go to the nearest bound, 1.2 to 1; fromHsvF would give an invalid colour
    // for them.
    const auto unit = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    if (tag == "WA"_L1 && numbers.size() >= 2)
        return QColor::fromRgbF(unit(numbers[0]), unit(numbers[0]), unit(numbers[0]), unit(numbers[1]));
    if (tag == "RGBA"_L1 && numbers.size() >= 4)
        return QColor::fromRgbF(unit(numbers[0]), unit(numbers[1]), unit(numbers[2]), unit(numbers[3]));
    if (tag == "HSBA"_L1 && numbers.size() >= 4)
        return QColor::fromHsvF(unit(numbers[0]), unit(numbers[1]), unit(numbers[2]), unit(numbers[3])).toRgb();
    return std::nullopt;
}
