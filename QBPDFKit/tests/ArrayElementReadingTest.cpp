#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

namespace {

struct ArrayCase
{
    const char *name; // the test's name
    const char *text; // an array, read as a file's object is (not inline)
    const char *read; // each element as "type:written:raw length", space-separated; empty when the
                      // text does not read as an array (an element that starts no object)
};

void PrintTo(const ArrayCase &c, std::ostream *out)
{
    *out << c.name;
}

// The elements as the array read them: their kind, their text and how much text they took.
QByteArray described(const QBPDFArrayList &elements)
{
    QByteArrayList parts;
    for (const QBPDFObjectPtr &element : elements)
        parts << QByteArray::number(int(element->objectType())) + ':' + element->directObject() + ':'
                     + QByteArray::number(element->rawLength());
    return parts.join(' ');
}

class ArrayElementReading : public ::testing::TestWithParam<ArrayCase>
{
};

// Plain "N G R" elements take a short way; whatever else an array holds reads as before. The
// expectations are what the general element reader gives.
TEST_P(ArrayElementReading, ReadsEveryElementAsTheGeneralReaderDoes)
{
    const ArrayCase &c = GetParam();
    const LogCapture log;
    // Objects 3 and 12 are in the store: a reference of their text's length is the store's entry.
    const auto document = documentWithObjects("3 0 obj\n<< >>\nendobj\n12 0 obj\n<< >>\nendobj\n");
    const auto data = sharedBytes(QByteArray(" ") + c.text); // held weakly by the array
    const QBPDFObjectPtr array = parseText(data, QBPDFParseOptionNone, 0, document);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->objectType(), QBPDFObjectTypeArray);
    EXPECT_EQ(described(array->arrayValue()).toStdString(), std::string(c.read)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArrayElementReading,
    ::testing::Values(
        ArrayCase{"PlainReferences", "[3 0 R 12 0 R 5 0 R]", "8:3 0 R:5 8:12 0 R:6 8:5 0 R:5"},
        ArrayCase{"ReferencesBeforeDelimiters", "[3 0 R/Next 12 0 R[5 0 R]6 0 R<<>>7 1 R(x)]", "8:3 0 R:5 5:/Next:5 8:12 0 R:6 1:[ 5 0 R ]:7 8:6 0 R:5 3:<< >>:4 8:7 1 R:5 10:(x):3"},
        ArrayCase{"WideWhiteSpace", "[3\n0\tR 12  0  R 5 0\r\nR]", "8:3 0 R:5 8:12 0 R:8 8:5 0 R:6"},
        ArrayCase{"NumbersThatAreNoReferences", "[0 0 612 792 1 2 3]", "4:0:1 4:0:1 4:612:3 4:792:3 4:1:1 4:2:1 4:3:1"},
        ArrayCase{"ObjectZero", "[0 0 R 3 0 R]", "6:null:5 8:3 0 R:5"},
        ArrayCase{"ObjectHeaderDamage", "[1 0 obj 3 0 R]", ""},
        ArrayCase{"RFollowedByLetters", "[3 0 Rx 12 0 R]", ""},
        ArrayCase{"SignedObjectNumber", "[12 0 R +3 0 R]", ""},
        ArrayCase{"SignedGeneration", "[12 0 R 3 -0 R]", ""},
        ArrayCase{"SignedNumbers", "[-3 0 +12]", "4:-3:2 4:0:1 4:12:3"},
        ArrayCase{"Reals", "[3.0 0 R 1.5 2 .5 -0.25]", "7:3.0:3 6:null:3 7:1.5:3 4:2:1 7:.5:2 7:-0.25:5"},
        ArrayCase{"CommentBetweenNumbers", "[3 %a\n0 R 12 0 R%c\n 6]", "4:3:1 6:null:3 8:12 0 R:6 4:6:1"},
        ArrayCase{"CommentBeforeR", "[12 0 %b\nR]", ""},
        ArrayCase{"NumbersBeyond32Bits", "[4294967295 0 R 4294967296 0 R 3 4294967296 R 99999999999 0 R]", "8:4294967295 0 R:14 8:4294967295 0 R:14 8:3 4294967295 R:14 8:4294967295 0 R:15"},
        ArrayCase{"LongGeneration", "[3 65535 R 3 00 R 003 0 R]", "8:3 65535 R:9 8:3 0 R:6 8:3 0 R:7"},
        ArrayCase{"UnclosedAtTheEnd", "[3 0 R 12 0 R", "8:3 0 R:5 8:12 0 R:6"},
        ArrayCase{"CutShortAfterTheNumbers", "[3 0", "4:3:1 4:0:1"}));

TEST(ArrayElementReading, APlainReferenceIsTheStoresEntryWhenItsLengthFits)
{
    const auto document = documentWithObjects("3 0 obj\n<< >>\nendobj\n");
    const auto data = sharedBytes(" [3 0 R 3  0 R 3 0 R]");
    const QBPDFArrayList elements = parseText(data, QBPDFParseOptionNone, 0, document)->arrayValue();
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0], qbpdf::documentDetail(*document).referenceWithNumber(3, 0));
    EXPECT_NE(elements[1], elements[0]) << "a longer text makes a reference of its own";
    EXPECT_EQ(elements[2], elements[0]);
    EXPECT_EQ(elements[0]->resolvedObject()->objectType(), QBPDFObjectTypeDictionary);
}

} // namespace
