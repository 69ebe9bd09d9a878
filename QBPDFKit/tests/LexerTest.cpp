#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/NestingGuard.h"
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

namespace {

struct DispatchCase
{
    const char *name; // the test's name
    const char *text;
    QBPDFParseOptions options;
    QBPDFObjectType type;    // QBPDFObjectTypeUnknown: no object
    const char *written;     // directObject, or nullptr when not checked
};

// What GoogleTest shows for the parameter in listings and failures.
void PrintTo(const DispatchCase &c, std::ostream *out)
{
    *out << c.name;
}

class LexerDispatch : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(LexerDispatch, RecognisesTheKindUnderItsOptions)
{
    const DispatchCase &c = GetParam();
    const auto document = QBPDFDocument::create();
    const auto data = sharedBytes(c.text);
    const QBPDFObjectPtr object = document->objectAtOffset(0, data, c.options, 0, 0);
    if (c.type == QBPDFObjectTypeUnknown) {
        EXPECT_EQ(object, nullptr) << c.text;
        return;
    }
    ASSERT_NE(object, nullptr) << c.text;
    EXPECT_EQ(object->objectType(), c.type) << c.text;
    if (c.written) {
        EXPECT_EQ(object->directObject(), QByteArray(c.written)) << c.text;
    }
}

constexpr QBPDFParseOptions I = QBPDFParseOptionInline;
constexpr QBPDFParseOptions N = QBPDFParseOptionNone;

INSTANTIATE_TEST_SUITE_P(
    Table, LexerDispatch,
    ::testing::Values(
        // Numbers: reals by point, exponent, inf and NaN; 5e or 5e+ before a space stay integers.
        DispatchCase{"Exponent", "5e3 ", I, QBPDFObjectTypeReal, "5e3"},
        DispatchCase{"NegativeExponent", "5E-3 ", I, QBPDFObjectTypeReal, "5E-3"},
        DispatchCase{"LeadingPoint", "-.5 ", I, QBPDFObjectTypeReal, "-.5"},
        DispatchCase{"TrailingPoint", "1. ", I, QBPDFObjectTypeReal, "1."},
        DispatchCase{"Infinity", "+inf ", I, QBPDFObjectTypeReal, nullptr},
        DispatchCase{"NaN", "NaN ", I, QBPDFObjectTypeReal, nullptr},
        DispatchCase{"BareExponentMark", "5e ", I, QBPDFObjectTypeInteger, "5"},
        DispatchCase{"SignedBareExponentMark", "5e+ ", I, QBPDFObjectTypeInteger, "5"},
        DispatchCase{"ObjectHeaderNumber", " 7 0 obj", N, QBPDFObjectTypeInteger, "7"},
        DispatchCase{"ReferenceToObjectZero", " 0 0 R", N, QBPDFObjectTypeNull, "null"},
        DispatchCase{"NegativeInteger", "-12", I, QBPDFObjectTypeInteger, "-12"},
        // Keywords are byte prefixes; a misspelled one gives no object and no exception.
        DispatchCase{"True", "true", I, QBPDFObjectTypeBoolean, "true"},
        DispatchCase{"FalseAsPrefix", " falsehood", N, QBPDFObjectTypeBoolean, "false"},
        DispatchCase{"Null", " null", N, QBPDFObjectTypeNull, "null"},
        DispatchCase{"MisspelledTrue", " tru", N, QBPDFObjectTypeUnknown, nullptr},
        DispatchCase{"MisspelledNaN", " Nan", N, QBPDFObjectTypeUnknown, nullptr},
        DispatchCase{"UnknownByte", "x", I, QBPDFObjectTypeUnknown, nullptr},
        DispatchCase{"EmptyEntry", " endobj", N, QBPDFObjectTypeNull, "null"},
        // Containers, names and strings.
        DispatchCase{"DictionaryWithArrayAndEscapedName", "<< /B 1 /A [0 00 +0] /N /A#20B >>", I,
                     QBPDFObjectTypeDictionary, "<< /A [ 0 0 0 ] /B 1 /N /A#20B>>"},
        DispatchCase{"EmptyArray", "[]", I, QBPDFObjectTypeArray, "[ ]"},
        DispatchCase{"EmptyDictionary", "<<>>", I, QBPDFObjectTypeDictionary, "<< >>"},
        DispatchCase{"Name", "/Type", I, QBPDFObjectTypeName, "/Type"},
        DispatchCase{"LiteralString", "(a)", I, QBPDFObjectTypeString, "(a)"},
        DispatchCase{"HexString", "<4142>", I, QBPDFObjectTypeString, "<4142>"},
        // Comments and white space before the object.
        DispatchCase{"CommentBeforeReference", "% comment\r\n  12 0 R", N, QBPDFObjectTypeReference, "12 0 R"},
        DispatchCase{"CommentInArray", "[1 % two\n 3]", I, QBPDFObjectTypeArray, "[ 1 3 ]"},
        DispatchCase{"OnlyAComment", "   % only a comment", I, QBPDFObjectTypeUnknown, nullptr},
        // Only a whole object is a stream: a nested dictionary followed by stream data keeps its
        // entries, its data is skipped, and the enclosing object stays a dictionary.
        DispatchCase{"NestedStreamDataIsSkipped",
                     " << /Type /Pages /R << /IMG << /Length 9 >> stream\n/Bad <<1>>\nendstream >> /Count 1 >>\nendobj", N,
                     QBPDFObjectTypeDictionary, "<< /Count 1 /R << /IMG << /Length 9>>>> /Type /Pages>>"},
        DispatchCase{"StreamAfterBracketsInStrings", " << /T (<<\\)) /U <3C3C> % <<\n/Length 3 >>\nstream\nabc\nendstream", N,
                     QBPDFObjectTypeStream, nullptr}),
    [](const ::testing::TestParamInfo<DispatchCase> &info) { return std::string(info.param.name); });

TEST(Lexer, UnknownByteFailsWithoutInlineOption)
{
    try {
        parseText(sharedBytes(" x"), QBPDFParseOptionNone);
        FAIL() << "no exception";
    } catch (const qbpdf::FolvexParseFailure &failure) {
        EXPECT_EQ(failure.reason(), QStringLiteral("Failed to parse an object"));
    }
}

TEST(Lexer, OffsetZeroWithoutInlineIsAMissingObject)
{
    LogCapture log;
    const QBPDFObjectPtr object = parseText(sharedBytes("1 0 obj"), QBPDFParseOptionNone);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->objectType(), QBPDFObjectTypeNull);
    EXPECT_TRUE(log.contains(QStringLiteral("Missing object (0 offset)")));
}

TEST(Lexer, DictionaryFollowedByStreamKeyword)
{
    const auto streamText = sharedBytes(" << /A 1 /Length 3 >> stream\nabc\nendstream\nendobj");
    const QBPDFObjectPtr stream = parseText(streamText, QBPDFParseOptionNone);
    ASSERT_EQ(stream->objectType(), QBPDFObjectTypeStream);
    const auto typed = std::static_pointer_cast<QBPDFObjectStream>(stream);
    EXPECT_EQ(typed->dictionary()->object(QStringLiteral("A"))->longLongValue(), 1);
    EXPECT_EQ(typed->storedBytes(), QByteArray("abc"));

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
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], a[2]); // 00 and +0: one shared object of raw length 2
    EXPECT_NE(a[0], a[1]);
    EXPECT_EQ(a[1]->rawLength(), 2u);
    EXPECT_EQ(a[3], b[2]);
    EXPECT_TRUE(a[0]->isDirect());
    // A top-level integer is a full object with its own raw length.
    const QBPDFObjectPtr top = parseText(sharedBytes(" -12 "), QBPDFParseOptionNone);
    EXPECT_EQ(top->rawLength(), 3u);
    EXPECT_NE(dynamic_cast<QBPDFObject *>(top.get()), nullptr);
}

// Mixed arrays and dictionaries `depth` levels deep around one integer.
QByteArray nested(int depth)
{
    QByteArray text;
    for (int level = 0; level < depth; ++level)
        text += level % 2 ? "<< /A " : "[";
    text += '1';
    for (int level = depth; level-- > 0;)
        text += level % 2 ? " >>" : "]";
    return text;
}

TEST(Lexer, ContainersNestedPastTheLimitAreAParseFailure)
{
    constexpr int limit = qbpdf::detail::kMaxNestingDepth;
    const QString reason = QStringLiteral("Objects nested more than 256 levels deep");
    for (const QBPDFParseOptions options : {QBPDFParseOptionInline, QBPDFParseOptionContainerElement}) {
        SCOPED_TRACE(int(options));
        // A leading space: without the inline option, offset 0 is a missing object.
        for (const QByteArray &text : {nested(limit + 1), QByteArray(100'000, '['), QByteArray("<< /A ").repeated(100'000)}) {
            try {
                parseText(sharedBytes(' ' + text), options);
                ADD_FAILURE() << "no exception at " << text.size() << " bytes";
            } catch (const qbpdf::FolvexParseFailure &failure) {
                EXPECT_EQ(failure.reason(), reason);
            }
        }
        // Every level was left again on the way out: the limit itself still reads.
        const QBPDFObjectPtr deepest = parseText(sharedBytes(' ' + nested(limit)), options);
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(deepest->directObject().count('['), limit / 2);
    }
}

TEST(Lexer, AnIndirectContainerNestedTooDeepReadsAsEmpty)
{
    // Read lazily, on first use: the failure is logged and the value stays empty.
    LogCapture log;
    const auto data = sharedBytes(" " + QByteArray(50'000, '[') + " endobj"); // held weakly by the array
    const QBPDFObjectPtr array = parseText(data, QBPDFParseOptionNone);
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(array->arrayValue().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to parse array object: Objects nested more than 256 levels deep")));
}

}
