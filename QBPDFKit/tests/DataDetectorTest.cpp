/*
 * Runs DataDetector::matchesInString over short texts and compares the finds, flattened to strings
 * by described(), with the expected ones. Each string carries kind, value and range, so a wrong
 * address, start or length shows as a plain text difference. An empty expected list means that
 * nothing may be found. The last test mixes links and phone numbers in one text to check their
 * order.
 */
#include "text/DataDetector.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = qbpdf::DetectedLink::Kind;

// "link <url> at <location>+<length>" or "phone <number> at ...", one per find.
std::vector<std::string> described(const QList<qbpdf::DetectedLink> &links)
{
    std::vector<std::string> lines;
    for (const auto &link : links) {
        const QString what = link.kind == Kind::Link ? "link " + link.url.toString() : "phone " + link.phoneNumber;
        lines.push_back(u"%1 at %2+%3"_s.arg(what).arg(link.range.location).arg(link.range.length).toStdString());
    }
    return lines;
}

}

TEST(DataDetector, FindsWebAndMailAddresses)
{
    // Punctuation that ends a sentence stays out of the range: in the first row, 25 characters
    // from 4 stop before the full stop. A closing bracket belongs to the address only if the
    // address opened it.
    const struct
    {
        QString text;
        std::vector<std::string> found;
    } cases[] = {
        {u"See https://example.org/a?b=1."_s, {"link https://example.org/a?b=1 at 4+25"}},
        {u"at www.folvex-test.net, or"_s, {"link http://www.folvex-test.net at 3+19"}},
        {u"Docs: example.com/guide\n"_s, {"link http://example.com/guide at 6+17"}},
        {u"Visit example.com."_s, {"link http://example.com at 6+11"}},
        {u"(http://x.org/a_(b))"_s, {"link http://x.org/a_(b) at 1+18"}},
        // A long tail of closing brackets and punctuation, none of them opened in the address.
        {u"http://x.org/a_(b)"_s + QString(100'000, u')') + u"].,"_s, {"link http://x.org/a_(b) at 0+18"}},
        // A mail address is one mailto: link, not also a web address for its domain.
        {u"Write to jo.doe@example.org today"_s, {"link mailto:jo.doe@example.org at 9+18"}},
        // Names that only look like addresses.
        {u"report.pdf, version 1.2.3, node.js, e.g. this"_s, {}},
        {u"ftp://files.example.de/x and http://"_s, {"link ftp://files.example.de/x at 0+24"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(described(qbpdf::DataDetector::matchesInString(c.text)), c.found) << c.text.toStdString();
}

TEST(DataDetector, FindsPhoneNumbersButNotOtherNumbers)
{
    // A number is reported as written, separators included, so (555) 123-4567 has length 14.
    const struct
    {
        QString text;
        std::vector<std::string> found;
    } cases[] = {
        {u"Call +1 408 555 1234 now"_s, {"phone +1 408 555 1234 at 5+15"}},
        {u"Tel. +44 (0)20 7946 0958"_s, {"phone +44 (0)20 7946 0958 at 5+19"}},
        {u"(555) 123-4567"_s, {"phone (555) 123-4567 at 0+14"}},
        {u"x 555-123-4567, 1-800-555-0199 and 555.123.4567"_s,
         {"phone 555-123-4567 at 2+12", "phone 1-800-555-0199 at 16+14", "phone 555.123.4567 at 35+12"}},
        {u"ext 555-1234."_s, {"phone 555-1234 at 4+8"}},
        // Dates, ISBNs, long runs of digits, decimals and short international numbers.
        {u"2023-01-15 978-0-306-40615-7 12345678 3.14159 +12 34 5 v1.555-1234x"_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(described(qbpdf::DataDetector::matchesInString(c.text)), c.found) << c.text.toStdString();
}

TEST(DataDetector, FindsAreInTextOrderAndDoNotOverlap)
{
    // The digits in the path of the first address would pass as a phone number alone; inside the
    // link's 9+31 they must not be found again.
    const QString text = u"555-1234 http://example.com/555-123-4567 www.example.com\n+1 408 555 1234"_s;
    EXPECT_EQ(described(qbpdf::DataDetector::matchesInString(text)),
              (std::vector<std::string>{"phone 555-1234 at 0+8", "link http://example.com/555-123-4567 at 9+31",
                           "link http://www.example.com at 41+15", "phone +1 408 555 1234 at 57+15"}));
}
