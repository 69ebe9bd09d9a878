#include "text/DataDetector.h"

#include <QRegularExpression>
#include <array>
#include <optional>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

enum class Pattern { SchemeAddress, WwwAddress, BareAddress, MailAddress, PhoneNumber };
constexpr std::array kPatterns{Pattern::SchemeAddress, Pattern::WwwAddress, Pattern::BareAddress, Pattern::MailAddress,
                               Pattern::PhoneNumber};

// A match may not continue a word, a path or a number it is part of.
const QString notAfterWordOrPath = u"(?<![\\w@.%+\\-/:])"_s;
const QString addressTail = u"(?:[/?#][^\\s<>\"]*)?"_s;
const QString label = u"[a-z0-9\\-]+"_s;
// Top-level domains common enough to take a bare "name.tld" for a web address.
const QString commonTopLevelDomains = u"(?:com|org|net|edu|gov|mil|int|info|biz|io|eu|us|uk|de|fr|ca|au|jp|ch|nl)"_s;

QString patternText(Pattern pattern)
{
    switch (pattern) {
    case Pattern::SchemeAddress:
        return u"(?<![\\w.+\\-])(?:https?|ftp)://[^\\s<>\"]+"_s;
    case Pattern::WwwAddress:
        return notAfterWordOrPath + u"www\\.%1(?:\\.%1)+"_s.arg(label) + addressTail;
    case Pattern::BareAddress:
        return notAfterWordOrPath + u"%1(?:\\.%1)*\\.%2(?![\\w@\\-]|\\.[a-z0-9])"_s.arg(label, commonTopLevelDomains)
            + addressTail;
    case Pattern::MailAddress:
        return u"(?<![\\w.%+\\-])[a-z0-9._%+\\-]+@%1(?:\\.%1)*\\.[a-z]{2,}(?![\\w\\-])"_s.arg(label);
    case Pattern::PhoneNumber:
        return u"(?<![\\w+.\\-/])(?:"
               // international: +CC and two to six groups, an area code maybe in parentheses
               "\\+\\d{1,3}(?:[ .\\-]?(?:\\(\\d{1,4}\\)|\\d{1,4})){2,6}"
               // North American, with or without the leading 1
               "|(?:1[ .\\-])?(?:\\(\\d{3}\\) ?|\\d{3}[ .\\-])\\d{3}[ .\\-]\\d{4}"
               // local
               "|\\d{3}-\\d{4}"
               ")(?!\\w|[.\\-/]\\d)"_s;
    }
    return {};
}

const QRegularExpression &expression(Pattern pattern)
{
    // One compiled set per thread: pages are prepared on several threads at once.
    thread_local const std::array expressions = [] {
        std::array<QRegularExpression, kPatterns.size()> compiled;
        for (const Pattern pattern : kPatterns)
            compiled[std::size_t(pattern)] = QRegularExpression(
                patternText(pattern), QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        return compiled;
    }();
    return expressions[std::size_t(pattern)];
}

// A web address ends before trailing punctuation of the sentence around it, and before a
// closing bracket that it did not open. The brackets are counted once, so a long tail of
// punctuation is trimmed in linear time.
qsizetype trimmedAddressLength(QStringView address)
{
    qsizetype unclosedParentheses = address.count(u'(') - address.count(u')');
    qsizetype unclosedBrackets = address.count(u'[') - address.count(u']');
    qsizetype length = address.size();
    while (length > 0) {
        const QChar last = address[length - 1];
        if (last == u')' && unclosedParentheses < 0)
            ++unclosedParentheses;
        else if (last == u']' && unclosedBrackets < 0)
            ++unclosedBrackets;
        else if (!QStringView(u".,;:!?'\"").contains(last))
            break;
        --length;
    }
    return length;
}

qsizetype digitCount(QStringView text)
{
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

std::optional<qbpdf::DetectedLink> detectedLink(Pattern pattern, const QRegularExpressionMatch &match)
{
    using Kind = qbpdf::DetectedLink::Kind;
    QStringView found = match.capturedView();
    const qsizetype start = match.capturedStart();
    switch (pattern) {
    case Pattern::SchemeAddress:
    case Pattern::WwwAddress:
    case Pattern::BareAddress: {
        found = found.first(trimmedAddressLength(found));
        const QString address = found.toString();
        const QUrl url(pattern == Pattern::SchemeAddress ? address : u"http://"_s + address);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        return qbpdf::DetectedLink{Kind::Link, {start, found.size()}, url, {}};
    }
    case Pattern::MailAddress:
        return qbpdf::DetectedLink{Kind::Link, {start, found.size()}, QUrl(u"mailto:"_s + found.toString()), {}};
    case Pattern::PhoneNumber: {
        if (found.startsWith(u'+') && (digitCount(found) < 8 || digitCount(found) > 15))
            return std::nullopt;
        return qbpdf::DetectedLink{Kind::PhoneNumber, {start, found.size()}, {}, found.toString()};
    }
    }
    return std::nullopt;
}

}

QList<qbpdf::DetectedLink> qbpdf::DataDetector::matchesInString(const QString &text)
{
    QList<qbpdf::DetectedLink> candidates;
    for (const Pattern pattern : kPatterns) {
        auto matches = expression(pattern).globalMatch(text);
        while (matches.hasNext()) {
            if (auto link = detectedLink(pattern, matches.next()))
                candidates.append(*link);
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const qbpdf::DetectedLink &a, const qbpdf::DetectedLink &b) {
        return a.range.location != b.range.location ? a.range.location < b.range.location
                                                    : a.range.length > b.range.length;
    });
    QList<qbpdf::DetectedLink> kept;
    for (const qbpdf::DetectedLink &candidate : std::as_const(candidates)) {
        if (kept.isEmpty() || candidate.range.location >= kept.last().range.end())
            kept.append(candidate);
    }
    return kept;
}
