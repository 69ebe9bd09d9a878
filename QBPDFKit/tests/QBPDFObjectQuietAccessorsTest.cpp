/*
 * Checks the lookups that answer with an empty value, and no log line, when an object is of
 * another kind. One document holds entries of many kinds, direct or behind a reference; answersFor
 * tries the typed lookups on a key, and the collected texts are compared with a table. The other
 * tests set these accessors beside the resolved ones, which log on a wrong kind, and cover direct
 * integers and streams.
 */
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/LogCapture.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

namespace {

// What every typed lookup answers for `key`, one "accessor value" text per answer.
QStringList answersFor(const QBPDFObject &dictionary, const QString &key)
{
    // The answers come in the order of the checks, so the expected lists must keep it: an integer
    // gives its integer line first and its number line second.
    QStringList answers;
    if (const auto array = dictionary.arrayFor(key))
        answers.append(QStringLiteral("array %1").arg(array->count()));
    if (const auto boolean = dictionary.booleanFor(key))
        answers.append(*boolean ? QStringLiteral("boolean true") : QStringLiteral("boolean false"));
    if (const auto entries = dictionary.dictionaryFor(key))
        answers.append(QStringLiteral("dictionary %1").arg(entries->dictionaryValue().size()));
    if (const auto integer = dictionary.integerFor(key))
        answers.append(QStringLiteral("integer %1").arg(*integer));
    if (const auto name = dictionary.nameFor(key))
        answers.append(QStringLiteral("name %1").arg(name->stringValue()));
    if (const auto number = dictionary.numberFor(key))
        answers.append(QStringLiteral("number %1").arg(*number));
    if (dictionary.streamFor(key))
        answers.append(QStringLiteral("stream"));
    if (const auto string = dictionary.stringFor(key))
        answers.append(QStringLiteral("string %1").arg(string->stringValue()));
    return answers;
}

TEST(QBPDFObjectQuietAccessors, TypedLookupsAnswerOnlyTheirKindAndNeverLog)
{
    // RI leads to the integer 42, RS to a stream and RZ to a null object, which must look the same
    // as the direct null Z and a key that is missing: no answer at all.
    const QByteArray file("1 0 obj\n<< /I 7 /R 2.5 /N /Nm /S (text) /B true /A [1 2] /D << /K 1 >> /Z null"
                          " /RI 2 0 R /RS 3 0 R /RZ 4 0 R >>\nendobj\n"
                          "2 0 obj 42 endobj\n"
                          "3 0 obj\n<< /Length 3 >>\nstream\nabc\nendstream\nendobj\n"
                          "4 0 obj null endobj\n");
    const auto document = documentWithObjects(file);
    const auto dictionary = document->objectWithNumber(1, 0, true)->asDictionary();
    ASSERT_NE(dictionary, nullptr);
    const struct
    {
        const char *key;
        QStringList answers;
    } cases[] = {
        {"I", {"integer 7", "number 7"}},
        {"R", {"number 2.5"}},
        {"N", {"name Nm"}},
        {"S", {"string text"}},
        {"B", {"boolean true"}},
        {"A", {"array 2"}},
        {"D", {"dictionary 1"}},
        {"Z", {}},
        {"Missing", {}},
        // Indirect entries answer with their targets; a stream is no dictionary.
        {"RI", {"integer 42", "number 42"}},
        {"RS", {"stream"}},
        {"RZ", {}},
    };
    // Created after the file is parsed, so that only messages from the lookups count.
    LogCapture log;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(answersFor(*dictionary, QString::fromLatin1(row.key)), row.answers);
    }
    EXPECT_EQ(log.lines(), QStringList());
}

TEST(QBPDFObjectQuietAccessors, QuietWhereTheLoggingTwinLogs)
{
    const auto name = QBPDFMakeName(QStringLiteral("X"));
    LogCapture log;
    EXPECT_EQ(name->asInteger(), std::nullopt);
    EXPECT_EQ(name->asDictionary(), nullptr);
    // A real is not cut down to 1: it has no integer form here, even though an integer does answer
    // as a number.
    EXPECT_EQ(QBPDFMakeReal(1.5)->asInteger(), std::nullopt);
    EXPECT_EQ(log.lines(), QStringList());

    // The whole list is compared, so this one line also shows that the quiet calls above added
    // nothing.
    EXPECT_EQ(name->resolvedInteger(), nullptr);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error: -[QBPDFObject resolvedInteger] unexpectedly called on name object")});
}

TEST(QBPDFObjectQuietAccessors, DirectIntegersAndStreamsOfDictionaries)
{
    EXPECT_EQ(QBPDFMakeDirectInteger(3)->asInteger(), 3);
    EXPECT_EQ(QBPDFMakeDirectInteger(3)->asNumber(), 3.0);
    EXPECT_EQ(QBPDFMakeDirectInteger(3)->asName(), nullptr);

    // Keyed lookups on a stream read its dictionary, as object(key) does.
    const auto entries = QBPDFMakeDictionary({{QStringLiteral("W"), QBPDFMakeInteger(8)}});
    const auto stream = std::make_shared<QBPDFObjectStream>(entries, sharedBytes("abc"), QBPDFObjectStream::Range{0, 3});
    EXPECT_EQ(stream->integerFor(QStringLiteral("W")), 8);
    // The two differ on a stream: asDictionary wants the object itself to be a dictionary, while
    // resolvedDictionary hands out the one the stream was made with.
    EXPECT_EQ(stream->asDictionary(), nullptr);
    EXPECT_EQ(stream->resolvedDictionary(), entries);
}

} // namespace
