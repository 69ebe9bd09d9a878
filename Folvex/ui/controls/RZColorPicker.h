#pragma once

#include <QColor>
#include <QImage>
#include <optional>

// The palette's swatch images: 24 × 24 ovals filled with a colour at an opacity, with a
// selection mark when selected; without colours an empty oval.
class RZColorPicker
{
public:
    static constexpr int swatchSize = 24;

    static RZColorPicker &sharedColorPicker();

    QImage ovalWithFillColor(const std::optional<QColor> &fill, const std::optional<QColor> &stroke,
                             int opacityPercent = 100, bool selected = false) const;
};
