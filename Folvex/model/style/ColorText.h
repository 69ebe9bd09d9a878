#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <optional>

// Colours read from the texts the palette file and the stored tool colours hold, and the
// hue, saturation and brightness steps the palette's shades are made with. A text that does
// not read, or holds a number that is not finite or lies outside 0 to 1, gives no colour,
// never an invalid QColor. Any thread.
class ColorText
{
public:
    // A string in the brace form ("{r, g, b, a}" or "{w, a}"), else in the web form; anything
    // else is no colour.
    static std::optional<QColor> colorFromPropertyRepresentation(const QVariant &value);
    // "{", two or four numbers separated by "," (white space allowed between tokens), "}",
    // nothing after it: a grey with alpha or an RGB colour with alpha.
    static std::optional<QColor> colorFromString(const QString &text);
    // "#rgb" or "#rrggbb" ("#" optional at either end); each field is hexadecimal out of 255,
    // so a one-digit field is not doubled ("#fff" is 15/255 each).
    static std::optional<QColor> colorFromWebColorString(const QString &text);

    // "r, g, b, a" with four decimals; a colour of another model is written as RGB.
    static QString componentsText(const QColor &color);
    // The reverse of componentsText: exactly four numbers, each finite and within 0 to 1.
    static std::optional<QColor> colorFromComponentsText(const QString &text);

    // Hue, saturation and brightness as the palette computes them from red, green and blue
    // (hue 0 to 1, 0 for greys).
    static double hueComponent(const QColor &color);
    static double saturationComponent(const QColor &color);
    static double brightnessComponent(const QColor &color);
    // The colour turned by `delta` on the hue circle, saturation, brightness and alpha kept.
    static QColor colorAdjustedByHue(const QColor &color, double delta);
    // Saturation and brightness moved by the deltas, each kept within 0 to 1.
    static QColor colorAdjustedBySaturationBrightness(const QColor &color, double saturationDelta,
                                                      double brightnessDelta);
};
