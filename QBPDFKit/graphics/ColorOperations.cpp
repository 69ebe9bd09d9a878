/*
 * Writes a stroke and a fill QColor as PDF colour operators. componentsOf reduces a colour to
 * three or four numbers, and colorOperators chooses the operator by that count, so an invalid
 * colour, which has none, ends in an empty text. Alpha is not written.
 */
#include "graphics/ColorOperations.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QList>

namespace qbpdf {

namespace {

QList<float> componentsOf(const QColor &color)
{
    switch (color.spec()) {
    case QColor::Cmyk:
        return {color.cyanF(), color.magentaF(), color.yellowF(), color.blackF()};
    // redF() and its siblings convert from HSV and HSL, so these share the RGB branch.
    case QColor::Rgb:
    case QColor::ExtendedRgb:
    case QColor::Hsv:
    case QColor::Hsl:
        return {color.redF(), color.greenF(), color.blueF()};
    default:
        return {};
    }
}

// The colour's operator text, or nothing for a colour of another kind.
std::optional<QByteArray> colorOperators(const QColor &color, bool stroking)
{
    const QList<float> components = componentsOf(color);
    const char *name = nullptr;
    switch (components.size()) {
    case 3:
        name = stroking ? "RG" : "rg";
        break;
    case 4:
        name = stroking ? "K" : "k";
        break;
    default:
        return std::nullopt;
    }
    QByteArray text;
    for (const float component : components)
        text += qbpdf::fixedFloatBytes(component) + ' ';
    return text + name;
}

}

QString NSStringFromStrokeAndNonStrokeCIColors(const std::optional<QColor> &stroke, const std::optional<QColor> &fill)
{
    QByteArray text;
    if (stroke) {
        const auto operators = colorOperators(*stroke, true);
        if (!operators)
            return {};
        text += *operators;
    }
    if (fill) {
        const auto operators = colorOperators(*fill, false);
        // The stroke text already collected is dropped too, so the result holds both given colours
        // or nothing.
        if (!operators)
            return {};
        text += ' ' + *operators;
    }
    return QString::fromLatin1(text);
}

} // namespace qbpdf
