#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QColor>
#include <QList>
#include <optional>

// A device colour of PDF: grey, RGB or CMYK components (0 to 1) with an alpha. QColor has no
// grey model and turns CMYK into RGB on many paths, so the engine keeps its own value and
// meets QColor only at the application's edge (toQColor, fromQColor).
class QBPDFKIT_EXPORT QBPDFColor
{
public:
    enum class Model : quint8 { Gray, RGB, CMYK };

    // Opaque black.
    QBPDFColor() = default;
    static QBPDFColor colorWithWhite(double white, double alpha = 1.0);
    static QBPDFColor colorWithRed(double red, double green, double blue, double alpha = 1.0);
    static QBPDFColor colorWithCyan(double cyan, double magenta, double yellow, double black, double alpha = 1.0);
    // Hue, saturation and brightness (0 to 1) turned into RGB.
    static QBPDFColor colorWithHue(double hue, double saturation, double brightness, double alpha = 1.0);
    // The RGB (or grey) colour of a QColor with its alpha; a CMYK QColor stays CMYK.
    static QBPDFColor fromQColor(const QColor &color);

    // The named colours shared by the engine and the application (all opaque but clearColor).
    static QBPDFColor blackColor() { return colorWithRed(0, 0, 0); }
    static QBPDFColor darkGrayColor() { return colorWithRed(kOneThird, kOneThird, kOneThird); }
    static QBPDFColor lightGrayColor() { return colorWithRed(kTwoThirds, kTwoThirds, kTwoThirds); }
    static QBPDFColor whiteColor() { return colorWithRed(1, 1, 1); }
    static QBPDFColor grayColor() { return colorWithRed(0.5, 0.5, 0.5); }
    static QBPDFColor redColor() { return colorWithRed(1, 0, 0); }
    static QBPDFColor greenColor() { return colorWithRed(0, 1, 0); }
    static QBPDFColor blueColor() { return colorWithRed(0, 0, 1); }
    static QBPDFColor cyanColor() { return colorWithRed(0, 1, 1); }
    static QBPDFColor yellowColor() { return colorWithRed(1, 1, 0); }
    static QBPDFColor magentaColor() { return colorWithRed(1, 0, 1); }
    static QBPDFColor orangeColor() { return colorWithRed(1, 0.5, 0); }
    static QBPDFColor purpleColor() { return colorWithRed(0.5, 0, 0.5); }
    static QBPDFColor brownColor() { return colorWithRed(double(0.6f), double(0.4f), double(0.2f)); }
    static QBPDFColor clearColor() { return colorWithRed(0, 0, 0, 0); }

    Model model() const { return m_model; }
    // 1, 3 or 4 components by the model; alpha is not among them.
    QList<double> components() const;
    double alpha() const { return m_alpha; }
    // The colour as RGB (grey spread to three channels, CMYK by the naive device formula).
    double red() const;
    double green() const;
    double blue() const;
    // The same colour with another alpha.
    QBPDFColor withAlpha(double alpha) const;
    // The colour's RGB components with this alpha, as an RGB colour.
    QBPDFColor rgbWithAlpha(double alpha) const { return colorWithRed(red(), green(), blue(), alpha); }
    // An RGB QColor of the colour's red, green, blue and alpha.
    QColor toQColor() const;

    bool operator==(const QBPDFColor &other) const = default;

private:
    // The single-precision thirds the named greys were defined with, widened.
    static constexpr double kOneThird = double(0.333f);
    static constexpr double kTwoThirds = double(0.667f);

    Model m_model = Model::RGB;
    double m_c0 = 0;
    double m_c1 = 0;
    double m_c2 = 0;
    double m_c3 = 0;
    double m_alpha = 1.0;
};
