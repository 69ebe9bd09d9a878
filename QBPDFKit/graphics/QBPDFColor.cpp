/*
 * Builds and reads a colour kept as a model, four component slots and an alpha. The factories fill
 * the slots their model uses, and components(), red(), green() and blue() interpret the same slots
 * by that model. Values are stored as given, except in colorWithHue, and are limited to 0 to 1
 * when toQColor hands them to Qt.
 */
#include <QBPDFKit/graphics/QBPDFColor.h>

#include <algorithm>

QBPDFColor QBPDFColor::colorWithWhite(double white, double alpha)
{
    QBPDFColor color;
    color.m_model = Model::Gray;
    color.m_c0 = white;
    color.m_alpha = alpha;
    return color;
}

QBPDFColor QBPDFColor::colorWithRed(double red, double green, double blue, double alpha)
{
    QBPDFColor color;
    color.m_model = Model::RGB;
    color.m_c0 = red;
    color.m_c1 = green;
    color.m_c2 = blue;
    color.m_alpha = alpha;
    return color;
}

QBPDFColor QBPDFColor::colorWithCyan(double cyan, double magenta, double yellow, double black, double alpha)
{
    QBPDFColor color;
    color.m_model = Model::CMYK;
    color.m_c0 = cyan;
    color.m_c1 = magenta;
    color.m_c2 = yellow;
    color.m_c3 = black;
    color.m_alpha = alpha;
    return color;
}

QBPDFColor QBPDFColor::colorWithHue(double hue, double saturation, double brightness, double alpha)
{
    // QColor does the conversion and takes 0 to 1, hue included, hence the clamping. The result is
    // stored as RGB, so the hue itself is not kept.
    const QColor hsv = QColor::fromHsvF(float(std::clamp(hue, 0.0, 1.0)), float(std::clamp(saturation, 0.0, 1.0)),
                                        float(std::clamp(brightness, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0)));
    return colorWithRed(hsv.redF(), hsv.greenF(), hsv.blueF(), hsv.alphaF());
}

QBPDFColor QBPDFColor::fromQColor(const QColor &color)
{
    if (color.spec() == QColor::Cmyk)
        return colorWithCyan(color.cyanF(), color.magentaF(), color.yellowF(), color.blackF(), color.alphaF());
    // HSV and HSL colours arrive here as well, converted by redF() and its siblings.
    return colorWithRed(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

QList<double> QBPDFColor::components() const
{
    // The length of the list tells the model: 1 for grey, 3 for RGB, 4 for CMYK. Alpha is left
    // out.
    switch (m_model) {
    case Model::Gray:
        return {m_c0};
    case Model::CMYK:
        return {m_c0, m_c1, m_c2, m_c3};
    case Model::RGB:
        break;
    }
    return {m_c0, m_c1, m_c2};
}

double QBPDFColor::red() const
{
    switch (m_model) {
    case Model::Gray:
        return m_c0;
    case Model::CMYK:
        // Cyan and black each take their share of the red light: cyan 0.2 and black 0.5 leave 0.8
        // * 0.5 = 0.4.
        return (1 - m_c0) * (1 - m_c3);
    case Model::RGB:
        break;
    }
    return m_c0;
}

double QBPDFColor::green() const
{
    switch (m_model) {
    case Model::Gray:
        return m_c0;
    case Model::CMYK:
        return (1 - m_c1) * (1 - m_c3);
    case Model::RGB:
        break;
    }
    return m_c1;
}

double QBPDFColor::blue() const
{
    switch (m_model) {
    case Model::Gray:
        return m_c0;
    case Model::CMYK:
        return (1 - m_c2) * (1 - m_c3);
    case Model::RGB:
        break;
    }
    return m_c2;
}

QBPDFColor QBPDFColor::withAlpha(double alpha) const
{
    QBPDFColor color = *this;
    color.m_alpha = alpha;
    return color;
}

QColor QBPDFColor::toQColor() const
{
    const auto unit = [](double value) { return float(std::clamp(value, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(red()), unit(green()), unit(blue()), unit(m_alpha));
}
