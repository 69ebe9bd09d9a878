/*
 * Holds the drawing parameters of a page's content and converts them to and from a property map.
 * The setters store normalised values: one equal to its default becomes that default, and matrices
 * are rounded to six decimals. Because of that, properties() can leave out defaults by exact
 * comparison, and setProperties() can fill absent keys with the same defaults. The CTM, the font
 * key and the text placement number stay outside the map. Text positioning goes through
 * setTextAndLineMatrix(), which keeps the text matrix and the line matrix equal and numbers each
 * placement.
 */
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Keys of the map that properties() writes and setProperties() reads, so both sides must use the
// same constant. "CA" and "ca" serve a second time in setValuesFromDict(), as the entry names of
// the dictionary, and therefore differ only in case.
const QString kCharSpacing = u"TcharSpacing"_s;
const QString kWordSpacing = u"TwordSpacing"_s;
const QString kHorizontalScaling = u"ThorizontalScaling"_s;
const QString kLeading = u"Tleading"_s;
const QString kFont = u"Tfont"_s;
const QString kFontSize = u"TfontSize"_s;
const QString kMode = u"Tmode"_s;
const QString kRise = u"Trise"_s;
const QString kStrokeAlpha = u"CA"_s;
const QString kFillAlpha = u"ca"_s;
const QString kTextMatrix = u"textMatrix"_s;
const QString kTextLineMatrix = u"textLineMatrix"_s;
const QString kStrokeColorSpace = u"strokeColorSpace"_s;
const QString kStrokeColor = u"strokeColor"_s;
const QString kNonstrokeColorSpace = u"nonstrokeColorSpace"_s;
const QString kNonstrokeColor = u"nonstrokeColor"_s;

// Shared by the setters and by properties(), so both compare with the same colour. QColor's
// equality includes the colour model, so a black given as CMYK differs from this RGB black and is
// stored and listed as it came.
const QColor &defaultColor()
{
    static const QColor black(Qt::black);
    return black;
}

// Element by element; QTransform's own comparison is fuzzy.
bool sameMatrix(const QTransform &a, const QTransform &b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() && a.dx() == b.dx()
        && a.dy() == b.dy();
}

// The value with six decimals, as its six-decimal text reads back; halves round away from zero.
// Beyond 1e9 a double keeps fewer than six decimals anyway. Done without the library's round,
// which costs a call: every text positioning operator rounds twelve numbers.
double roundedToSixDecimals(double value)
{
    // Whole numbers (most of a text matrix: 1 0 0 1) come back as they are, and so does a value
    // beyond 1e9.
    if (!(std::abs(value) < 1e9) || double(qint64(value)) == value)
        return value;
    // NaN, infinities and large values have returned by now, so the product stays below 1e15 and
    // the casts to qint64 are in range. Example: 2.34567891 scales to 2345678.91, truncates to
    // 2345678, leaves 0.91 and comes back as 2.345679.
    const double scaled = value * 1e6;
    // Below 1e15 the truncated value and the fraction left over are exact.
    double whole = double(qint64(scaled));
    // The cast truncates toward zero, so the fraction has the sign of the value; that is why the
    // step away from zero needs a branch for each sign.
    const double fraction = scaled - whole;
    if (fraction >= 0.5)
        whole += 1;
    else if (fraction <= -0.5)
        whole -= 1;
    // A value that rounds to zero keeps its sign.
    return std::copysign(whole, scaled) / 1e6;
}

// Invalid is what a QColor read from an absent map entry is, so absence ends up as black.
QColor orDefault(const QColor &color)
{
    return color.isValid() ? color : defaultColor();
}

// A value equal to its default is stored as the default itself (so -0 reads back as 0).
void setFloat(float &field, float value, float defaultValue)
{
    field = value == defaultValue ? defaultValue : value;
}

// Rounds the six affine elements before storing them; the projective column of the matrix is
// dropped. An m11 of 0.9999999 rounds to 1, so a matrix that differs from the identity by such
// noise alone is stored as the identity and vanishes from properties().
void setMatrix(QTransform &field, const QTransform &matrix)
{
    const double m11 = roundedToSixDecimals(matrix.m11());
    const double m12 = roundedToSixDecimals(matrix.m12());
    const double m21 = roundedToSixDecimals(matrix.m21());
    const double m22 = roundedToSixDecimals(matrix.m22());
    const double dx = roundedToSixDecimals(matrix.dx());
    const double dy = roundedToSixDecimals(matrix.dy());
    // Exact comparison is enough here because the elements are already rounded; a -0 also passes
    // as 0.
    const bool identity = m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
    field = identity ? QTransform() : QTransform(m11, m12, m21, m22, dx, dy);
}

void setColor(QColor &field, const QColor &color)
{
    const QColor value = orDefault(color);
    field = value == defaultColor() ? defaultColor() : value;
}

} // namespace

// Lists the values that differ from their defaults, so a state left at its defaults gives an empty
// map. A default changed here must change in setProperties() and in the matching setter as well,
// or a round trip would alter the state.
QVariantMap QBPDFGraphicsState::properties() const
{
    QVariantMap properties;
    const auto addFloat = [&properties](const QString &key, float value, float defaultValue) {
        if (value != defaultValue)
            properties.insert(key, QVariant(value));
    };
    const auto addCode = [&properties](const QString &key, quint8 code) {
        if (code != 0)
            properties.insert(key, QVariant::fromValue(code));
    };
    // Compared exactly through sameMatrix(), so that a small but real offset is not taken for the
    // identity and lost.
    const auto addMatrix = [&properties](const QString &key, const QTransform &matrix) {
        if (!sameMatrix(matrix, QTransform()))
            properties.insert(key, QVariant::fromValue(matrix));
    };
    const auto addColor = [&properties](const QString &key, const QColor &color) {
        if (color != defaultColor())
            properties.insert(key, color);
    };
    addFloat(kCharSpacing, m_charSpacing, 0);
    addFloat(kWordSpacing, m_wordSpacing, 0);
    addFloat(kHorizontalScaling, m_horizontalScaling, 1);
    addFloat(kLeading, m_leading, 0);
    addFloat(kFontSize, m_fontSize, 0);
    addFloat(kRise, m_rise, 0);
    addFloat(kStrokeAlpha, m_strokeAlpha, 1);
    addFloat(kFillAlpha, m_fillAlpha, 1);
    // Tests for null, not for empty: an empty but non-null name is still listed, while an absent
    // key reads back as a null string.
    if (!m_font.isNull())
        properties.insert(kFont, m_font);
    addCode(kMode, m_mode);
    addCode(kStrokeColorSpace, m_strokeColorSpace);
    addCode(kNonstrokeColorSpace, m_nonstrokeColorSpace);
    addMatrix(kTextMatrix, m_textMatrix);
    addMatrix(kTextLineMatrix, m_textLineMatrix);
    addColor(kStrokeColor, m_strokeColor);
    addColor(kNonstrokeColor, m_nonstrokeColor);
    return properties;
}

// Replaces the whole state instead of merging: the values are gathered in a fresh object, so a key
// absent from the map resets its field. The CTM is carried over because the map has no entry for
// it; the font key and the text placement number are not, and start as in a new state.
void QBPDFGraphicsState::setProperties(const QVariantMap &properties)
{
    QBPDFGraphicsState values;
    values.m_CTM = m_CTM;
    // The default applies to an absent key. An entry that is present but not convertible to a
    // number reads as 0, even where the default is 1.
    const auto floatOf = [&properties](const QString &key, float defaultValue) {
        const auto found = properties.constFind(key);
        return found == properties.cend() ? defaultValue : found->toFloat();
    };
    // Keeps the low byte, so 256 would read as 0.
    const auto codeOf = [&properties](const QString &key) { return quint8(properties.value(key, 0).toUInt()); };
    setFloat(values.m_charSpacing, floatOf(kCharSpacing, 0), 0);
    setFloat(values.m_wordSpacing, floatOf(kWordSpacing, 0), 0);
    // The map holds the ratio, not the percentage that setThorizontalScaling() takes.
    setFloat(values.m_horizontalScaling, floatOf(kHorizontalScaling, 1), 1);
    setFloat(values.m_leading, floatOf(kLeading, 0), 0);
    setFloat(values.m_fontSize, floatOf(kFontSize, 0), 0);
    setFloat(values.m_rise, floatOf(kRise, 0), 0);
    setFloat(values.m_strokeAlpha, floatOf(kStrokeAlpha, 1), 1);
    setFloat(values.m_fillAlpha, floatOf(kFillAlpha, 1), 1);
    values.m_font = properties.value(kFont).toString();
    values.m_mode = codeOf(kMode);
    values.m_strokeColorSpace = codeOf(kStrokeColorSpace);
    values.m_nonstrokeColorSpace = codeOf(kNonstrokeColorSpace);
    // An absent matrix reads as a default QTransform, which is the identity.
    setMatrix(values.m_textMatrix, properties.value(kTextMatrix).value<QTransform>());
    setMatrix(values.m_textLineMatrix, properties.value(kTextLineMatrix).value<QTransform>());
    setColor(values.m_strokeColor, properties.value(kStrokeColor).value<QColor>());
    setColor(values.m_nonstrokeColor, properties.value(kNonstrokeColor).value<QColor>());
    *this = values;
}

float QBPDFGraphicsState::TcharSpacing() const { return m_charSpacing; }
void QBPDFGraphicsState::setTcharSpacing(float spacing) { setFloat(m_charSpacing, spacing, 0); }
float QBPDFGraphicsState::TwordSpacing() const { return m_wordSpacing; }
void QBPDFGraphicsState::setTwordSpacing(float spacing) { setFloat(m_wordSpacing, spacing, 0); }
float QBPDFGraphicsState::ThorizontalScaling() const { return m_horizontalScaling; }
// Takes a percentage and stores a ratio: 150 becomes 1.5, which is also what the getter returns. A
// value from the getter must be multiplied by 100 before it is passed in again.
void QBPDFGraphicsState::setThorizontalScaling(float percent) { setFloat(m_horizontalScaling, percent / 100, 1); }
float QBPDFGraphicsState::Tleading() const { return m_leading; }
void QBPDFGraphicsState::setTleading(float leading) { setFloat(m_leading, leading, 0); }
float QBPDFGraphicsState::TfontSize() const { return m_fontSize; }
void QBPDFGraphicsState::setTfontSize(float size) { setFloat(m_fontSize, size, 0); }
float QBPDFGraphicsState::Trise() const { return m_rise; }
void QBPDFGraphicsState::setTrise(float rise) { setFloat(m_rise, rise, 0); }
float QBPDFGraphicsState::CA() const { return m_strokeAlpha; }
void QBPDFGraphicsState::setCA(float alpha) { setFloat(m_strokeAlpha, alpha, 1); }
float QBPDFGraphicsState::ca() const { return m_fillAlpha; }
void QBPDFGraphicsState::setCa(float alpha) { setFloat(m_fillAlpha, alpha, 1); }

// Drops the key along with the old name, since it was set for the previous font. Call
// setTfontKey() after this method, not before.
void QBPDFGraphicsState::setTfont(const QString &resourceName)
{
    m_font = resourceName;
    m_fontKey.clear();
}

void QBPDFGraphicsState::setTfontKey(const QString &key) { m_fontKey = key; }

quint8 QBPDFGraphicsState::Tmode() const { return m_mode; }
// Keeps the low byte of the mode: 259 (0x103) is stored as 3.
void QBPDFGraphicsState::setTmode(unsigned mode) { m_mode = quint8(mode & 0xFF); }

void QBPDFGraphicsState::setTextMatrix(const QTransform &matrix) { setMatrix(m_textMatrix, matrix); }
void QBPDFGraphicsState::setTextLineMatrix(const QTransform &matrix) { setMatrix(m_textLineMatrix, matrix); }
// Rounds once and copies the result, so both matrices are equal to the last bit. Setting the two
// through their separate setters leaves the placement number as it was.
void QBPDFGraphicsState::setTextAndLineMatrix(const QTransform &matrix)
{
    setMatrix(m_textMatrix, matrix);
    m_textLineMatrix = m_textMatrix;
    // One counter for the whole process, atomic because states may be positioned on several
    // threads. Numbers start at 1 and differ between calls even when the matrix is the same, while
    // copies of a state share theirs.
    static std::atomic<quint64> placements = 0;
    m_textPlacement = ++placements;
}

void QBPDFGraphicsState::moveToNextLine(double tx, double ty)
{
    // The translation stands on the left, so it is applied first and measured in the line's own
    // units. With a line matrix that scales by 2 and sits at (100, 700), a move of (0, -12) gives
    // y = -12 * 2 + 700 = 676. It starts from the line matrix, so changes made to the text matrix
    // alone do not count.
    setTextAndLineMatrix(QTransform::fromTranslate(tx, ty) * m_textLineMatrix);
}

quint8 QBPDFGraphicsState::strokeColorSpace() const { return m_strokeColorSpace; }
void QBPDFGraphicsState::setStrokeColorSpace(quint8 code) { m_strokeColorSpace = code; }
quint8 QBPDFGraphicsState::nonstrokeColorSpace() const { return m_nonstrokeColorSpace; }
void QBPDFGraphicsState::setNonstrokeColorSpace(quint8 code) { m_nonstrokeColorSpace = code; }

QColor QBPDFGraphicsState::strokeColor() const { return m_strokeColor; }
void QBPDFGraphicsState::setStrokeColor(const QColor &color) { setColor(m_strokeColor, color); }
QColor QBPDFGraphicsState::nonstrokeColor() const { return m_nonstrokeColor; }
void QBPDFGraphicsState::setNonstrokeColor(const QColor &color) { setColor(m_nonstrokeColor, color); }

// Takes over the two alphas and no other entry. An entry that is absent leaves the current value
// standing, so dictionaries applied in turn add up.
void QBPDFGraphicsState::setValuesFromDict(const QBPDFObjectPtr &extGState)
{
    if (!extGState || extGState->objectType() != QBPDFObjectTypeDictionary)
        return;
    const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(extGState);
    // The optional separates an absent entry from an alpha of 0, which must be applied.
    const auto alphaOf = [&dictionary](const QString &key) -> std::optional<float> {
        const QBPDFObjectPtr value = dictionary->object(key);
        if (!value)
            return std::nullopt;
        // Alphas are often written as plain integers such as 1, so a value that is not a real is
        // read through its integer form.
        return value->objectType() == QBPDFObjectTypeReal ? float(value->realValue()) : float(value->longLongValue());
    };
    if (const auto alpha = alphaOf(kFillAlpha))
        setCa(*alpha);
    if (const auto alpha = alphaOf(kStrokeAlpha))
        setCA(*alpha);
}

// Text counts as an invisible layer when its fill is fully transparent or its rendering mode is 3,
// which in PDF neither fills nor strokes. The stroke alpha is not consulted.
bool QBPDFGraphicsState::isOCRLayer() const
{
    return ca() == 0 || Tmode() == 3;
}
