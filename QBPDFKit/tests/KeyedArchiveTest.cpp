/*
 * Checks reading and writing of keyed archives, the property list form in which NSKeyedArchiver
 * stores objects, and the conversion between colours and plain arrays. The round trip goes through
 * KeyedArchiveWriter and back through KeyedArchiveReader. For forms that need exact control,
 * archiveOf assembles an archive by hand with libplist from nodes made by classNode, uids and
 * dictionaryNode. Objects refer to each other by position in one table, so adding or moving a node
 * in such a list shifts the uids of the nodes after it.
 */
#include "codecs/KeyedArchiveReader.h"
#include "codecs/KeyedArchiveWriter.h"
#include "graphics/ColorArrays.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <plist/plist.h>

using namespace Qt::StringLiterals;
using qbpdf::KeyedArchiveReader;
using qbpdf::KeyedArchiveWriter;

namespace {

using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// Makes the table entry that an object's $class uid points to. The class chain holds just the
// given name and NSObject, so a mutable class is not marked as a kind of its immutable one. The
// caller owns the node until it is put into an archive.
plist_t classNode(const char *name)
{
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string(name));
    plist_array_append_item(classes, plist_new_string("NSObject"));
    plist_t node = plist_new_dict();
    plist_dict_set_item(node, "$classname", plist_new_string(name));
    plist_dict_set_item(node, "$classes", classes);
    return node;
}

// Builds the array of references a dictionary node uses for its keys or values. A uid is a plist
// type of its own; a plain integer would be a value and not a reference.
plist_t uids(std::initializer_list<uint64_t> values)
{
    plist_t array = plist_new_array();
    for (const uint64_t value : values)
        plist_array_append_item(array, plist_new_uid(value));
    return array;
}

// An archive whose root is object 1, the given objects following "$null".
QByteArray archiveOf(std::initializer_list<plist_t> objects)
{
    // Only the root has a handle. Adding a node to an array or dictionary hands it to that
    // container, so freeing the root frees the whole tree, and the nodes passed in must not be
    // freed or reused by the caller.
    const PlistHandle root(plist_new_dict(), &plist_free);
    plist_t table = plist_new_array();
    // Takes position 0, so the first object passed in is uid 1 and a reference to uid 0 means no
    // value.
    plist_array_append_item(table, plist_new_string("$null"));
    for (plist_t object : objects)
        plist_array_append_item(table, object);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", table);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    // Copies the bytes, which have to be released by libplist afterwards.
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

// Keys and values are parallel arrays: the first uid in one belongs to the first in the other.
// Both arrays become part of the node.
plist_t dictionaryNode(plist_t keys, plist_t values, uint64_t classUid)
{
    plist_t node = plist_new_dict();
    plist_dict_set_item(node, "NS.keys", keys);
    plist_dict_set_item(node, "NS.objects", values);
    plist_dict_set_item(node, "$class", plist_new_uid(classUid));
    return node;
}

} // namespace

TEST(KeyedArchive, EveryPropertyValueKindSurvivesWritingAndReading)
{
    // The values include text outside ASCII, a negative number, a boolean beside integers, and
    // containers within containers. The fractions can be held exactly in binary and the date is in
    // UTC with whole seconds, so plain equality is a fair test.
    const QVariantMap properties{
        {u"textData"_s, QByteArray("{\\rtf1 Hello}")},
        {u"alphaString"_s, u"Grüße"_s},
        {u"locked"_s, true},
        {u"wrap"_s, qint64(3)},
        {u"offset"_s, qint64(-42)},
        {u"strokeWidth"_s, 1.5},
        {u"color"_s, QVariantList{u"RGBA"_s, 0.25, 0.5, 1.0, 0.5}},
        {u"created"_s, QDateTime(QDate(2024, 5, 1), QTime(12, 30), QTimeZone::utc())},
        {u"nested"_s, QVariantMap{{u"inner"_s, QVariantList{u"a"_s, qint64(1)}}}},
        {u"empty"_s, QVariantMap()},
    };
    const QByteArray archive = KeyedArchiveWriter::dataWithRootDictionary(properties);
    // The signature at the start of a binary property list.
    ASSERT_TRUE(archive.startsWith("bplist00"));
    const auto read = KeyedArchiveReader::dictionaryFromData(archive);
    ASSERT_TRUE(read);
    // Also requires the empty map to come back as an empty map and not as a missing key.
    EXPECT_EQ(*read, properties);
}

TEST(KeyedArchive, ReadsTheArchiverFormsOfStringsAndDataAndDropsNullsAndUnknownClasses)
{
    // root {title: NSMutableString "Hello", bytes: NSMutableData, gone: $null, other: NSColor}
    const QByteArray archive = archiveOf({
        dictionaryNode(uids({2, 3, 4, 5}), uids({6, 8, 0, 10}), 12),        // 1
        plist_new_string("title"),                                          // 2
        plist_new_string("bytes"),                                          // 3
        plist_new_string("gone"),                                           // 4
        plist_new_string("other"),                                          // 5
        [] {                                                                // 6
            plist_t node = plist_new_dict();
            plist_dict_set_item(node, "NS.string", plist_new_uid(7));
            plist_dict_set_item(node, "$class", plist_new_uid(13));
            return node;
        }(),
        plist_new_string("Hello"),                                          // 7
        [] {                                                                // 8
            plist_t node = plist_new_dict();
            plist_dict_set_item(node, "NS.bytes", plist_new_data("\x01\x02", 2));
            plist_dict_set_item(node, "$class", plist_new_uid(14));
            return node;
        }(),
        plist_new_string("unused"),                                         // 9
        [] {                                                                // 10
            plist_t node = plist_new_dict();
            plist_dict_set_item(node, "NSColorSpace", plist_new_uint(1));
            plist_dict_set_item(node, "$class", plist_new_uid(11));
            return node;
        }(),
        classNode("NSColor"),                                               // 11
        classNode("NSDictionary"),                                          // 12
        classNode("NSMutableString"),                                       // 13
        classNode("NSMutableData"),                                         // 14
    });
    const auto read = KeyedArchiveReader::dictionaryFromData(archive);
    ASSERT_TRUE(read);
    // Two of the four keys remain. A null or an object of an unknown class drops its own entry and
    // does not make the reading fail.
    EXPECT_EQ(*read, (QVariantMap{{u"title"_s, u"Hello"_s}, {u"bytes"_s, QByteArray("\x01\x02", 2)}}));
}

TEST(KeyedArchive, DamagedArchivesAreNotRead)
{
    // In the hand-built dictionaries object 1 is the root, 2 the key and 3 the class. The cycle
    // has the value uid 1, the root itself, so following it without a check would never end. Uid
    // 99 points past a table of four entries. These cases must give no result at all, unlike the
    // single entries dropped in the test above.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"no property list", QByteArray("not a property list at all")},
        {"empty", QByteArray()},
        // A dictionary holding itself.
        {"cycle", archiveOf({dictionaryNode(uids({2}), uids({1}), 3), plist_new_string("self"), classNode("NSDictionary")})},
        {"uid out of range", archiveOf({dictionaryNode(uids({2}), uids({99}), 3), plist_new_string("key"),
                                        classNode("NSDictionary")})},
        {"keys and values differ in count", archiveOf({dictionaryNode(uids({2}), uids({}), 3), plist_new_string("key"),
                                                       classNode("NSDictionary")})},
        {"root is no dictionary", archiveOf({plist_new_string("just text")})},
    };
    for (const auto &damaged : cases)
        EXPECT_FALSE(KeyedArchiveReader::dictionaryFromData(damaged.bytes)) << damaged.name;
}

TEST(KeyedArchive, RecognisesTheLegacyTypedStreamForm)
{
    // The length is given explicitly: two lead bytes, the eleven letters of the name and six more
    // bytes make 19.
    EXPECT_TRUE(KeyedArchiveReader::isTypedStream(QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@", 19)));
    // A keyed archive, even an empty one, is a binary property list and must not be taken for the
    // older form.
    EXPECT_FALSE(KeyedArchiveReader::isTypedStream(KeyedArchiveWriter::dataWithRootDictionary({})));
}

TEST(ColorArrays, ArrayFormsTurnIntoColoursAndBack)
{
    // The first element names the colour model and the rest are its components, alpha last: four
    // numbers for RGBA and HSBA, two for WA.
    EXPECT_EQ(qbpdf::XOSColorFromNSArray({u"RGBA"_s, 1.0, 0.5, 0.0, 0.25}), QBPDFColor::colorWithRed(1, 0.5, 0, 0.25));
    EXPECT_EQ(qbpdf::XOSColorFromNSArray({u"WA"_s, 0.5, 1.0}), QBPDFColor::colorWithWhite(0.5, 1));
    EXPECT_EQ(qbpdf::XOSColorFromNSArray({u"HSBA"_s, 0.0, 1.0, 1.0, 1.0}), QBPDFColor::colorWithHue(0, 1, 1, 1));
    // Components are single precision.
    EXPECT_EQ(qbpdf::XOSColorFromNSArray({u"RGBA"_s, 0.1, 0.2, 0.3, 1.0}),
              QBPDFColor::colorWithRed(double(0.1f), double(0.2f), double(0.3f), 1));
    // The refusals in turn: an unsupported model, too few components, a component that is text,
    // and a first element that is not a name.
    EXPECT_FALSE(qbpdf::XOSColorFromNSArray({u"CMYK"_s, 0.0, 0.0, 0.0, 1.0}));
    EXPECT_FALSE(qbpdf::XOSColorFromNSArray({u"RGBA"_s, 1.0, 0.5}));
    EXPECT_FALSE(qbpdf::XOSColorFromNSArray({u"RGBA"_s, 1.0, u"red"_s, 0.0, 1.0}));
    EXPECT_FALSE(qbpdf::XOSColorFromNSArray({qint64(1), 1.0}));

    // These components are exact in single precision too, so they come back unchanged. With 0.1
    // the round trip would give double(0.1f), which is not equal to 0.1.
    const QBPDFColor colour = QBPDFColor::colorWithRed(0.25, 0.5, 0.75, 0.5);
    EXPECT_EQ(qbpdf::NSArrayFromXOSColor(colour), (QVariantList{u"RGBA"_s, 0.25, 0.5, 0.75, 0.5}));
    EXPECT_EQ(qbpdf::XOSColorFromNSArray(qbpdf::NSArrayFromXOSColor(colour)), colour);
}
