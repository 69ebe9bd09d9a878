/*
 * Reads colours from brace text, web colour text and a plain list of components, and shifts
 * colours in hue, saturation and brightness. The readers return nothing for text they cannot take
 * in full. Both component readers end in colorOfComponents, which checks range and count, and both
 * adjusters end in fromHsb, which brings the shifted values back into range.
 */
#include "model/style/ColorText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isUnitValue(double value)
{
    return std::isfinite(value) && value >= 0 && value <= 1;
}

// Reads tokens of the brace form, skipping white space and line ends before each.
class BraceScanner
{
public:
    // Only a reference is kept, so the text must outlive the scanner.
    explicit BraceScanner(const QString &text) : m_text(text) { }

    bool scan(QChar character)
    {
        skipSpace();
        if (m_at >= m_text.size() || m_text.at(m_at) != character)
            return false;
        ++m_at;
        return true;
    }
    std::optional<double> scanNumber()
    {
        static const QRegularExpression number(u"[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?"_s);
        skipSpace();
        // The anchor makes the number start right at the current place; without it a match further
        // on would jump over stray characters.
        const auto match = number.match(m_text, m_at, QRegularExpression::NormalMatch,
                                            QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            return std::nullopt;
        m_at = match.capturedEnd();
        // Single precision, as the palette file's numbers were written.
        return double(match.capturedView().toFloat());
    }
    bool atEnd()
    {
        skipSpace();
        return m_at >= m_text.size();
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }

    const QString &m_text;
    qsizetype m_at = 0;
};

// Two values mean grey and alpha, four mean red, green, blue and alpha, so 0.5 and 1 make an
// opaque mid grey. Other counts give nothing.
std::optional<QColor> colorOfComponents(const QList<double> &values)
{
    if (!std::all_of(values.cbegin(), values.cend(), isUnitValue))
        return std::nullopt;
    if (values.size() == 2)
        return QColor::fromRgbF(float(values[0]), float(values[0]), float(values[0]), float(values[1]));
    if (values.size() == 4)
        return QColor::fromRgbF(float(values[0]), float(values[1]), float(values[2]), float(values[3]));
    return std::nullopt;
}

QColor rgbOf(const QColor &color)
{
    return color.spec() == QColor::Rgb ? color : color.toRgb();
}

// The colour of hue, saturation and brightness with an alpha, always a valid RGB colour.
QColor fromHsb(double hue, double saturation, double brightness, double alpha)
{
    // Hue is a circle, so it wraps: 1.25 becomes 0.25 and -0.1 becomes 0.9. The other values are
    // clamped, since QColor::fromHsvF returns an invalid colour when one is out of range.
    double wrapped = std::fmod(hue, 1.0);
    if (wrapped < 0)
        wrapped += 1.0;
    return QColor::fromHsvF(float(wrapped), float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(brightness, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0)))
        .toRgb();
}

} // namespace

std::optional<QColor> ColorText::colorFromPropertyRepresentation(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (auto color = colorFromString(text))
        return color;
    return colorFromWebColorString(text);
}

std::optional<QColor> ColorText::colorFromString(const QString &text)
{
    BraceScanner scanner(text);
    if (!scanner.scan(u'{'))
        return std::nullopt;
    QList<double> values;
    // A number is required at the start and after each comma, so {} and {0.5,} fail, as does a
    // fifth number.
    do {
        const auto number = scanner.scanNumber();
        if (!number || values.size() == 4)
            return std::nullopt;
        values.append(*number);
    } while (scanner.scan(u','));
    if (!scanner.scan(u'}') || !scanner.atEnd())
        return std::nullopt;
    return colorOfComponents(values);
}

std::optional<QColor> ColorText::colorFromWebColorString(const QString &text)
{
    QString digits = text;
    while (digits.startsWith(u'#'))
        digits.remove(0, 1);
    while (digits.endsWith(u'#'))
        digits.chop(1);
    if (digits.size() != 3 && digits.size() != 6)
        return std::nullopt;
    const qsizetype width = digits.size() / 3;
    double fields[3];
    for (int i = 0; i < 3; ++i) {
        const QString field = digits.mid(i * width, width);
        // toUInt alone would let a leading plus or white space through. The test against 128 comes
        // first because isxdigit is defined only for values that fit an unsigned char.
        if (!std::all_of(field.cbegin(), field.cend(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); }))
            return std::nullopt;
        fields[i] = field.toUInt(nullptr, 16) / 255.0;
    }
    return QColor::fromRgbF(float(fields[0]), float(fields[1]), float(fields[2]), 1.0f);
}

// Writes the form that colorFromComponentsText reads back, rounded to four places: #ff8000 gives
// 1.0000, 0.5020, 0.0000, 1.0000.
QString ColorText::componentsText(const QColor &color)
{
    const QColor rgb = rgbOf(color);
    QStringList parts;
    for (const double value : {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()})
        parts.append(QString::number(value, 'f', 4));
    return parts.join(u", "_s);
}

std::optional<QColor> ColorText::colorFromComponentsText(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    QList<double> values;
    for (const QString &part : parts) {
        bool ok = false;
        values.append(part.trimmed().toDouble(&ok));
        if (!ok)
            return std::nullopt;
    }
    return colorOfComponents(values);
}

// The result is a fraction of a full turn, with 0 for greys. The strongest channel sets the
// starting point: red 0, green 120 and blue 240 degrees.
double ColorText::hueComponent(const QColor &color)
{
    const QColor rgb = rgbOf(color);
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    if (max == min)
        return 0;
    // Adding 360 before the remainder keeps the result from going negative: red 1, green 0 and
    // blue 0.5 give -30 + 360 = 330, or about 0.917.
    if (r == max)
        return std::fmod((g - b) * 60 / (max - min) + 360, 360) / 360;
    if (g == max)
        return ((b - r) * 60 / (max - min) + 120) / 360;
    return ((r - g) * 60 / (max - min) + 240) / 360;
}

double ColorText::saturationComponent(const QColor &color)
{
    const QColor rgb = rgbOf(color);
    const double max = std::max({rgb.redF(), rgb.greenF(), rgb.blueF()});
    const double min = std::min({rgb.redF(), rgb.greenF(), rgb.blueF()});
    // Black would divide by zero, so it counts as unsaturated.
    return max == 0 ? 0 : (max - min) / max;
}

double ColorText::brightnessComponent(const QColor &color)
{
    const QColor rgb = rgbOf(color);
    return std::max({rgb.redF(), rgb.greenF(), rgb.blueF()});
}

QColor ColorText::colorAdjustedByHue(const QColor &color, double delta)
{
    double hue = hueComponent(color) + delta;
    if (hue < 0)
        hue += 1;
    else if (hue > 1)
        hue -= 1;
    return fromHsb(hue, saturationComponent(color), brightnessComponent(color), color.alphaF());
}

// A colour brought down to saturation 0 turns grey and loses its hue, so a hue shift has to come
// before this step, not after it.
QColor ColorText::colorAdjustedBySaturationBrightness(const QColor &color, double saturationDelta,
                                                      double brightnessDelta)
{
    return fromHsb(hueComponent(color), saturationComponent(color) + saturationDelta,
                   brightnessComponent(color) + brightnessDelta, color.alphaF());
}
