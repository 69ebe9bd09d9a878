/*
 * Checks how arrays and dictionaries are read from bytes, edited, looked up, copied and written
 * back. Input is either a bare fragment given to parseText() or a run of numbered objects given to
 * documentWithObjects(), where references can be followed through the document's store. Many
 * asserts compare directObject(), the written form, because it shows order, spacing and dropped
 * elements at once. Where a log line is expected, the LogCapture must exist before the call that
 * writes it.
 */
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives null for an object of another type. The callers use the result unchecked, so pass only
// what has to be a dictionary.
std::shared_ptr<QBPDFObjectDictionary> dictionaryOf(const QBPDFObjectPtr &object)
{
    return std::dynamic_pointer_cast<QBPDFObjectDictionary>(object);
}

TEST(QBPDFObjectArray, IndexedColourSpaceMarksItsElements)
{
    // The string begins with FE FF, which marks UTF-16 text in a PDF string. As a colour table it
    // must stay raw, so all six bytes count, the first two included.
    const auto data = sharedBytes(" [/Indexed /DeviceRGB 1 (\xFE\xFF\x01\x02\x03\x04)]");
    const QBPDFArrayList elements = parseText(data, QBPDFParseOptionContainerElement)->arrayValue();
    ASSERT_EQ(elements.size(), 4);
    const auto lookup = std::static_pointer_cast<QBPDFObjectString>(elements[3]);
    EXPECT_TRUE(lookup->flags() & qbpdf::ObjectFlagIndexed);
    EXPECT_TRUE(lookup->isIndexed());
    EXPECT_EQ(lookup->stringData().size(), 6); // bytes, never UTF-16 text
    // Shared objects (names, direct integers) carry no flag of a caller.
    EXPECT_EQ(elements[0]->flags(), 0);

    // With the name in second place and the string at index 2, the string gets no mark.
    const QBPDFArrayList second = parseText(sharedBytes(" [/DeviceRGB /Indexed (ab)]"), QBPDFParseOptionContainerElement)->arrayValue();
    EXPECT_FALSE(second[2]->flags() & qbpdf::ObjectFlagIndexed);
}

TEST(QBPDFObjectArray, UnreadableElementIsLoggedAndSkipped)
{
    LogCapture log;
    const QBPDFObjectPtr array = parseText(sharedBytes("[1 tru 2]"), QBPDFParseOptionInline);
    // The log counts elements from 0, so "tru" is index 1. The element after it moves up into its
    // place, which means that later indices no longer match the source.
    EXPECT_EQ(array->directObject(), QByteArray("[ 1 2 ]"));
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to parse array element at index: 1")));
    // Running into the end of the bytes keeps what was read.
    EXPECT_EQ(parseText(sharedBytes("[1 2"), QBPDFParseOptionInline)->directObject(), QByteArray("[ 1 2 ]"));
}

TEST(QBPDFObjectArray, EditsAndWrittenForm)
{
    const auto array = QBPDFMakeArray({});
    EXPECT_EQ(array->directObject(), QByteArray("[ ]"));
    // An index equal to the size appends, as 0 does on the empty array and 1 after it. An index
    // already in use replaces, so 4 gives way to 0.5.
    array->setObject(0, QBPDFMakeInteger(4));
    array->setObject(1, QBPDFMakeName(QStringLiteral("N")));
    array->setObject(0, QBPDFMakeReal(0.5));
    EXPECT_EQ(array->directObject(), QByteArray("[ 0.5 /N ]"));
    // An element set into the array points back to it as its container.
    EXPECT_EQ(array->arrayValue()[0]->container(), array);
    LogCapture log;
    // Reading past the end gives null and exactly one log line.
    EXPECT_EQ(array->object(5), nullptr);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(QBPDFObjectDictionary, WrittenFormSortsKeys)
{
    const auto dictionary = QBPDFMakeDictionary({});
    EXPECT_EQ(dictionary->directObject(), QByteArray("<< >>"));
    const auto parsed = dictionaryOf(parseText(sharedBytes("<</B 1/A 2>>"), QBPDFParseOptionInline));
    parsed->setObject(QStringLiteral("C"), QBPDFMakeInteger(3));
    // The source has B before A, but writing goes by key. Unlike an array, a dictionary with
    // entries has no space before its closing marks.
    EXPECT_EQ(parsed->directObject(), QByteArray("<< /A 2 /B 1 /C 3>>"));
}

TEST(QBPDFObjectDictionary, UntouchedTopLevelDictionaryIsWrittenAsRead)
{
    const QByteArray file("1 0 obj\n<< /Type /Page /B [1 2] >>\nendobj\n2 0 obj\n<</Length 3>>\r\nstream\nabc\nendstream\nendobj\n");
    const auto document = documentWithObjects(file);
    const QBPDFObjectPtr page = document->objectWithNumber(1, 0, true);
    ASSERT_EQ(page->objectType(), QBPDFObjectTypeDictionary);
    EXPECT_FALSE(dictionaryOf(page)->isParsed());
    // Before it is parsed, the dictionary is written from its source bytes, with their spacing and
    // the line break before endobj.
    EXPECT_EQ(page->directObject(), QByteArray("<< /Type /Page /B [1 2] >>\n"));
    // This lookup forces the parse. From then on the written form is built from the entries, so
    // keys are sorted and spacing changes even though no value did.
    EXPECT_EQ(dictionaryOf(page)->object(QStringLiteral("Type"))->stringValue(), QStringLiteral("Page"));
    EXPECT_TRUE(dictionaryOf(page)->isParsed());
    EXPECT_EQ(page->directObject(), QByteArray("<< /B [ 1 2 ] /Type /Page>>"));
    // Object 2 also starts with a dictionary; the stream keyword after it makes the object a
    // stream.
    EXPECT_EQ(document->objectWithNumber(2, 0, true)->objectType(), QBPDFObjectTypeStream);
}

TEST(QBPDFObjectDictionary, IndirectLengthIsResolvedWhileParsing)
{
    const QByteArray file("12 0 obj 345 endobj\n1 0 obj\n<< /Length 12 0 R /Length1 7 >> endobj\n");
    const auto document = documentWithObjects(file);
    const auto dictionary = dictionaryOf(document->objectWithNumber(1, 0, true));
    const QBPDFObjectPtr length = dictionary->dictionaryValue().value(QStringLiteral("Length"));
    ASSERT_NE(length, nullptr);
    // The entry holds the integer itself in place of the reference. Its object number is 0, so it
    // counts as direct although the value 345 was read from object 12.
    EXPECT_EQ(length->objectType(), QBPDFObjectTypeInteger);
    EXPECT_EQ(length->longLongValue(), 345);
    EXPECT_EQ(length->objectNumber(), 0u);
    // A key that merely starts with "Length" keeps its own value.
    EXPECT_EQ(dictionary->object(QStringLiteral("Length1"))->longLongValue(), 7);
}

TEST(QBPDFObjectDictionary, ParentIsHeldWeaklyAndReadBackThroughTheStore)
{
    const QByteArray file("3 0 obj\n<< /Type /Pages /MediaBox [0 0 10 20] >>\nendobj\n"
                          "4 0 obj\n<< /Parent 3 0 R /Type /Pages >>\nendobj\n"
                          "5 0 obj\n<< /Parent  4 0 R /Type /Page >>\nendobj\n");
    const auto document = documentWithObjects(file);
    const auto page = dictionaryOf(document->objectWithNumber(5, 0, true));
    // The private reference (other spacing) is gone once parsed: the store's entry stands in.
    const QBPDFObjectPtr parent = page->dictionaryValue().value(QStringLiteral("Parent"));
    ASSERT_NE(parent, nullptr);
    // The same object as the store's entry, not just an equal one, so later changes to the parent
    // are seen from the child.
    EXPECT_EQ(parent, document->objectWithNumber(4, 0, false));
    EXPECT_EQ(page->parentObjectNumber(), 4u);
    // Neither 5 nor 4 has a MediaBox, so the walk goes 5, 4, 3 and finds it two steps up. Rotate
    // is in none of them, and the walk ends with null at 3, which has no Parent.
    EXPECT_EQ(page->objectFromAncestorsForKey(QStringLiteral("MediaBox"))->directObject(), QByteArray("[ 0 0 10 20 ]"));
    EXPECT_EQ(page->objectFromAncestorsForKey(QStringLiteral("Rotate")), nullptr);

    // Setting null removes the entry. For Parent this has to clear the weak link as well, since
    // dictionaryValue() lists the parent among the entries.
    page->setObject(QStringLiteral("Parent"), nullptr);
    EXPECT_FALSE(page->dictionaryValue().contains(QStringLiteral("Parent")));
}

TEST(QBPDFObjectDictionary, ParentIsReadAsTheFirstLookupOfADictionaryNotYetParsed)
{
    const QByteArray file("4 0 obj\n<< /Kids [5 0 R] /T (a) >>\nendobj\n"
                          "5 0 obj\n<< /Parent 4 0 R /T (b) >>\nendobj\n");
    const auto document = documentWithObjects(file);
    const auto kid = dictionaryOf(document->objectWithNumber(5, 0, true));
    // No earlier call may read the kid, as that would parse it and hide the case. The lookup has
    // to parse first and consult the parent link afterwards, because the link is not known until
    // then.
    EXPECT_EQ(kid->object(QStringLiteral("Parent")), document->objectWithNumber(4, 0, true));
}

// A stored entry is the reference the dictionary holds, where a lookup gives its target.
TEST(QBPDFObjectDictionary, StoredEntriesAreNotResolved)
{
    const QByteArray file("4 0 obj\n<< /Kids [5 0 R] >>\nendobj\n"
                          "5 0 obj\n<< /Parent 4 0 R /Annots 6 0 R >>\nendobj\n"
                          "6 0 obj\n[ 7 0 R ]\nendobj\n");
    const auto document = documentWithObjects(file);
    const auto kid = dictionaryOf(document->objectWithNumber(5, 0, true));
    const QBPDFObjectPtr annots = kid->storedObject(QStringLiteral("Annots"));
    ASSERT_NE(annots, nullptr);
    EXPECT_EQ(annots->objectType(), QBPDFObjectTypeReference);
    EXPECT_EQ(kid->object(QStringLiteral("Annots"))->objectType(), QBPDFObjectTypeArray);
    // The parent is held weakly, yet asking for the stored entry still works and gives what the
    // store has under number 4.
    EXPECT_EQ(kid->storedObject(QStringLiteral("Parent")), document->objectWithNumber(4, 0, false));
    EXPECT_EQ(kid->storedObject(QStringLiteral("Missing")), nullptr);
}

TEST(QBPDFObjectDictionary, AddEntriesKeepsParentUnlessRemoved)
{
    // Kept in a local for the whole test, because the child's weak link would not keep the parent
    // alive.
    const auto parent = QBPDFMakeDictionary({});
    const auto child = QBPDFMakeDictionary({{QStringLiteral("Parent"), parent}, {QStringLiteral("A"), QBPDFMakeInteger(1)}});
    // The map adds and the list removes: B comes, A goes, and Parent, named in neither, stays. The
    // next call shows that naming it does remove it.
    child->addEntriesFromDictionary({{QStringLiteral("B"), QBPDFMakeInteger(2)}}, {QStringLiteral("A")});
    EXPECT_EQ(child->dictionaryValue().keys(), (QStringList{QStringLiteral("B"), QStringLiteral("Parent")}));
    EXPECT_EQ(child->object(QStringLiteral("Parent")), parent);
    child->addEntriesFromDictionary({}, {QStringLiteral("Parent")});
    EXPECT_EQ(child->object(QStringLiteral("Parent")), nullptr);
}

// Entries visited in place list what dictionaryValue() lists with the one entry changed: the
// parent in its key order, a change before, at or after it, and a removal.
TEST(QBPDFObjectDictionary, EntriesVisitedInPlaceMatchTheChangedCopy)
{
    const auto parent = QBPDFMakeDictionary({});
    const auto one = QBPDFMakeInteger(1);
    const auto child = QBPDFMakeDictionary({{QStringLiteral("Parent"), parent}, {QStringLiteral("A"), one},
                                            {QStringLiteral("Z"), one}});
    const auto orphan = QBPDFMakeDictionary({{QStringLiteral("A"), one}});
    // A row without a key changes nothing, a key with a value sets it, and a key with null removes
    // it. Around the child's keys A, Parent and Z, "0" sorts first, B falls just before Parent and
    // Q just after it.
    const struct {
        std::shared_ptr<QBPDFObjectDictionary> dictionary;
        const char *key;
        QBPDFObjectPtr value;
    } cases[] = {
        {child, "", nullptr},       {child, "B", one},      {child, "Parent", one}, {child, "Parent", nullptr},
        {child, "Q", one},          {child, "A", nullptr},  {child, "Z", one},      {child, "0", one},
        {orphan, "", nullptr},      {orphan, "A", nullptr}, {orphan, "Parent", parent},
    };
    for (const auto &example : cases) {
        const QString key = QString::fromLatin1(example.key);
        QBPDFDictionaryMap expected = example.dictionary->dictionaryValue();
        if (!key.isEmpty() && example.value)
            expected.insert(key, example.value);
        else if (!key.isEmpty())
            expected.remove(key);
        // Collected in visiting order, so a key in the wrong place fails the comparison as surely
        // as a missing one. Values are compared as pointers and must be the same objects.
        QList<std::pair<QString, QBPDFObjectPtr>> visited;
        example.dictionary->forEachEntry([&](const QString &k, const QBPDFObjectPtr &v) { visited.append({k, v}); }, key,
                                         example.value);
        QList<std::pair<QString, QBPDFObjectPtr>> listed;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            listed.append({it.key(), it.value()});
        EXPECT_EQ(visited, listed) << example.key;
    }
}

TEST(QBPDFObjectDictionary, ParentLoopEndsTheAncestorWalk)
{
    const auto a = QBPDFMakeDictionary({});
    const auto b = QBPDFMakeDictionary({{QStringLiteral("Parent"), a}});
    // Closes the loop, which takes a second step because neither dictionary can name the other
    // before both exist. A walk that did not notice the repeat would never return for a key that
    // both lack.
    a->setObject(QStringLiteral("Parent"), b);
    EXPECT_EQ(b->objectFromAncestorsForKey(QStringLiteral("Missing")), nullptr);
}

TEST(QBPDFObjectDictionary, SubtypeIntegerReadsAsName)
{
    const auto dictionary = QBPDFMakeDictionary({{QStringLiteral("Subtype"), QBPDFMakeInteger(1)}});
    // The integer 1 reads as the name 1. Comparing pointers is enough here because equal names are
    // one shared object.
    EXPECT_EQ(dictionary->subtype(), QBPDFMakeName(QStringLiteral("1")));
}

TEST(QBPDFObjectDictionary, MalformedDictionaries)
{
    LogCapture log;
    try {
        parseText(sharedBytes("<< /A 1 / >>"), QBPDFParseOptionInline);
    } catch (const qbpdf::FolvexParseFailure &) {
        ADD_FAILURE() << "an empty name is a name";
    }
    // The closing marks are missing and endobj comes instead; both entries read up to there are
    // kept.
    const auto unclosed = dictionaryOf(parseText(sharedBytes(" << /A 1 /B (x) endobj"), QBPDFParseOptionContainerElement));
    EXPECT_EQ(unclosed->dictionaryValue().size(), 2);
    const auto skipped = dictionaryOf(parseText(sharedBytes("<< /A tru /B 2 >>"), QBPDFParseOptionInline));
    // A value that cannot be read takes its key with it, and reading goes on at the next pair.
    EXPECT_EQ(skipped->directObject(), QByteArray("<< /B 2>>"));
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to parse dictionary element at index: 0")));
}

TEST(ObjectContainer, CopiesAreDeepAndDirect)
{
    const auto document = QBPDFDocument::create();
    const auto inner = QBPDFMakeArray({QBPDFMakeInteger(1)});
    const auto dictionary = QBPDFMakeDictionaryWithID({{QStringLiteral("K"), inner}}, qbpdf::objectHolder(document), 9, 0);
    const auto copy = dictionaryOf(dictionary->copy());
    // The copy drops number 9 and becomes direct, while its written form stays the same.
    EXPECT_EQ(copy->objectNumber(), 0u);
    EXPECT_EQ(copy->directObject(), dictionary->directObject());
    EXPECT_NE(copy->dictionaryValue().value(QStringLiteral("K")), inner);
    // The inner array is copied too and belongs to the copy, so an edit to one tree cannot show up
    // in the other.
    EXPECT_EQ(copy->dictionaryValue().value(QStringLiteral("K"))->container(), copy);
}

TEST(ObjectContainer, EditingAnIndirectContainerRegistersItAgain)
{
    const auto document = QBPDFDocument::create();
    const auto dictionary = QBPDFMakeDictionaryWithID({}, qbpdf::objectHolder(document), 9, 0);
    EXPECT_EQ(document->objectWithNumber(9, 0, false), nullptr); // made, not registered
    // An edit enters the dictionary in the store under its own number, so that lookups of object 9
    // find the changed one.
    dictionary->setObject(QStringLiteral("A"), QBPDFMakeInteger(1));
    EXPECT_EQ(document->objectWithNumber(9, 0, true), dictionary);
}

TEST(ObjectContainer, ReleasedSourceBytesAreNotRead)
{
    auto document = QBPDFDocument::create();
    auto data = sharedBytes(" [1 2 3]\nendobj");
    const QBPDFObjectPtr array = document->objectAtOffset(0, data, QBPDFParseOptionIndirect, 5, 0);
    // Drops the last owner of the bytes before the elements are first read. The array does not
    // keep its source alive, so the read below yields an empty list and one log line.
    data.reset();
    LogCapture log;
    EXPECT_TRUE(array->arrayValue().isEmpty());
    EXPECT_EQ(log.lines().size(), 1);
}

}
