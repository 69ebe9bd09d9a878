#include <QBPDFKit/objects/ObjectContainer.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "objects/Lexer.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

#include <array>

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
    return qbpdf::Lexer::objectAtOffset(qbpdf::objectHolder(document), data, 1, QBPDFParseOptionContainerElement);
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
    // Runs of digits are read eight bytes at a time: runs of 8 and 16, and ends inside and at such a block.
    {"LongNumbers", "<< /K [595.276000000000 12345678 1234567890123456 0.1234567 12345678 0 R] /Z 9 >>", true,
     "[ 595.276000000000 12345678 1234567890123456 0.1234567 12345678 0 R ]"},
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

// A save takes what a waiting element refers to from its text; a reference the reader would not
// take as it stands leaves the element to be parsed.
TEST(DeferredElement, NamesItsReferencesWithoutAParse)
{
    using References = std::vector<std::pair<quint32, quint32>>;
    const struct {
        QByteArray text;
        bool told;
        References references;
    } cases[] = {
        {"<< /K [1 0 R 2 0 R 3] /Z 9 >>", true, {{1, 0}, {2, 0}}},
        {"<< /K<</Font<</F1 5 0 R>>/X[7 3 R /N 8]/B true>>/Z 9>>", true, {{5, 0}, {7, 3}}},
        {"<< /K [0 0 612 792] /Z 9 >>", true, {}},
        {"<< /K [1 0 R 0 0 R] /Z 9 >>", false, {}},
        {"<< /K [4294967296 0 R] /Z 9 >>", false, {}},
        {"<< /K [1 65536 R] /Z 9 >>", false, {}},
    };
    for (const auto &c : cases) {
        const auto k = containerOf(elementK(readElement(sharedBytes(" " + c.text))));
        References references{{99, 0}};
        EXPECT_EQ(k->appendTextReferences(references), c.told) << c.text.constData();
        References expected{{99, 0}};
        expected.insert(expected.end(), c.references.begin(), c.references.end());
        EXPECT_EQ(references, expected) << c.text.constData();
        EXPECT_FALSE(k->isParsed()) << c.text.constData();
    }
    // A parsed element answers from its value, not its text.
    const auto parsed = containerOf(elementK(readElement(sharedBytes(" << /K [1 0 R] /Z 9 >>"))));
    parsed->directObject();
    References none;
    EXPECT_FALSE(parsed->appendTextReferences(none));
    EXPECT_TRUE(none.empty());
}

TEST(DeferredElement, TextThatFailsAnEagerParseStillFailsTheWholeObject)
{
    EXPECT_THROW(readElement(sharedBytes(" << /K << /A >> /Z 9 >>")), qbpdf::FolvexParseFailure);
    // Runs of digits ending in bytes that end no number, inside and at the end of an eight-byte block.
    for (const auto &number : {QByteArray("1234567:"), QByteArray("12345678:"), QByteArray("1234567\xff"), QByteArray("123456789012345:")})
        EXPECT_THROW(readElement(sharedBytes(" << /K [" + number + "] /Z 9 >>")), qbpdf::FolvexParseFailure) << number.constData();
    // 256 levels are read; one more fails the whole object, however deep the deferred part.
    const auto nested = [](int levels) { return sharedBytes(' ' + QByteArray(levels, '[') + QByteArray(levels, ']')); };
    const QBPDFObjectPtr deepest = readElement(nested(256));
    EXPECT_EQ(deepest->directObject().count('['), 256);
    EXPECT_THROW(readElement(nested(257)), qbpdf::FolvexParseFailure);
}

}

namespace {

struct GlanceCase {
    const char *name;
    QByteArray text; // a dictionary read from a file, not parsed yet
    bool sure;       // the glance answers without a parse
    bool present;
    QString typeName; // the name "Type" holds; null for another value
};

class DictionaryGlance : public testing::TestWithParam<GlanceCase> {};

TEST_P(DictionaryGlance, AnswersWithoutParsingAsTheParseWould)
{
    const GlanceCase &c = GetParam();
    static const auto document = QBPDFDocument::create();
    const auto data = sharedBytes(" " + c.text + "\nendobj");
    const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(qbpdf::Lexer::objectAtOffset(qbpdf::objectHolder(document), data, 1, 0));
    ASSERT_FALSE(dictionary->isParsed());
    const auto glance = dictionary->glanceAtEntry(QStringLiteral("Type"));
    EXPECT_FALSE(dictionary->isParsed());
    // Several keys in one look, each with its own answer ("Parent" never from the text).
    const std::array<QString, 3> keys{QStringLiteral("MediaBox"), QStringLiteral("Type"), QStringLiteral("Parent")};
    std::array<std::optional<QBPDFObjectDictionary::EntryGlance>, 3> glances;
    dictionary->glanceAtEntries(keys, glances);
    EXPECT_FALSE(dictionary->isParsed());
    ASSERT_EQ(glances[1].has_value(), c.sure);
    EXPECT_FALSE(glances[2].has_value());
    if (c.sure) {
        ASSERT_TRUE(glances[0].has_value());
        EXPECT_EQ(glances[0]->present, c.text.contains("/MediaBox"));
        EXPECT_TRUE(glances[0]->name.isNull());
        EXPECT_EQ(glances[1]->present, c.present);
        EXPECT_EQ(glances[1]->name, c.typeName);
    }
    ASSERT_EQ(glance.has_value(), c.sure);
    if (!glance)
        return;
    EXPECT_EQ(glance->present, c.present);
    EXPECT_EQ(glance->name, c.typeName);
    // The parse agrees, and a parsed dictionary answers from its entries the same way.
    const QBPDFObjectPtr type = dictionary->storedObject(QStringLiteral("Type"));
    EXPECT_EQ(type != nullptr, c.present);
    EXPECT_EQ(type && type->objectType() == QBPDFObjectTypeName ? type->stringValue() : QString(), c.typeName);
    const auto parsedGlance = dictionary->glanceAtEntry(QStringLiteral("Type"));
    ASSERT_TRUE(parsedGlance);
    EXPECT_EQ(parsedGlance->present, c.present);
    EXPECT_EQ(parsedGlance->name, c.typeName);
}

// One look over the text that glances and finds where it ends makes the dictionary a deferred
// read makes, with the glances a look at that one gives; nothing where the read parses at once.
TEST_P(DictionaryGlance, OneLookMakesTheWaitingDictionaryOfADeferredRead)
{
    const GlanceCase &c = GetParam();
    static const auto document = QBPDFDocument::create();
    const auto data = sharedBytes(" " + c.text + "\nendobj");
    const QBPDFParseOptions waiting = QBPDFParseOptionContainerElement | QBPDFParseOptionDeferred;
    std::shared_ptr<QBPDFObjectDictionary> deferred;
    try {
        deferred = std::static_pointer_cast<QBPDFObjectDictionary>(qbpdf::Lexer::objectAtOffset(qbpdf::objectHolder(document), data, 0, waiting));
    } catch (const qbpdf::NamedException &) {
    }
    const std::array<QString, 3> keys{QStringLiteral("MediaBox"), QStringLiteral("Type"), QStringLiteral("Parent")};
    std::array<std::optional<QBPDFObjectDictionary::EntryGlance>, 3> oneLook;
    const auto made = QBPDFObjectDictionary::glancedDictionaryAtOffset(0, qbpdf::objectHolder(document), 7, 0, data, waiting, keys, oneLook);
    ASSERT_EQ(made != nullptr, deferred && !deferred->isParsed());
    if (!made)
        return;
    EXPECT_FALSE(made->isParsed());
    EXPECT_EQ(made->objectNumber(), 7u);
    EXPECT_EQ(made->offset(), deferred->offset());
    EXPECT_EQ(made->rawLength(), deferred->rawLength());
    std::array<std::optional<QBPDFObjectDictionary::EntryGlance>, 3> glances;
    deferred->glanceAtEntries(keys, glances);
    for (size_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(oneLook[k].has_value(), glances[k].has_value()) << k;
        if (glances[k]) {
            EXPECT_EQ(oneLook[k]->present, glances[k]->present);
            EXPECT_EQ(oneLook[k]->name, glances[k]->name);
        }
    }
    EXPECT_EQ(made->dictionaryValue().keys(), deferred->dictionaryValue().keys());
}

const GlanceCase kGlanceCases[] = {
    {"Name", "<< /Type /Page /MediaBox [0 0 612 792] /Parent 2 0 R >>", true, true, QStringLiteral("Page")},
    {"Missing", "<< /MediaBox [0 0 612 792] >>", true, false, {}},
    {"OnlyNested", "<< /Resources << /Type /Font >> /K [<< /Type /X >>] >>", true, false, {}},
    {"RepeatedKeyLastCounts", "<< /Type /Pages /Type /Page >>", true, true, QStringLiteral("Page")},
    {"Reference", "<< /Type 3 0 R >>", true, true, {}},
    {"Number", "<< /Type 5 >>", true, true, {}},
    // Text a parse reads differently from its bytes: only the parse tells.
    {"EscapedKey", "<< /Ty#70e /Page >>", false, false, {}},
    {"EscapedOtherKey", "<< /Type /Page /K#20 1 >>", false, false, {}},
    {"EscapedName", "<< /Type /P#61ge >>", false, false, {}},
    {"String", "<< /T (a) /Type /Page >>", false, false, {}},
    {"Comment", "<< /Type /Page %c\n>>", false, false, {}},
    {"Unclosed", "<< /Type /Page", false, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, DictionaryGlance, testing::ValuesIn(kGlanceCases),
                         [](const testing::TestParamInfo<GlanceCase> &info) { return std::string(info.param.name); });

}
