/*
 * Reads and writes the graphics-state values through one variant map, in which a missing key
 * stands for the default. The setters pass through typed helpers that normalise the value, compare
 * it with the current and the default one, and leave the change of the map to updateValue. A
 * getter and its setter must therefore agree on key and default, or a dropped key would read back
 * as a different value. The alphas can also come from a dictionary, and go through the same
 * setters.
 */
#include "page/QBPDFGraphicsState.h"

#include "objects/QBPDFObjectDictionary.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// These strings are the keys callers see through properties() and hand to setProperties(), so
// after renaming one, a map saved under the old name no longer sets that value.
const QString kCharSpacing = u"TcharSpacing"_s;
const QString kWordSpacing = u"TwordSpacing"_s;
const QString kHorizontalScaling = u"ThorizontalScaling"_s;
const QString kLeading = u"Tleading"_s;
const QString kFont = u"Tfont"_s;
const QString kFontSize = u"TfontSize"_s;
const QString kMode = u"Tmode"_s;
const QString kRise = u"Trise"_s;
// Map keys are case-sensitive, so CA and ca stay two separate entries. The same strings are looked
// up in an ExtGState dictionary.
const QString kStrokeAlpha = u"CA"_s;
const QString kFillAlpha = u"ca"_s;
const QString kTextMatrix = u"textMatrix"_s;
const QString kTextLineMatrix = u"textLineMatrix"_s;
const QString kStrokeColorSpace = u"strokeColorSpace"_s;
const QString kStrokeColor = u"strokeColor"_s;
const QString kNonstrokeColorSpace = u"nonstrokeColorSpace"_s;
const QString kNonstrokeColor = u"nonstrokeColor"_s;

const QColor &defaultColor()
{
    // Made on the first call and kept until the program ends, which is why a reference can be
    // returned.
    static const QColor black(Qt::black);
    return black;
}

// Element by element; QTransform's own comparison is fuzzy.
bool sameMatrix(const QTransform &a, const QTransform &b)
{
    // Exact comparison fits matrices that are already rounded: a difference of 0.000001 is a real
    // change here, and a fuzzy test could drop it.
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() && a.dx() == b.dx()
        && a.dy() == b.dy();
}

// The matrix as its six-decimal text reads back. Beyond 1e9 a double keeps fewer than six
// decimals anyway.
QTransform roundedToSixDecimals(const QTransform &m)
{
    // 0.12345678 becomes 123456.78, rounds to 123457 and is kept as 0.123457. A NaN fails the
    // comparison with 1e9 and passes through unchanged.
    const auto six = [](double value) { return std::abs(value) < 1e9 ? std::round(value * 1e6) / 1e6 : value; };
    return QTransform(six(m.m11()), six(m.m12()), six(m.m21()), six(m.m22()), six(m.dx()), six(m.dy()));
}

QColor orDefault(const QColor &color)
{
    return color.isValid() ? color : defaultColor();
}

} // namespace

float QBPDFGraphicsState::floatValue(const QString &key, float defaultValue) const
{
    const auto found = m_properties.constFind(key);
    return found == m_properties.cend() ? defaultValue : found->toFloat();
}

quint8 QBPDFGraphicsState::codeValue(const QString &key) const
{
    return quint8(m_properties.value(key, 0).toUInt());
}

QTransform QBPDFGraphicsState::matrixValue(const QString &key) const
{
    const auto found = m_properties.constFind(key);
    return found == m_properties.cend() ? QTransform() : found->value<QTransform>();
}

QColor QBPDFGraphicsState::colorValue(const QString &key) const
{
    const auto found = m_properties.constFind(key);
    return found == m_properties.cend() ? defaultColor() : found->value<QColor>();
}

// The callers make both comparisons, since they know the type and the default. Taking the leading
// as an example: with no key, 12 is inserted; 12 again changes nothing; 0 removes the key.
void QBPDFGraphicsState::updateValue(const QString &key, bool equalsCurrent, bool equalsDefault, const QVariant &stored)
{
    // Returning before the map is touched also keeps it shared with copies of this state, as an
    // insert or remove would detach it.
    if (equalsCurrent)
        return;
    if (equalsDefault)
        m_properties.remove(key);
    else
        m_properties.insert(key, stored);
}

void QBPDFGraphicsState::setFloatValue(const QString &key, float value, float defaultValue)
{
    updateValue(key, value == floatValue(key, defaultValue), value == defaultValue, QVariant(value));
}

void QBPDFGraphicsState::setCodeValue(const QString &key, quint8 code)
{
    updateValue(key, code == codeValue(key), code == 0, QVariant::fromValue(code));
}

void QBPDFGraphicsState::setMatrixValue(const QString &key, const QTransform &matrix)
{
    // Rounding comes before comparing because the stored matrix is rounded too; otherwise setting
    // 0.12345678 twice would look like a change each time. A scale of 1.0000001 rounds to 1, so
    // such a matrix counts as the identity and drops its key.
    const QTransform rounded = roundedToSixDecimals(matrix);
    updateValue(key, sameMatrix(rounded, matrixValue(key)), sameMatrix(rounded, QTransform()), QVariant::fromValue(rounded));
}

void QBPDFGraphicsState::setColorValue(const QString &key, const QColor &color)
{
    // An invalid colour turns into black first and so removes the key. QColor equality includes
    // the colour model, so a black given as CMYK is not the default and is stored.
    const QColor value = orDefault(color);
    updateValue(key, value == colorValue(key), value == defaultColor(), value);
}

float QBPDFGraphicsState::TcharSpacing() const { return floatValue(kCharSpacing, 0); }
void QBPDFGraphicsState::setTcharSpacing(float spacing) { setFloatValue(kCharSpacing, spacing, 0); }
float QBPDFGraphicsState::TwordSpacing() const { return floatValue(kWordSpacing, 0); }
void QBPDFGraphicsState::setTwordSpacing(float spacing) { setFloatValue(kWordSpacing, spacing, 0); }
float QBPDFGraphicsState::ThorizontalScaling() const { return floatValue(kHorizontalScaling, 1); }
// Unlike its neighbours this setter scales its input: 80 is stored as 0.8, while 100 becomes 1 and
// drops the key. Passing the getter's result back in would divide by 100 again.
void QBPDFGraphicsState::setThorizontalScaling(float percent) { setFloatValue(kHorizontalScaling, percent / 100, 1); }
float QBPDFGraphicsState::Tleading() const { return floatValue(kLeading, 0); }
void QBPDFGraphicsState::setTleading(float leading) { setFloatValue(kLeading, leading, 0); }
float QBPDFGraphicsState::TfontSize() const { return floatValue(kFontSize, 0); }
void QBPDFGraphicsState::setTfontSize(float size) { setFloatValue(kFontSize, size, 0); }
float QBPDFGraphicsState::Trise() const { return floatValue(kRise, 0); }
void QBPDFGraphicsState::setTrise(float rise) { setFloatValue(kRise, rise, 0); }
float QBPDFGraphicsState::CA() const { return floatValue(kStrokeAlpha, 1); }
void QBPDFGraphicsState::setCA(float alpha) { setFloatValue(kStrokeAlpha, alpha, 1); }
float QBPDFGraphicsState::ca() const { return floatValue(kFillAlpha, 1); }
void QBPDFGraphicsState::setCa(float alpha) { setFloatValue(kFillAlpha, alpha, 1); }

QString QBPDFGraphicsState::Tfont() const
{
    return m_properties.value(kFont).toString();
}

void QBPDFGraphicsState::setTfont(const QString &resourceName)
{
    const QString current = Tfont();
    // QString's == takes null and empty as equal, so nullness is compared as well. An empty name
    // set over none is thus stored, while a null one removes the key.
    updateValue(kFont, resourceName == current && resourceName.isNull() == current.isNull(), resourceName.isNull(),
                resourceName);
}

quint8 QBPDFGraphicsState::Tmode() const { return codeValue(kMode); }
// A mode of 259 is kept as 3, which isOCRLayer then takes as invisible.
void QBPDFGraphicsState::setTmode(unsigned mode) { setCodeValue(kMode, quint8(mode & 0xFF)); }

QTransform QBPDFGraphicsState::textMatrix() const { return matrixValue(kTextMatrix); }
void QBPDFGraphicsState::setTextMatrix(const QTransform &matrix) { setMatrixValue(kTextMatrix, matrix); }
QTransform QBPDFGraphicsState::textLineMatrix() const { return matrixValue(kTextLineMatrix); }
void QBPDFGraphicsState::setTextLineMatrix(const QTransform &matrix) { setMatrixValue(kTextLineMatrix, matrix); }

quint8 QBPDFGraphicsState::strokeColorSpace() const { return codeValue(kStrokeColorSpace); }
void QBPDFGraphicsState::setStrokeColorSpace(quint8 code) { setCodeValue(kStrokeColorSpace, code); }
quint8 QBPDFGraphicsState::nonstrokeColorSpace() const { return codeValue(kNonstrokeColorSpace); }
void QBPDFGraphicsState::setNonstrokeColorSpace(quint8 code) { setCodeValue(kNonstrokeColorSpace, code); }

QColor QBPDFGraphicsState::strokeColor() const { return colorValue(kStrokeColor); }
void QBPDFGraphicsState::setStrokeColor(const QColor &color) { setColorValue(kStrokeColor, color); }
QColor QBPDFGraphicsState::nonstrokeColor() const { return colorValue(kNonstrokeColor); }
void QBPDFGraphicsState::setNonstrokeColor(const QColor &color) { setColorValue(kNonstrokeColor, color); }

void QBPDFGraphicsState::setValuesFromDict(const QBPDFObjectPtr &extGState)
{
    if (!extGState || extGState->objectType() != QBPDFObjectTypeDictionary)
        return;
    const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(extGState);
    // A missing key gives no value, so that alpha keeps what it had instead of going back to 1.
    const auto alphaOf = [&dictionary](const QString &key) -> std::optional<float> {
        const QBPDFObjectPtr value = dictionary->object(key);
        if (!value)
            return std::nullopt;
        // The number may be written as an integer: 0 or 1 is read through longLongValue, 0.5
        // through realValue.
        return value->objectType() == QBPDFObjectTypeReal ? float(value->realValue()) : float(value->longLongValue());
    };
    if (const auto alpha = alphaOf(kFillAlpha))
        setCa(*alpha);
    if (const auto alpha = alphaOf(kStrokeAlpha))
        setCA(*alpha);
}

bool QBPDFGraphicsState::isOCRLayer() const
{
    // The test is exact, so a fill alpha of 0.01 counts as visible. Stroke alpha plays no part: CA
    // at 0 with ca at 1 gives false unless the mode is 3.
    return ca() == 0 || Tmode() == 3;
}
