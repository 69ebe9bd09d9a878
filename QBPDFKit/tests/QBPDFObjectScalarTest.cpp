/*
 * Pins down how single objects behave: what typed accessors give for the wrong kind, when two
 * objects count as equal, how values are written back, and which integers and names are shared
 * instances. Objects come either from the QBPDFMake functions or from parsed bytes, and the
 * difference matters, since a parsed real or name keeps its spelling or raw length while a real
 * made in memory is written from its value. Shared instances are checked by comparing pointers,
 * for integers across threads too.
 */
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(QBPDFObjectAccessors, WrongKindLogsAndYieldsEmpty)
{
    LogCapture log;
    // The real is not truncated to 1; a wrong kind gives 0 and a log line. The other way round
    // works: an integer widens to a real, 7 to 7.0.
    EXPECT_EQ(QBPDFMakeReal(1.5)->longLongValue(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Error: -[QBPDFObject longLongValue] unexpectedly called on real object")));
    EXPECT_EQ(QBPDFMakeInteger(7)->realValue(), 7.0);
    EXPECT_EQ(QBPDFMakeNull()->longLongValue(), 0);

    log.clear();
    EXPECT_EQ(QBPDFMakeDirectInteger(3)->stringValue(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("-[QBPDFObjectDirectInteger stringValue] unexpectedly called on direct integer object")));
    log.clear();
    EXPECT_EQ(QBPDFMakeDirectInteger(3)->resolvedReal(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("-[QBPDFObjectDirectInteger resolvedReal] unexpectedly called on direct integer object")));
    EXPECT_NE(QBPDFMakeDirectInteger(3)->resolvedInteger(), nullptr);

    // A date is a kind of string: it names its type as string and answers both lookups with
    // itself, while a plain string is not taken for a date.
    const auto date = QBPDFMakeDate(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_STREQ(date->objectTypeName(), "string");
    EXPECT_EQ(date->resolvedString(), date);
    EXPECT_EQ(date->resolvedDate(), date);
    EXPECT_EQ(QBPDFMakeString(QStringLiteral("x"))->resolvedDate(), nullptr);
}

TEST(QBPDFObjectAccessors, ResolvedDictionaryOfAStreamIsItsDictionary)
{
    const auto dictionary = QBPDFMakeDictionary({{QStringLiteral("A"), QBPDFMakeInteger(1)}});
    const auto stream = std::make_shared<QBPDFObjectStream>(dictionary, sharedBytes("abc"), QBPDFObjectStream::Range{0, 3});
    EXPECT_EQ(stream->resolvedDictionary(), dictionary);
}

TEST(QBPDFObjectIdentity, EqualityCopyAndIndirectForm)
{
    // Direct objects with the same value are still different objects. Once they carry a number,
    // the number and generation decide: 12 0 equals 12 0 although the values are 1 and 2.
    EXPECT_FALSE(QBPDFMakeInteger(5)->isEqual(QBPDFMakeInteger(5)));
    const auto document = QBPDFDocument::create();
    const auto first = QBPDFMakeIntegerWithID(1, qbpdf::objectHolder(document), 12, 0);
    const auto second = QBPDFMakeIntegerWithID(2, qbpdf::objectHolder(document), 12, 0);
    EXPECT_TRUE(first->isEqual(second));

    // The copy becomes a direct object, number 0, but stays with its document.
    const auto copy = std::static_pointer_cast<QBPDFObject>(first->copy());
    EXPECT_EQ(copy->objectNumber(), 0u);
    EXPECT_EQ(copy->document(), document);

    // The line ending comes from the document; the integer made without one falls back to a plain
    // newline and is written as object 0 0.
    qbpdf::documentDetail(*document).setEOL("\r\n");
    EXPECT_EQ(first->indirectObject(), QByteArray("12 0 obj\r\n1\r\nendobj\r\n"));
    EXPECT_EQ(QBPDFMakeInteger(4)->indirectObject(), QByteArray("0 0 obj\n4\nendobj\n"));
}

TEST(QBPDFObjectIdentity, ContainerIsTheOutermostOne)
{
    const auto inner = QBPDFMakeInteger(1);
    const auto dictionary = QBPDFMakeDictionary({{QStringLiteral("K"), inner}});
    const auto array = QBPDFMakeArray({dictionary});
    EXPECT_EQ(inner->container(), array);
    EXPECT_EQ(inner->parentContainer(), dictionary);
}

TEST(QBPDFObjectScalars, WrittenForms)
{
    EXPECT_EQ(QBPDFMakeBoolean(false)->directObject(), QByteArray("false"));
    EXPECT_EQ(QBPDFMakeBoolean(true)->rawLength(), 4u);
    EXPECT_EQ(QBPDFMakeNull()->directObject(), QByteArray("null"));
    EXPECT_EQ(QBPDFMakeInteger(-12)->rawLength(), 3u);
    EXPECT_EQ(QBPDFMakeInteger(-12)->directObject(), QByteArray("-12"));

    const auto real = QBPDFMakeReal(0.1);
    EXPECT_EQ(real->rawLength(), 3u);
    EXPECT_EQ(real->directObject(), QByteArray("0.1"));

    // A real read from bytes is written back as it was spelled, while its copy is written from the
    // value and loses the trailing zero.
    const QBPDFObjectPtr read = parseText(sharedBytes("1.50"), QBPDFParseOptionInline);
    EXPECT_EQ(read->directObject(), QByteArray("1.50"));
    EXPECT_EQ(read->copy()->directObject(), QByteArray("1.5"));
}

TEST(QBPDFObjectScalars, InfiniteAndNaNRealsBecomeZero)
{
    // PDF has no notation for infinity or NaN, so a parsed value and one passed in from code must
    // both end at 0.
    LogCapture log;
    EXPECT_EQ(parseText(sharedBytes("inf"), QBPDFParseOptionInline)->realValue(), 0.0);
    EXPECT_TRUE(log.contains(QStringLiteral("fixing initializing real with infinite float string representation")));
    EXPECT_EQ(parseText(sharedBytes("NaN"), QBPDFParseOptionInline)->realValue(), 0.0);
    EXPECT_TRUE(log.contains(QStringLiteral("fixing initializing real with NaN float string representation")));
    EXPECT_EQ(QBPDFMakeReal(std::numeric_limits<double>::infinity())->realValue(), 0.0);
    EXPECT_TRUE(log.contains(QStringLiteral("fixing initializing real with infinite float value")));
}

TEST(QBPDFObjectScalars, InternedIntegersAreOneObjectOnEveryThread)
{
    // Enough values that some share a thread's quick slots, in both written forms, read twice.
    std::vector<QByteArray> texts;
    // Gives 680 values, -40 to 1997, none of them 0 or 7, so the three odd spellings below stand
    // alone.
    for (int value = -40; value < 2000; value += 3)
        texts.push_back(QByteArray::number(value));
    texts.push_back("00");
    texts.push_back("+0");
    texts.push_back("007");
    using Integers = std::vector<std::shared_ptr<QBPDFObjectDirectInteger>>;
    const auto readAll = [&texts] {
        Integers integers;
        // The second round repeats the texts in the same order, so entry k and entry count + k
        // must be one object.
        for (int round = 0; round < 2; ++round)
            for (const QByteArray &text : texts)
                integers.push_back(QBPDFObjectDirectInteger::integerWithPtr(text));
        return integers;
    };
    const Integers here = readAll();
    std::vector<Integers> elsewhere(3);
    {
        // A jthread joins when destroyed, so the end of this block waits for the lists to be
        // complete before they are compared.
        std::vector<std::jthread> threads;
        for (Integers &integers : elsewhere)
            threads.emplace_back([&integers, &readAll] { integers = readAll(); });
    }
    for (const Integers &integers : elsewhere)
        EXPECT_EQ(integers, here);
    const size_t count = texts.size();
    for (size_t k = 0; k < count; ++k)
        EXPECT_EQ(here[k], here[count + k]) << texts[k].constData();
    // Value and written length tell these integers apart: 00 and +0 are both 0 in two characters,
    // while 0 takes one and gets an object of its own.
    EXPECT_EQ(here[count - 3], here[count - 2]); // 00 and +0
    EXPECT_NE(here[count - 3], QBPDFObjectDirectInteger::integerWithPtr("0"));
    EXPECT_EQ(here[count - 1]->rawLength(), 3u);
    EXPECT_EQ(here[count - 1]->longLongValue(), 7);
}

TEST(QBPDFObjectName, EscapesAreKeptAndDecoded)
{
    const auto name = QBPDFObjectName::nameAtOffset("/A#20B ", 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->stringValue(), QStringLiteral("A#20B"));
    EXPECT_EQ(name->decodedStringValue(), QStringLiteral("A B"));
    EXPECT_EQ(QBPDFObjectName::escapedStringForString(name->decodedStringValue()), QStringLiteral("A#20B"));
    // Each character that needs it becomes # and two hex digits: newline 0A, the accented letter
    // E9, and # itself 23, so that decoding can't mistake it for an escape.
    EXPECT_EQ(QBPDFObjectName::escapedStringForString(QStringLiteral("a\n\u00E9#")), QStringLiteral("a#0A#E9#23"));
    // An escape cut short after one digit is no escape and stays as it is.
    EXPECT_EQ(QBPDFMakeName(QStringLiteral("AB#4"))->decodedStringValue(), QStringLiteral("AB#4"));
    EXPECT_EQ(name->directObject(), QByteArray("/A#20B"));
    // Escaped bytes read as UTF-8 where they are, else as Latin-1; raw bytes as before.
    const std::pair<QByteArray, QString> cases[] = {
        {"/nebin#C3#A1rn#C3#AD ", QStringLiteral("nebin\u00E1rn\u00ED")},
        {"/#E9t#E9 ", QStringLiteral("\u00E9t\u00E9")},
        {"/caf\xC3\xA9 ", QStringLiteral("caf\u00E9")},
        {"/caf\xE9 ", QStringLiteral("caf\u00E9")},
    };
    for (const auto &[bytes, decoded] : cases) {
        const auto escaped = QBPDFObjectName::nameAtOffset(bytes, 0);
        ASSERT_NE(escaped, nullptr) << bytes.toStdString();
        EXPECT_EQ(escaped->decodedStringValue(), decoded) << bytes.toStdString();
    }
}

TEST(QBPDFObjectName, InternedByTextAndRawLength)
{
    EXPECT_EQ(QBPDFMakeName(QStringLiteral("Type")), QBPDFMakeName(QStringLiteral("Type")));
    EXPECT_EQ(QBPDFMakeName(QStringLiteral("Type")), QBPDFObjectName::nameAtOffset("[/Type]", 1));
    const auto name = QBPDFMakeName(QStringLiteral("Page"));
    EXPECT_EQ(name->copy(), name);
    // A UTF-8 name read from bytes differs in raw length from the same text made in memory.
    const auto read = QBPDFObjectName::nameAtOffset("/Caf\xC3\xA9", 0);
    EXPECT_EQ(read->stringValue(), QStringLiteral("Caf\u00E9"));
    EXPECT_NE(read, QBPDFMakeName(QStringLiteral("Caf\u00E9")));
    EXPECT_EQ(read->directObject(), QByteArray("/Caf\xC3\xA9"));
    // Bytes that are not UTF-8 are read as Latin-1 and written back unchanged.
    EXPECT_EQ(QBPDFObjectName::nameAtOffset("/Caf\xE9", 0)->directObject(), QByteArray("/Caf\xE9"));
}

TEST(QBPDFObjectName, LengthLimit)
{
    // The slash and 511 letters, 512 bytes, are the longest name accepted; one more letter gives
    // null, as does text that does not start with a slash.
    const QByteArray longest = '/' + QByteArray(511, 'a');
    EXPECT_NE(QBPDFObjectName::nameAtOffset(longest, 0), nullptr);
    EXPECT_EQ(QBPDFObjectName::nameAtOffset(longest + 'a', 0), nullptr);
    EXPECT_EQ(QBPDFObjectName::nameAtOffset("A", 0), nullptr);
    quint64 rawLength = 0;
    // The second slash ends the name. The raw length includes the leading one: /Key is 4.
    EXPECT_EQ(QBPDFObjectName::stringForNameAtOffset("/Key/Value", 0, &rawLength), QStringLiteral("Key"));
    EXPECT_EQ(rawLength, 4u);
}

}
