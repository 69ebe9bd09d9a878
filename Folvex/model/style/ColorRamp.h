#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QGradientStops>
#include <QString>
#include <QVariantMap>
#include <array>

class QDataStream;

// Up to 16 colour stops along a gradient, each a position (normally 0 to 1) and an RGBA
// colour. Stops added are kept in order of position; read ones keep the order they were
// written in. Text form: five numbers a stop ("%.3f" position, red, green, blue, alpha), all
// joined by commas.
class ColorRamp
{
public:
    static constexpr int maxColors = 16;
    struct Stop
    {
        float index = 0;
        std::array<float, 4> rgba{};
        bool operator==(const Stop &) const = default;
    };

    ColorRamp() = default;
    // Whole groups of five numbers only (text that is not a number reads as 0), 16 at most.
    static ColorRamp fromString(const QString &text);
    QString asString() const;

    // Inserted after the stops at or before `value`; a 17th is refused with a log line.
    ColorRamp &addColor(const QBPDFColor &color, float value);
    int numberOfColors() const { return m_count; }
    // Stop i, for i below numberOfColors().
    const Stop &stopAt(int i) const { return m_stops[std::size_t(i)]; }
    // The colour at `value`: the first colour below the first stop, the last above the last,
    // else between the two stops around it.
    std::array<double, 4> colorAtValue(double value) const;
    bool hasTransparency() const;
    // The same stops in the same order (a NaN never equals).
    bool operator==(const ColorRamp &other) const;

    // The ramp over the gradient's length from 0 to 1, as Qt's gradients take it.
    QGradientStops gradientStops() const;

    // Archive forms: keyed ("RZnColors", "%d-i", "%d-r", …) and sequential (count, then five
    // floats a stop). Reading takes 16 stops at most; a negative count reads as none.
    QVariantMap toVariantMap() const;
    static ColorRamp fromVariantMap(const QVariantMap &map);
    friend QDataStream &operator<<(QDataStream &stream, const ColorRamp &ramp);
    friend QDataStream &operator>>(QDataStream &stream, ColorRamp &ramp);

private:
    void append(const Stop &stop);

    int m_count = 0;
    std::array<Stop, maxColors> m_stops{};
};
