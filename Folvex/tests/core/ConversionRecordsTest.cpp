/*
 * Checks the plain data side of a conversion: durations to seconds and back, records read from
 * reply elements, and the text of queries, block ids and block lists. Nothing is sent; XML
 * literals go through XmlElementTree::parse, and the resulting tree feeds the record readers. The
 * cases lean towards damaged or missing input, which must give zeros and empty fields.
 */
#include "model/conversion/CNVJobInfo.h"
#include "model/conversion/CNVJobType.h"
#include "model/conversion/CNVRequests.h"
#include "platform/XmlElementTree.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Durations read as the service means them: designators after the time mark are minutes,
// fractions are cut, and text that is no duration reads 0 without faulting.
TEST(ConversionRecords, DurationsReadAsSeconds)
{
    // A second decimal point ends the number, so "P1.2.3S" reads 1; a leading minus is passed
    // over, so "-PT5S" reads 5; and a number too large to hold reads 0.
    const struct
    {
        const char *text;
        double seconds;
    } cases[] = {
        {"PT1M30S", 90}, {"PT5M", 300}, {"P0Y0M0DT0H5M0S", 300}, {"PT2.9S", 2}, {"PT0.5S", 0}, {"", 0},
        {"P0Y0M0DT0H0M100S", 100}, {"S", 0}, {"PTS", 0}, {"P1.2.3S", 1}, {"PT99999999999999999999H", 0},
        {"-PT5S", 5}, {"P5W", 0}, {"garbage", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CNVJobInfo::timeIntervalFromTimeSpan(QString::fromLatin1(c.text)), c.seconds) << c.text;
    const QDate today = QDate::currentDate();
    const double month = CNVJobInfo::timeIntervalFromTimeSpan(u"P1M"_s);
    // Without the time mark, M means months, whose length depends on today's date. The hour of
    // tolerance lets a month with a clock change pass.
    EXPECT_NEAR(month, today.daysTo(today.addMonths(1)) * 86400.0, 3600) << "a calendar month from today";
    EXPECT_EQ(CNVJobInfo::timeSpanFromTimeInterval(100.7), u"P0Y0M0DT0H0M100S"_s);
    EXPECT_EQ(CNVJobInfo::timeSpanFromTimeInterval(0), u"P0Y0M0DT0H0M0S"_s);
}

// Records take the first child of each name; missing or empty elements leave empty fields.
TEST(ConversionRecords, RecordsComeFromReplyElements)
{
    // Elements are found by name without their prefix. Numbers are read as far as they go: "13abc"
    // gives 13 and " 40" gives 40. Of the two ResultCode elements the first counts.
    const auto reply = XmlElementTree::parse(
        "<GetJobInfoResult xmlns='urn:x' xmlns:a='urn:a'><a:JobId>j-1</a:JobId><a:JobTypeId>13abc</a:JobTypeId>"
        "<a:PollInterval>PT5S</a:PollInterval><a:EstimatedWorkTime/><a:Completeness> 40</a:Completeness>"
        "<a:State>Failed</a:State><a:ResultCode>15728896</a:ResultCode><a:ResultCode>1</a:ResultCode>"
        "<a:ResultMessage>locked &amp; closed</a:ResultMessage></GetJobInfoResult>");
    ASSERT_TRUE(reply);
    const CNVJobInfo info = CNVJobInfo::CNVJobInfoFrom(*reply);
    EXPECT_EQ(info.JobId, u"j-1"_s);
    EXPECT_EQ(info.JobTypeId, 13u);
    EXPECT_EQ(info.PollInterval, 5);
    EXPECT_EQ(info.EstimatedWorkTime, 0);
    EXPECT_EQ(info.Completeness, 40u);
    EXPECT_EQ(info.ResultCode, 15728896u);
    EXPECT_EQ(info.ResultMessage, u"locked & closed"_s);
    EXPECT_TRUE(info.isTerminal());
    EXPECT_TRUE(info.description().startsWith(u"CNVJobInfo: ID: j-1, type: 13 meta:[]\n     \tState: Failed"_s));

    // A root without children gives zeros and empty texts, and a record without a state is not
    // terminal.
    const auto empty = XmlElementTree::parse("<JobType/>");
    ASSERT_TRUE(empty);
    const CNVJobType type = CNVJobType::CNVJobTypeFrom(*empty);
    EXPECT_EQ(type.JobTypeId, 0u);
    EXPECT_EQ(type.description(), u"CNVJobType: 0 () -> () []"_s);
    EXPECT_FALSE(CNVJobInfo::CNVJobInfoFrom(*empty).isTerminal());
    // Such text may give no tree at all. Where one comes back, the external entity must not have
    // been filled in from the file it names, which the word "root" would reveal.
    for (const char *bad : {"", "not xml", "<a><b></a>", "<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>&x;</a>"}) {
        const auto parsed = XmlElementTree::parse(bad);
        EXPECT_TRUE(!parsed || !parsed->text.contains(u"root"_s)) << bad;
    }
}

// Queries escape every reserved character; block ids are 24 characters of Base64, and the
// block list names them in order.
TEST(ConversionRecords, RequestsAreEscapedAndListed)
{
    // The tilde stays as it is, while é becomes its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(CNVRequests::urlEscape(u"a b!*'\"();:@&=+$,/?%#[]~é"_s),
              u"a%20b%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~%C3%A9"_s);
    const CNVRequests::Parameters parameters{{u"wrap_name"_s, u"me@x"_s}, {u"wrap_scope"_s, u"https://h/p?q"_s}};
    EXPECT_EQ(CNVRequests::makeQueryString(parameters), u"wrap_name=me%40x&wrap_scope=https%3A%2F%2Fh%2Fp%3Fq"_s);
    EXPECT_EQ(CNVRequests::addQueryStringToUrl(u"https://h/a"_s, parameters),
              u"https://h/a?wrap_name=me%40x&wrap_scope=https%3A%2F%2Fh%2Fp%3Fq"_s);
    // An address that already has a query is continued with "&" instead of a second "?".
    EXPECT_EQ(CNVRequests::addQueryStringToUrl(u"https://h/a?s=1"_s, {{u"k"_s, u"v"_s}}), u"https://h/a?s=1&k=v"_s);
    const QString first = CNVRequests::generateBlockID();
    // 22 characters and "==" are the Base64 form of 16 bytes.
    EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9+/]{22}==$"_s).match(first).hasMatch()) << qPrintable(first);
    EXPECT_NE(first, CNVRequests::generateBlockID());
    const auto list = XmlElementTree::parse(CNVRequests::blockListXML({u"b1"_s, u"a+/="_s}));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->name, u"BlockList"_s);
    ASSERT_EQ(list->children.size(), 2);
    EXPECT_EQ(list->children.at(0).text, u"b1"_s);
    EXPECT_EQ(list->children.at(1).text, u"a+/="_s);
}
