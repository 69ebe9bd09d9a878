/*
 * Checks QBPDFGraphicsState, a set of drawing parameters whose getters fall back to defaults and
 * whose properties() map names just the values that differ from them. Setting a value back to its
 * default removes its entry, and setProperties() replaces the whole set. Matrix elements are
 * rounded to six decimals when they are set. Opacity can also come from a PDF dictionary, and
 * isOCRLayer() derives its answer from the fill opacity and the text mode.
 */
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

TEST(QBPDFGraphicsState, FreshStateHoldsDefaults)
{
    const QBPDFGraphicsState state;
    EXPECT_TRUE(state.CTM().isIdentity());
    EXPECT_TRUE(state.properties().isEmpty());
    EXPECT_EQ(state.TcharSpacing(), 0);
    EXPECT_EQ(state.ThorizontalScaling(), 1);
    EXPECT_TRUE(state.Tfont().isNull());
    EXPECT_EQ(state.Tmode(), 0);
    EXPECT_EQ(state.CA(), 1);
    EXPECT_EQ(state.ca(), 1);
    EXPECT_TRUE(state.textMatrix().isIdentity());
    EXPECT_EQ(state.strokeColor(), QColor(Qt::black));
    EXPECT_EQ(state.nonstrokeColorSpace(), 0);
}

TEST(QBPDFGraphicsState, OnlyValuesOffTheirDefaultsAreStored)
{
    QBPDFGraphicsState state;
    state.setTcharSpacing(0);
    // The setter takes a percentage and the getter returns a factor, so 100 is the default 1 and
    // 50 reads back as 0.5.
    state.setThorizontalScaling(100);
    state.setStrokeColor(QColor(0, 0, 0));
    // An invalid colour means the default: it stores nothing here and removes the stored red
    // further down.
    state.setNonstrokeColor(QColor());
    state.setTextMatrix(QTransform());
    state.setTfont(QString());
    state.setCa(1);
    EXPECT_TRUE(state.properties().isEmpty());

    state.setTcharSpacing(2);
    EXPECT_EQ(state.properties().keys(), QStringList{u"TcharSpacing"_s});
    EXPECT_EQ(state.TcharSpacing(), 2);
    state.setTcharSpacing(0);
    EXPECT_TRUE(state.properties().isEmpty());

    state.setThorizontalScaling(50);
    EXPECT_EQ(state.ThorizontalScaling(), 0.5f);
    // 0x103 is 259; keeping the low eight bits leaves 3.
    state.setTmode(0x103); // low eight bits
    EXPECT_EQ(state.Tmode(), 3);
    state.setTfont(u"F1"_s);
    state.setStrokeColorSpace(2);
    state.setNonstrokeColor(QColor(255, 0, 0));
    // The keys come sorted, with upper case before lower case, and not in the order of the calls.
    // TcharSpacing is absent because it was set back to 0.
    EXPECT_EQ(state.properties().keys(),
              (QStringList{u"Tfont"_s, u"ThorizontalScaling"_s, u"Tmode"_s, u"nonstrokeColor"_s, u"strokeColorSpace"_s}));
    EXPECT_EQ(state.Tfont(), u"F1"_s);
    EXPECT_EQ(state.strokeColorSpace(), 2);
    EXPECT_EQ(state.nonstrokeColor(), QColor(255, 0, 0));
    state.setNonstrokeColor(QColor());
    EXPECT_FALSE(state.properties().contains(u"nonstrokeColor"_s));
}

TEST(QBPDFGraphicsState, MatricesKeepSixDecimals)
{
    QBPDFGraphicsState state;
    state.setTextMatrix(QTransform(0.1234567, 0, 0, 1, 10, -20.5));
    // Looking into the map shows that rounding happens on storing, not on reading: 0.1234567 is
    // already held as 0.123457.
    EXPECT_EQ(state.properties().value(u"textMatrix"_s).value<QTransform>(), QTransform(0.123457, 0, 0, 1, 10, -20.5));
    const QTransform read = state.textMatrix();
    EXPECT_DOUBLE_EQ(read.m11(), 0.123457);
    EXPECT_EQ(read.dx(), 10);
    EXPECT_EQ(read.dy(), -20.5);
    // Setting the text matrix leaves the text line matrix alone.
    EXPECT_TRUE(state.textLineMatrix().isIdentity());
}

// Every stored number is the one std::round gives at six decimals, bit for bit: halves away
// from zero, the sign of a value rounded to zero, huge and non-finite values left as they are.
TEST(QBPDFGraphicsState, SixDecimalRoundingMatchesTheLibrary)
{
    // Chosen around the places where a shortcut for std::round goes astray: halves at the sixth
    // decimal, a value just below a half, negative zero, both sides of 1e9, and non-finite
    // numbers.
    QList<double> values = {0.0000005, -0.0000005, 0.0000004999, -0.0000004, -0.0, 2.5e-6, -2.5e-6, 0.1234565,
                            123456.7890125, -987654321.1234565, 999999999.9999995, 1e9, -1e9 - 0.5, 1e300,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min(), 0.49999999999999994e-6, 1, -1, 72, -700, 999999999};
    // A fixed spread of values of every size, with and without sign.
    quint64 seed = 42;
    for (int i = 0; i < 2000; ++i) {
        // The product wraps around, which is well defined for unsigned numbers. With the fixed
        // seed each run tests the same values, so a failure can be repeated.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 53 bits, as many as a double holds exactly, which gives a fraction from 0
        // up to but not including 1.
        const double unit = double(seed >> 11) / double(1ULL << 53);
        // The exponent runs from -8 to 11, so the values fall on both sides of the sixth decimal
        // and of the 1e9 limit.
        values.append((i % 2 ? -1 : 1) * unit * std::pow(10.0, i % 20 - 8));
    }
    // Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which == does.
    const auto bits = [](double value) { return std::bit_cast<quint64>(value); };
    // NaN fails the comparison with 1e9 and so takes the unchanged branch, as infinity does.
    const auto expected = [](double value) { return std::abs(value) < 1e9 ? std::round(value * 1e6) / 1e6 : value; };
    for (const double value : std::as_const(values)) {
        SCOPED_TRACE(value);
        QBPDFGraphicsState state;
        // The fourth element stays 2, so the matrix is not the identity for any tested value and
        // is not dropped as a default.
        state.setTextMatrix(QTransform(value, value, value, 2, value, value));
        const QTransform stored = state.textMatrix();
        for (const double number : {stored.m11(), stored.m12(), stored.m21(), stored.dx(), stored.dy()})
            EXPECT_EQ(bits(number), bits(expected(value)));
    }
}

TEST(QBPDFGraphicsState, CopiesAreIndependent)
{
    QBPDFGraphicsState state;
    state.setCTM(QTransform(2, 0, 0, 2, 5, 5));
    state.setTfontSize(12);
    QBPDFGraphicsState copy(state);
    copy.setTfontSize(9);
    copy.setCTM(QTransform());
    EXPECT_EQ(state.TfontSize(), 12);
    EXPECT_EQ(state.CTM(), QTransform(2, 0, 0, 2, 5, 5));
    EXPECT_EQ(copy.TfontSize(), 9);
}

TEST(QBPDFGraphicsState, AlphaFromExtGState)
{
    QBPDFGraphicsState state;
    state.setValuesFromDict(QBPDFMakeReal(0.5)); // not a dictionary
    state.setValuesFromDict(nullptr);
    EXPECT_TRUE(state.properties().isEmpty());

    // Integer and real numbers are both accepted, and the two keys differ only in case. LW adds no
    // property, so the count stays at 2.
    state.setValuesFromDict(QBPDFMakeDictionary(
        {{u"ca"_s, QBPDFMakeReal(0.25)}, {u"CA"_s, QBPDFMakeInteger(0)}, {u"LW"_s, QBPDFMakeInteger(4)}}));
    EXPECT_EQ(state.ca(), 0.25f);
    EXPECT_EQ(state.CA(), 0);
    EXPECT_EQ(state.properties().size(), 2);
}

TEST(QBPDFGraphicsState, InvisibleTextIsTheOCRLayer)
{
    QBPDFGraphicsState state;
    EXPECT_FALSE(state.isOCRLayer());
    state.setCa(0);
    EXPECT_TRUE(state.isOCRLayer());
    // Opacity goes back to its default first, so that the text mode alone decides the next
    // answers.
    state.setCa(1);
    state.setTmode(3);
    EXPECT_TRUE(state.isOCRLayer());
    // In PDF, mode 7 paints nothing either but adds the glyphs to the clipping path; it does not
    // count as an OCR layer.
    state.setTmode(7);
    EXPECT_FALSE(state.isOCRLayer());
}

TEST(QBPDFGraphicsState, PropertiesReadBackIntoAnotherState)
{
    QBPDFGraphicsState state;
    state.setTfontSize(12);
    state.setTfont(u"F2"_s);
    state.setTextMatrix(QTransform(1, 0, 0, 1, 72, 700));
    state.setNonstrokeColorSpace(3);
    state.setStrokeColor(QColor(0, 0, 255));
    QBPDFGraphicsState copy;
    // Set beforehand so that the check on ca() can tell replacing the properties from merging
    // them.
    copy.setCa(0.5);
    copy.setProperties(state.properties());
    EXPECT_EQ(copy.properties(), state.properties());
    EXPECT_EQ(copy.ca(), 1); // not named, so back to its default
    EXPECT_EQ(copy.TfontSize(), 12);
    EXPECT_EQ(copy.textMatrix(), QTransform(1, 0, 0, 1, 72, 700));
    EXPECT_EQ(copy.strokeColor(), QColor(0, 0, 255));
}
