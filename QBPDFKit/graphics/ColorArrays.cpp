/*
 * Turns a colour into a tagged list and back. Writing goes through the RGB accessors, so a grey or
 * CMYK colour comes back as RGB; reading checks the tag first, then takes as many components as
 * that tag needs and ignores further elements.
 */
#include "graphics/ColorArrays.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

// The components after the tag, in single precision; none when one is missing or no number.
std::optional<QList<double>> components(const QVariantList &array, qsizetype count)
{
    if (array.size() < count + 1)
        return std::nullopt;
    QList<double> values;
    for (qsizetype index = 1; index <= count; ++index) {
        const QVariant &element = array.at(index);
        bool ok = false;
        const double value = element.toDouble(&ok);
        if (!ok || element.typeId() == QMetaType::QString)
            return std::nullopt;
        // The detour through float drops the digits beyond single precision; 0.1 becomes about
        // 0.100000001.
        values.append(double(float(value)));
    }
    return values;
}

}

namespace qbpdf {

QVariantList NSArrayFromXOSColor(const QBPDFColor &color)
{
    return {u"RGBA"_s, color.red(), color.green(), color.blue(), color.alpha()};
}

std::optional<QBPDFColor> XOSColorFromNSArray(const QVariantList &array)
{
    if (array.isEmpty() || array.first().typeId() != QMetaType::QString)
        return std::nullopt;
    const QString tag = array.first().toString();
    if (tag == u"WA") {
        const auto values = components(array, 2);
        return values ? std::optional(QBPDFColor::colorWithWhite(values->at(0), values->at(1))) : std::nullopt;
    }
    if (tag != u"RGBA" && tag != u"HSBA")
        return std::nullopt;
    const auto values = components(array, 4);
    if (!values)
        return std::nullopt;
    const QList<double> &v = *values;
    return tag == u"RGBA" ? QBPDFColor::colorWithRed(v[0], v[1], v[2], v[3])
                          : QBPDFColor::colorWithHue(v[0], v[1], v[2], v[3]);
}

} // namespace qbpdf
