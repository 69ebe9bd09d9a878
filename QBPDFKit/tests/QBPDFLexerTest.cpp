/*
 * Checks how the lexer turns bytes into objects under different parse options. A table of short
 * texts is run through objectAtOffset on a new document, comparing the kind found and, where
 * given, the text written back. Separate tests cover failures, streams and the sharing of
 * integers. Without the inline option an object at offset 0 is treated as missing, so most texts
 * for that mode begin with a space.
 */
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

namespace {

struct DispatchCase
{
    const char *text;
    QBPDFParseOptions options;
    QBPDFObjectType type;    // QBPDFObjectTypeUnknown: no object
    const char *written;     // directObject, or nullptr when not checked
};

class LexerDispatch : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(LexerDispatch, RecognisesTheKindUnderItsOptions)
{
    const DispatchCase &c = GetParam();
    const auto document = QBPDFDocument::create();
    const auto data = sharedBytes(c.text);
    const QBPDFObjectPtr object = document->objectAtOffset(0, data, c.options, 0, 0);
    // Unknown in the table stands for a null result, so there is no object to ask for its type.
    if (c.type == QBPDFObjectTypeUnknown) {
        EXPECT_EQ(object, nullptr) << c.text;
        return;
    }
    ASSERT_NE(object, nullptr) << c.text;
    EXPECT_EQ(object->objectType(), c.type) << c.text;
    // The written text is left unchecked for inf and NaN.
    if (c.written) {
        EXPECT_EQ(object->directObject(), QByteArray(c.written)) << c.text;
    }
}

// Short names keep the table rows narrow. Rows using N start with white space or a comment, so
// that the object itself does not sit at offset 0.
constexpr QBPDFParseOptions I = QBPDFParseOptionInline;
constexpr QBPDFParseOptions N = QBPDFParseOptionNone;

// Numbers keep their source spelling when real, while integers are written from their value: 00
// and +0 both come out as 0. Dictionary keys come out sorted, and an escape such as #20 in a name
// stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerDispatch,
    ::testing::Values(
        // Numbers: reals by point, exponent, inf and NaN; 5e or 5e+ before a space stay integers.
        DispatchCase{"5e3 ", I, QBPDFObjectTypeReal, "5e3"}, DispatchCase{"5E-3 ", I, QBPDFObjectTypeReal, "5E-3"},
        DispatchCase{"-.5 ", I, QBPDFObjectTypeReal, "-.5"}, DispatchCase{"1. ", I, QBPDFObjectTypeReal, "1."},
        DispatchCase{"+inf ", I, QBPDFObjectTypeReal, nullptr}, DispatchCase{"NaN ", I, QBPDFObjectTypeReal, nullptr},
        DispatchCase{"5e ", I, QBPDFObjectTypeInteger, "5"}, DispatchCase{"5e+ ", I, QBPDFObjectTypeInteger, "5"},
        DispatchCase{" 7 0 obj", N, QBPDFObjectTypeInteger, "7"}, DispatchCase{" 0 0 R", N, QBPDFObjectTypeNull, "null"},
        DispatchCase{"-12", I, QBPDFObjectTypeInteger, "-12"},
        // Keywords are byte prefixes; a misspelled one gives no object and no exception.
        DispatchCase{"true", I, QBPDFObjectTypeBoolean, "true"}, DispatchCase{" falsehood", N, QBPDFObjectTypeBoolean, "false"},
        DispatchCase{" null", N, QBPDFObjectTypeNull, "null"}, DispatchCase{" tru", N, QBPDFObjectTypeUnknown, nullptr},
        DispatchCase{" Nan", N, QBPDFObjectTypeUnknown, nullptr}, DispatchCase{"x", I, QBPDFObjectTypeUnknown, nullptr},
        DispatchCase{" endobj", N, QBPDFObjectTypeNull, "null"},
        // Containers, names and strings.
        DispatchCase{"<< /B 1 /A [0 00 +0] /N /A#20B >>", I, QBPDFObjectTypeDictionary, "<< /A [ 0 0 0 ] /B 1 /N /A#20B>>"},
        DispatchCase{"[]", I, QBPDFObjectTypeArray, "[ ]"}, DispatchCase{"<<>>", I, QBPDFObjectTypeDictionary, "<< >>"},
        DispatchCase{"/Type", I, QBPDFObjectTypeName, "/Type"}, DispatchCase{"(a)", I, QBPDFObjectTypeString, "(a)"},
        DispatchCase{"<4142>", I, QBPDFObjectTypeString, "<4142>"},
        // Comments and white space before the object.
        DispatchCase{"% comment\r\n  12 0 R", N, QBPDFObjectTypeReference, "12 0 R"},
        DispatchCase{"[1 % two\n 3]", I, QBPDFObjectTypeArray, "[ 1 3 ]"},
        DispatchCase{"   % only a comment", I, QBPDFObjectTypeUnknown, nullptr}));

TEST(Lexer, UnknownByteFailsWithoutInlineOption)
{
    // The leading space puts x at offset 1, so the failure comes from the byte itself and not from
    // the offset 0 rule. With the inline option the same byte gives no object and no exception.
    try {
        parseText(sharedBytes(" x"), QBPDFParseOptionNone);
        FAIL() << "no exception";
    } catch (const FolvexParseFailure &failure) {
        EXPECT_EQ(failure.reason(), QStringLiteral("Failed to parse an object"));
    }
}

TEST(Lexer, OffsetZeroWithoutInlineIsAMissingObject)
{
    LogCapture log;
    // The digit sits at offset 0, so the result is a null object and a log message, not the
    // integer 1.
    const QBPDFObjectPtr object = parseText(sharedBytes("1 0 obj"), QBPDFParseOptionNone);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->objectType(), QBPDFObjectTypeNull);
    EXPECT_TRUE(log.contains(QStringLiteral("Missing object (0 offset)")));
}

TEST(Lexer, DictionaryFollowedByStreamKeyword)
{
    const auto streamText = sharedBytes(" << /A 1 /Length 3 >> stream\nabc\nendstream\nendobj");
    // After the closing brackets the lexer looks for the stream keyword; /Length 3 then bounds the
    // data to abc.
    const QBPDFObjectPtr stream = parseText(streamText, QBPDFParseOptionNone);
    ASSERT_EQ(stream->objectType(), QBPDFObjectTypeStream);
    const auto typed = std::static_pointer_cast<QBPDFObjectStream>(stream);
    EXPECT_EQ(typed->dictionary()->object(QStringLiteral("A"))->longLongValue(), 1);
    EXPECT_EQ(typed->storedBytes(), QByteArray("abc"));

    // With the check switched off, the same bytes stop at the dictionary. The next line shows that
    // a dictionary followed by endobj is no stream either.
    EXPECT_EQ(parseText(streamText, QBPDFParseOptionNoStreamCheck)->objectType(), QBPDFObjectTypeDictionary);
    EXPECT_EQ(parseText(sharedBytes(" << /A 1 >>\nendobj"), QBPDFParseOptionNone)->objectType(), QBPDFObjectTypeDictionary);
}

TEST(Lexer, IntegersInContainersAreSharedDirectIntegers)
{
    const QBPDFObjectPtr first = parseText(sharedBytes("[0 00 +0 7]"), QBPDFParseOptionInline);
    const QBPDFObjectPtr second = parseText(sharedBytes("[0 00 7]"), QBPDFParseOptionInline);
    const QBPDFArrayList a = first->arrayValue();
    const QBPDFArrayList b = second->arrayValue();
    ASSERT_EQ(a.size(), 4);
    // Comparing shared pointers tests identity, not value: the 0 of two separate parses is one
    // object.
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], a[2]); // 00 and +0: one shared object of raw length 2
    // Equal values with different raw lengths stay apart: 0 has length 1 and 00 has length 2.
    EXPECT_NE(a[0], a[1]);
    EXPECT_EQ(a[1]->rawLength(), 2u);
    EXPECT_EQ(a[3], b[2]);
    EXPECT_TRUE(a[0]->isDirect());
    // A top-level integer is a full object with its own raw length.
    const QBPDFObjectPtr top = parseText(sharedBytes(" -12 "), QBPDFParseOptionNone);
    // The length counts the sign and both digits but not the spaces around them.
    EXPECT_EQ(top->rawLength(), 3u);
    EXPECT_NE(dynamic_cast<QBPDFObject *>(top.get()), nullptr);
}

}
