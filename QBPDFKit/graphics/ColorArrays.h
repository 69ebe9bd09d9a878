#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QVariant>
#include <optional>

namespace qbpdf {

// The array form page-object properties keep colours in: ["RGBA", red, green, blue, alpha] as
// doubles, the colour taken as RGB.
QVariantList NSArrayFromXOSColor(const QBPDFColor &color);
// A colour from its array form: "WA" white and alpha, "RGBA" or "HSBA" and four components,
// each read in single precision. None for another tag, too few elements or a non-number.
std::optional<QBPDFColor> XOSColorFromNSArray(const QVariantList &array);

} // namespace qbpdf
