#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/graphics/QBPDFColorSpace.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QColor>
#include <QString>
#include <QVariantList>
#include <optional>

// Colours at the engine's edges: PDF colour arrays (/C, /IC, /MK entries), content-stream
// colour operators, colour-space names, and the tagged arrays in which stored page objects
// keep the application's colours. Pure and thread-safe.

// The family of a colour-space name, compared exactly; Other for any other name.
QBPDFKIT_EXPORT QBPDFColorSpace QBPDFColorSpaceFromString(const QString &name);

namespace qbpdf {
// An opaque colour of a PDF array (a reference to one is resolved): 1 number grey, 3 RGB,
// 4 or more CMYK of the first four; none for 0 or 2 numbers or no array.
QBPDFKIT_EXPORT std::optional<QBPDFColor> colorFromObjectArray(const QBPDFObjectPtr &array);
// The colour's 1, 3 or 4 components as a direct array of reals; the alpha is never written.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> objectArrayFromColor(const QBPDFColor &color);
// A colour of the content parser's current colour: a Separation is opaque black whatever the
// components; otherwise 4 components CMYK, 3 RGB, 1 grey; none for another count.
QBPDFKIT_EXPORT std::optional<QBPDFColor> colorWithComponents(const QList<double> &components,
                                                                   QBPDFColorSpace space);

// The colour's operator: "c m y k K", "r g b RG" or "g G" with six decimals each, the
// lower-case operator when not stroking.
QBPDFKIT_EXPORT QString colorOperatorString(const QBPDFColor &color, bool stroking);
// The stroking operator, then a blank and the non-stroking one; each only when given (a lone
// non-stroking colour therefore starts with a blank).
QBPDFKIT_EXPORT QString strokeAndNonStrokeColorOperators(const std::optional<QBPDFColor> &stroke,
                                                              const std::optional<QBPDFColor> &fill);

// The application's colour as the tagged array of stored page objects: ["RGBA", r, g, b, a].
QBPDFKIT_EXPORT QVariantList taggedArrayFromQColor(const QColor &color);
} // namespace qbpdf
// A tagged array read back: "WA" (white, alpha), "RGBA" or "HSBA" (hue, saturation,
// brightness, alpha), numbers taken as single precision; none for another tag or too few numbers.
QBPDFKIT_EXPORT std::optional<QColor> QColorFromTaggedArray(const QVariantList &array);
