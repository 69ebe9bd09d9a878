#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace qbpdf {

// Colours as content-stream operators.

// The stroke colour as "RG" or "K" operators (by its 3 or 4 components, six decimals), then,
// when a fill colour is given, a blank and the fill colour with "rg" or "k". Empty when neither
// is given or a colour is invalid. Qt colours have no grey kind, so a grey is written as RGB.
QString NSStringFromStrokeAndNonStrokeCIColors(const std::optional<QColor> &stroke, const std::optional<QColor> &fill);

} // namespace qbpdf
