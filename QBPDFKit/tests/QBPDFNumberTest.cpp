#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct StrToFloatCase
{
    const char *text;
    double value;
    qsizetype end;
};

TEST(QBPDFObjectStrToFloat, ReadsPlainDecimalsItselfAndTheRestThroughTheLibrary)
{
    const StrToFloatCase cases[] = {
        {"0.5 ", 0.5000000074505806, 3},   // the first fraction digit weighs the single-precision 0.1
        {"0.25)", 0.2500000037252903, 4},
        {"-12", -12.0, 3},
        {"+.5/", 0.5000000074505806, 3},
        {"12abc", 12.0, 2},                 // not followed by white space or a delimiter
        {"1e3", 1000.0, 3},
        {"5E-3 ", 0.005, 4},
        {"", 0.0, 0},
        {"+inf", std::numeric_limits<double>::infinity(), 4},
        {"-inf", -std::numeric_limits<double>::infinity(), 4},
        {"1e999", std::numeric_limits<double>::infinity(), 5},
    };
    for (const StrToFloatCase &c : cases) {
        qsizetype end = -1;
        const double value = QBPDFObjectStrToFloat(QByteArrayView(c.text), &end);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    EXPECT_TRUE(std::isnan(QBPDFObjectStrToFloat("NaN")));
}

TEST(QBPDFObjectStrToFloat, NeverReadsPastTheView)
{
    // The view ends inside a longer buffer: the digits after it are not part of the number.
    const QByteArray buffer("1.25999");
    qsizetype end = 0;
    EXPECT_EQ(QBPDFObjectStrToFloat(QByteArrayView(buffer).first(3), &end), 1.0 + 2 * double(0.1f));
    EXPECT_EQ(end, 3);
}

TEST(QBPDFTrimmedFloat, SixDecimalsWithoutTrailingZeros)
{
    const std::pair<double, const char *> cases[] = {
        {0.0000004, "0"}, {-0.0000004, "0"}, {3.0, "3"},           {2.25, "2.25"},      {0.000001, "0.000001"},
        {-0.000001, "-0.000001"}, {12.5, "12.5"}, {10.0, "10"}, {-7.1234567, "-7.123457"}, {1e20, "100000000000000000000"},
        {-42.0, "-42"}, {999999999999999.0, "999999999999999"}, {-0.0, "0"}, {792.0000004, "792"},
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(QBPDFTrimmedFloat(value), QString::fromLatin1(text)) << value;
        // Appended after what is there already, as content is written.
        QByteArray written("1 ");
        qbpdf::appendTrimmedFloat(written, value);
        EXPECT_EQ(written, "1 " + QByteArray(text)) << value;
    }
}

TEST(QBPDFTrimmedFloatConstrained, CutsAndRoundsWithinTheLength)
{
    struct Case
    {
        quint64 maximum;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {3, 0.995, "1."},    // the 9 that rolls over is dropped with what follows
        {2, 0.5, "0.5"},     // a leading zero may be added to .5
        {0, 2.125, "2.125"}, // no limit
        {2, 123.6, "124"},   // integer digits are never cut
        {4, 1.23456, "1.23"},
        {4, 1.23556, "1.24"},
        {4, -9.996, "-10."},
        {3, 9.996, "10."},
        {3, 9.96, "9.96"},   // one character over may stay when the plain text is longer too
    };
    for (const Case &c : cases)
        EXPECT_EQ(QBPDFTrimmedFloatConstrained(c.maximum, c.value), QString::fromLatin1(c.text)) << c.maximum << " " << c.value;
}

TEST(QBPDFIntegerText, WritesInPlaceWithoutFormatting)
{
    char buffer[24];
    char *cursor = buffer;
    QBPDFObjectSignedToStringInPlace(std::numeric_limits<qint64>::min(), cursor);
    EXPECT_STREQ(buffer, "-9223372036854775808");
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(cursor - buffer, 20);
    cursor = buffer;
    QBPDFObjectUnsignedToStringInPlace(0, cursor);
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(qbpdf::integerBytes(-305), QByteArray("-305"));
}

TEST(QBPDFCharacterClasses, TableMatchesPdfSyntax)
{
    EXPECT_TRUE(QBPDFIsWhitespace('\0'));
    EXPECT_FALSE(QBPDFIsWhitespace('\v'));
    EXPECT_TRUE(QBPDFIsDelimiter('/') && QBPDFIsWhitespaceOrOpenDelimiter('/'));
    EXPECT_FALSE(QBPDFIsWhitespaceOrOpenDelimiter(')'));
    EXPECT_TRUE(QBPDFIsNumChar('.') && !QBPDFIsRegular('.'));
    EXPECT_TRUE(QBPDFIsHexChar('a') && QBPDFIsRegular('a'));
    EXPECT_TRUE(QBPDFIsRegular(0xE9));
    EXPECT_TRUE(QBPDFIsRegular(0x100 + 'x')); // only the low 8 bits count
}

TEST(strstrtoend, FirstByteExactRestCaseInsensitive)
{
    EXPECT_EQ(qbpdf::strstrtoend("xxendSTREAM", "endstream"), 2);
    EXPECT_EQ(qbpdf::strstrtoend("xxEndstream", "endstream"), -1);
    EXPECT_EQ(qbpdf::strstrtoend(QByteArrayView("ab\0endstream", 12), "endstream"), -1); // stops at NUL
    EXPECT_EQ(qbpdf::strstrtoend("endstrea", "endstream"), -1);
    EXPECT_EQ(qbpdf::strstrtoend("abc", ""), 0);
}

TEST(QBPDFUUIDString, StandardTextForm)
{
    const QString uuid = QBPDFUUIDString();
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid.count(u'-'), 4);
    EXPECT_NE(uuid, QBPDFUUIDString());
}

}
