/*
 * Pins down the edge results of small helpers for byte arrays, strings, index paths, lists and
 * maps: empty input, odd lengths, Unicode blanks, shared pointers and null values. The tests share
 * no state, so they may run in any order. Table-driven cases stream their input into the failure
 * message. Helpers that return a changed copy are given const sources, which later checks use
 * again.
 */
#include "support/ByteArrayOperations.h"
#include "support/IndexPathOperations.h"
#include "support/ListOperations.h"
#include "support/MapOperations.h"
#include "syntax/StringOperations.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QMap>
#include <memory>

using namespace Qt::StringLiterals;

TEST(ByteArrayOperations, IsWhitespace)
{
    // The runs of 300 blanks put the deciding byte far from the start, so a check of the first
    // bytes alone would fail here. An empty array counts as whitespace; form feed and NUL do not.
    const struct
    {
        QByteArray bytes;
        bool whitespace;
    } cases[] = {
        {"", true},
        {" \t\r\n", true},
        {QByteArray(300, ' ') + 'x', false},
        {QByteArray(300, ' '), true},
        {"\f", false},
        {QByteArray(1, '\0'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qbpdf::isWhitespace(c.bytes), c.whitespace) << c.bytes.toHex().constData();
}

TEST(ByteArrayOperations, HexTextRoundTrip)
{
    EXPECT_EQ(qbpdf::stringWithHexBytes(QByteArray("\x0A\xFF", 2)), u"0AFF"_s);
    EXPECT_EQ(qbpdf::dataFromHexString(u"0AFF"_s), QByteArray("\x0A\xFF", 2));
    EXPECT_EQ(qbpdf::stringWithHexBytes({}), QString());

    // Digits of either case are read. A lone last C becomes 0x0C, not 0xC0, and G4 still yields
    // one byte, 0, because the pair is begun before its first digit fails.
    const struct
    {
        QString text;
        QByteArray bytes;
    } readings[] = {
        {u"0aff"_s, QByteArray("\x0A\xFF", 2)},
        {u"ABC"_s, QByteArray("\xAB\x0C", 2)}, // the odd last digit is a byte of its own
        {u"4G"_s, QByteArray("\x04", 1)},      // reading a pair stops at a non-digit
        {u"G4"_s, QByteArray(1, '\0')},
        {QString(), QByteArray()},
    };
    for (const auto &r : readings)
        EXPECT_EQ(qbpdf::dataFromHexString(r.text), r.bytes) << r.text.toStdString();
}

TEST(StringOperations, CompareNumeric)
{
    // Runs of digits compare by value: in a2b10 and a2b9 the 2s tie, then 10 beats 9. Leading
    // zeros carry no weight, and a text that is a prefix of the other sorts first.
    const struct
    {
        QString a, b;
        int order;
    } cases[] = {
        {u"page 9"_s, u"page 10"_s, -1},
        {u"page 10"_s, u"page 9"_s, 1},
        {u"a2b10"_s, u"a2b9"_s, 1},
        {u"file007"_s, u"file7"_s, 0},
        {u"12345678901234567890123"_s, u"12345678901234567890124"_s, -1}, // beyond 64 bits
        {u"abc"_s, u"abd"_s, -1},
        {u"abc"_s, u"ab"_s, 1},
        {u""_s, u""_s, 0},
    };
    for (const auto &c : cases) {
        const int order = qbpdf::compareNumeric(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so that a comparison may return a number of any size
        // with the right sign.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a.toStdString() << " vs " << c.b.toStdString();
    }
}

TEST(StringOperations, TrimmingAndCombining)
{
    auto isDot = [](QChar c) { return c == u'.'; };
    EXPECT_EQ(qbpdf::stringByTrimmingTrailingCharactersInSet(u"a.b..."_s, isDot), u"a.b"_s);
    EXPECT_EQ(qbpdf::stringByTrimmingTrailingCharactersInSet(u"...."_s, isDot), QString());
    // The leading space stays. The line separator U+2028 and the no-break space U+00A0 count as
    // blanks.
    EXPECT_EQ(qbpdf::stringByTrimmingTrailingWhitespaceAndNewlineCharacters(u" text \t\r\n\u2028\u00A0"_s), u" text"_s);
    EXPECT_EQ(qbpdf::stringByCombiningWhitespace(u"a\n  b"_s), u"a b"_s);
    // Runs at either end shrink to one space; they are not trimmed away.
    EXPECT_EQ(qbpdf::stringByCombiningWhitespace(u"\t lead and trail \u2003"_s), u" lead and trail "_s);
    EXPECT_EQ(qbpdf::wholeRange(u"abc"_s), (qbpdf::Range{0, 3}));
}

TEST(IndexPathOperations, RemovingFirstIndex)
{
    EXPECT_EQ(qbpdf::indexPathByRemovingFirstIndex({3, 1, 4}), (qbpdf::IndexPath{1, 4}));
    EXPECT_TRUE(qbpdf::indexPathByRemovingFirstIndex({3}).isEmpty());
    EXPECT_TRUE(qbpdf::indexPathByRemovingFirstIndex({}).isEmpty());
}

TEST(ListOperations, FilterMapAndRemove)
{
    const QList<int> numbers{1, 2, 3, 4, 2};
    EXPECT_EQ(qbpdf::filter(numbers, [](int n) { return n % 2 == 0; }), (QList<int>{2, 4, 2}));
    EXPECT_EQ(qbpdf::map(numbers, [](int n) { return QString::number(n); }), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"2"_s}));
    // Both 2s go, not just the first.
    EXPECT_EQ(qbpdf::arrayByRemovingObject(numbers, 2), (QList<int>{1, 3, 4}));

    auto a = std::make_shared<QString>(u"a"_s);
    auto sameText = std::make_shared<QString>(u"a"_s);
    const QList<std::shared_ptr<QString>> shared{a, sameText};
    // Without a comparer the pointers themselves are compared, so the second string survives
    // despite its equal text.
    EXPECT_EQ(qbpdf::arrayByRemovingObject(shared, a), (QList<std::shared_ptr<QString>>{sameText}));
    EXPECT_TRUE(qbpdf::arrayByRemovingObject(shared, a, [](const auto &x, const auto &y) { return *x == *y; }).isEmpty());
    // A null pointer matches no element here and leaves the list as it was.
    EXPECT_EQ(qbpdf::arrayByRemovingObject(shared, std::shared_ptr<QString>()), shared);
}

TEST(MapOperations, CopyAndModify)
{
    const QVariantMap info{{u"Title"_s, u"Report"_s}, {u"Author"_s, u"Ann"_s}};
    const QVariantMap added = qbpdf::dictionaryByAddingObject(info, u"Subject"_s, QVariant(u"Sales"_s));
    EXPECT_EQ(added.size(), 3);
    EXPECT_EQ(info.size(), 2); // the argument is left alone
    // An invalid QVariant means no value: the key is removed, not stored with an empty entry. The
    // null pointer below acts the same way.
    EXPECT_EQ(qbpdf::dictionaryByAddingObject(info, u"Title"_s, QVariant()), (QVariantMap{{u"Author"_s, u"Ann"_s}}));
    EXPECT_EQ(qbpdf::dictionaryByRemovingObjectForKey(info, u"Author"_s), (QVariantMap{{u"Title"_s, u"Report"_s}}));
    EXPECT_TRUE(qbpdf::containsValue(info, QVariant(u"Ann"_s)));
    EXPECT_FALSE(qbpdf::containsValue(info, QVariant(u"Author"_s)));

    const QHash<QString, std::shared_ptr<int>> pages{{u"p"_s, std::make_shared<int>(1)}};
    EXPECT_TRUE(qbpdf::dictionaryByAddingObject(pages, u"p"_s, std::shared_ptr<int>()).isEmpty());
    const QMap<int, int> zeros{{1, 0}};
    EXPECT_EQ(qbpdf::dictionaryByAddingObject(zeros, 2, 0).size(), 2); // a zero number is a value, not none
}
