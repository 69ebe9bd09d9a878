#include <QBPDFKit/objects/ObjectContainer.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "objects/Lexer.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<qbpdf::ObjectContainer> containerOf(const QBPDFObjectPtr &object)
{
    return std::dynamic_pointer_cast<qbpdf::ObjectContainer>(object);
}

// Read as the element of a container is read, before anything resolves it. The text starts
// after one byte: offset 0 is no object's.
QBPDFObjectPtr readElement(const QBPDFSharedBytes &data)
{
    static const auto document = QBPDFDocument::create();
    return qbpdf::Lexer::objectAtOffset(document, data, 1, QBPDFParseOptionContainerElement);
}

QBPDFObjectPtr elementK(const QBPDFObjectPtr &outer)
{
    const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(outer);
    return dictionary->dictionaryValue().value(QStringLiteral("K"));
}

struct NestedCase {
    const char *name;
    QByteArray text; // of the dictionary holding "K"
    bool deferred;   // "K" is left to parse on first use
    QByteArray written; // "K" as written once read
};

class DeferredElement : public testing::TestWithParam<NestedCase> {};

TEST_P(DeferredElement, ReadsAsAnEagerParseWould)
{
    const NestedCase &c = GetParam();
    const auto data = sharedBytes(" " + c.text);
    const QBPDFObjectPtr outer = readElement(data);
    const QBPDFObjectPtr k = elementK(outer);
    ASSERT_TRUE(k);
    EXPECT_EQ(!containerOf(k)->isParsed(), c.deferred);
    EXPECT_EQ(k->directObject(), c.written);
    EXPECT_EQ(k->container(), outer);
    // The entry after "K" was found where the eager parse would end "K".
    EXPECT_EQ(std::static_pointer_cast<QBPDFObjectDictionary>(outer)->dictionaryValue().value(QStringLiteral("Z"))->directObject(), "9");
}

const NestedCase kNestedCases[] = {
    {"Box", "<< /K [0 0 612.5 -792] /Z 9 >>", true, "[ 0 0 612.5 -792 ]"},
    {"References", "<< /K [1 0 R 2 0 R 3] /Z 9 >>", true, "[ 1 0 R 2 0 R 3 ]"},
    {"NestedDictionaries", "<< /K<</Font<</F1 5 0 R>>/P[/PDF/Text]/B true/N null>>/Z 9>>", true,
     "<< /B true /Font << /F1 5 0 R>> /N null /P [ /PDF /Text ]>>"},
    {"Empty", "<< /K [] /Z 9 >>", true, "[ ]"},
    // Text the quick look does not follow is read at once, as before.
    {"String", "<< /K [(a) 1] /Z 9 >>", false, "[ (a) 1 ]"},
    {"HexString", "<< /K [<61>] /Z 9 >>", false, "[ <61> ]"},
    {"Comment", "<< /K [1 %c\n 2] /Z 9 >>", false, "[ 1 2 ]"},
    {"IndirectLengthKey", "<< /K << /Length 3 >> /Z 9 >>", false, "<< /Length 3>>"},
    {"RealBeforeR", "<< /K [1.5 0 R] /Z 9 >>", false, "[ 1.5 null ]"},
    {"UnknownKeyword", "<< /K [1 tru 2] /Z 9 >>", false, "[ 1 2 ]"},
};

INSTANTIATE_TEST_SUITE_P(Table, DeferredElement, testing::ValuesIn(kNestedCases),
                         [](const testing::TestParamInfo<NestedCase> &info) { return std::string(info.param.name); });

TEST(DeferredElement, GrandchildrenLinkToTheirParentOnceRead)
{
    const QBPDFObjectPtr outer = readElement(sharedBytes(" << /K << /R << /F 1 >> >> /Z 9 >>"));
    const auto k = std::static_pointer_cast<QBPDFObjectDictionary>(elementK(outer));
    const QBPDFObjectPtr r = k->dictionaryValue().value(QStringLiteral("R"));
    EXPECT_FALSE(containerOf(r)->isParsed());
    EXPECT_EQ(r->container(), outer); // the outermost container, whose number decrypts
    EXPECT_EQ(std::static_pointer_cast<QBPDFObjectDictionary>(r)->object(QStringLiteral("F"))->longLongValue(), 1);
}

TEST(DeferredElement, KeepsItsBytesUntilReadAndFollowsAReplacement)
{
    auto old = sharedBytes(" << /K [1 2 [3]] /Z 9 >>");
    const QBPDFObjectPtr outer = readElement(old);
    const auto k = containerOf(elementK(outer));

    // The document swaps its bytes for a longer copy: nothing keeps the old ones.
    const auto fresh = sharedBytes(*old + "\n% appended");
    containerOf(outer)->replaceSource(old, fresh);
    const std::weak_ptr<const QByteArray> released = old;
    old.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(k->directObject(), "[ 1 2 [ 3 ] ]");
}

TEST(DeferredElement, TextThatFailsAnEagerParseStillFailsTheWholeObject)
{
    EXPECT_THROW(readElement(sharedBytes(" << /K << /A >> /Z 9 >>")), qbpdf::FolvexParseFailure);
    // 256 levels are read; one more fails the whole object, however deep the deferred part.
    const auto nested = [](int levels) { return sharedBytes(' ' + QByteArray(levels, '[') + QByteArray(levels, ']')); };
    const QBPDFObjectPtr deepest = readElement(nested(256));
    EXPECT_EQ(deepest->directObject().count('['), 256);
    EXPECT_THROW(readElement(nested(257)), qbpdf::FolvexParseFailure);
}

}
