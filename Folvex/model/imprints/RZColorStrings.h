#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QList>
#include <QString>
#include <optional>

// Colours as text and as number arrays, in RGB with alpha: "%.2f, %.2f, %.2f, %.2f" (opaque
// orange prints as "1.00, 0.50, 0.00, 1.00"), read back only with exactly four parts.
namespace RZColorStrings {

QString colorString(const QBPDFColor &color);
std::optional<QBPDFColor> colorWithString(const QString &text);
// [red, green, blue, alpha].
QList<double> colorArray(const QBPDFColor &color);
// None with fewer than four numbers.
std::optional<QBPDFColor> colorWithArray(const QList<double> &components);

} // namespace RZColorStrings
