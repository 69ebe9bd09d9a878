/*
 * Runs SourceObject::scan() over a table of object texts. It must either keep the object's source
 * text and report the references in it, or return nothing and leave the object to the parser.
 * Accepted objects are written out again, which shows that inner spacing and comments survive
 * unchanged.
 */
#include "objects/SourceObject.h"

#include <gtest/gtest.h>

#include <memory>

using qbpdf::SourceObject;

namespace {

struct ScanCase
{
    const char *name;
    QByteArray text;         // the object's text after "obj"
    bool inObjectStream;
    QByteArray written;      // empty: left to the parser
    // Number and generation of each reference, in the order they stand in the text.
    std::vector<SourceObject::Identity> references;
};

// GoogleTest finds this by argument type and prints the case's name instead of the bytes of its
// members.
void PrintTo(const ScanCase &scanCase, std::ostream *out)
{
    *out << scanCase.name;
}

class SourceObjectScan : public testing::TestWithParam<ScanCase>
{
};

}

TEST_P(SourceObjectScan, CopiesPlainTextAndLeavesTheRestToTheParser)
{
    const ScanCase &scanCase = GetParam();
    // The header "7 0 obj" is 7 characters long, so the scan starts at offset 7, right behind it.
    const auto data = std::make_shared<const QByteArray>("7 0 obj" + scanCase.text);
    std::vector<SourceObject::Identity> references;
    const auto source = SourceObject::scan(data, 7, scanCase.inObjectStream, nullptr, &references);
    if (scanCase.written.isEmpty()) {
        EXPECT_FALSE(source);
        // Holds even if a reference was met before the scan gave up, as in the case whose Length
        // is 2 0 R.
        EXPECT_TRUE(references.empty());
        return;
    }
    ASSERT_TRUE(source);
    QByteArray output;
    source->appendIndirectObject(output, 7, 0, "\n");
    EXPECT_EQ(output, "7 0 obj\n" + scanCase.written + "\nendobj\n");
    EXPECT_EQ(references, scanCase.references);
}

// In "WrongStreamLength", 9 bytes counted from "abc" end inside the word "endstream", so the
// length cannot be right. The member of an object stream has no endobj; its text ends with its
// first complete value, and the "2 0 obj" behind it is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, SourceObjectScan,
    testing::Values(
        ScanCase{"Dictionary", " << /A 1 0 R /B [2 0 R 3 4] /C (a(b)\\)) >>\nendobj", false,
                 "<< /A 1 0 R /B [2 0 R 3 4] /C (a(b)\\)) >>", {{1, 0}, {2, 0}}},
        ScanCase{"CommentsAndNesting", "\n% note\n<</K<</L[<00ff>/N%x\n true null]>>>>endobj", false,
                 "<</K<</L[<00ff>/N%x\n true null]>>>>", {}},
        ScanCase{"Stream", " << /Length 3 /Filter /X >>\nstream\r\nabc\nendstream\nendobj", false,
                 "<< /Length 3 /Filter /X >>\nstream\r\nabc\nendstream", {}},
        ScanCase{"MemberOfAnObjectStream", "[1 0 R] 2 0 obj", true, "[1 0 R]", {{1, 0}}},
        ScanCase{"Number", " -12.5 endobj", false, "-12.5", {}},
        ScanCase{"WrongStreamLength", " << /Length 9 >>\nstream\nabc\nendstream\nendobj", false, "", {}},
        ScanCase{"IndirectLengthWithoutItsObject", " << /Length 2 0 R >>\nstream\nabc\nendstream\nendobj", false, "", {}},
        ScanCase{"StreamWithoutLength", " << >>\nstream\nabc\nendstream\nendobj", false, "", {}},
        ScanCase{"KeyWithoutValue", " << /A 1 /B >> endobj", false, "", {}},
        ScanCase{"ValueAsKey", " << (a) 1 >> endobj", false, "", {}},
        ScanCase{"UnclosedDictionary", " << /A [1 2 endobj", false, "", {}},
        ScanCase{"UnknownKeyword", " << /A foo >> endobj", false, "", {}},
        ScanCase{"ReferenceToObjectZero", " [0 0 R] endobj", false, "", {}},
        ScanCase{"OddNumber", " [1.2.3] endobj", false, "", {}},
        ScanCase{"BadHexString", " <12zz> endobj", false, "", {}},
        ScanCase{"TopLevelReference", " 5 0 R endobj", false, "", {}},
        ScanCase{"EmptyBody", " endobj", false, "", {}}),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST(SourceObject, NullsAndLayoutStreamsAreRecognised)
{
    const auto null = std::make_shared<const QByteArray>("1 0 obj null endobj");
    const auto nullSource = SourceObject::scan(null, 7, false, nullptr, nullptr);
    ASSERT_TRUE(nullSource);
    EXPECT_TRUE(nullSource->isNull());

    // The text stops after endstream without an endobj and is accepted all the same. Passing null
    // for the references means the caller does not want them.
    const auto objectStream = std::make_shared<const QByteArray>("1 0 obj<< /Type /ObjStm /Length 1 >>\nstream\nx\nendstream");
    const auto streamSource = SourceObject::scan(objectStream, 7, false, nullptr, nullptr);
    ASSERT_TRUE(streamSource);
    EXPECT_TRUE(streamSource->isLayoutStream());
    EXPECT_FALSE(streamSource->isNull());
}
