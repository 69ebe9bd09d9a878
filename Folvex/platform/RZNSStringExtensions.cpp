/*
 * Compares, searches, rewrites and parses strings in free functions that share no state and leave
 * their arguments unchanged, with the hexadecimal parse built on a digit helper that answers -1
 * for a non-digit.
 */
#include "platform/RZNSStringExtensions.h"

#include <algorithm>

namespace {

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

namespace RZNSStringExtensions {

bool isEqualToStringIgnoreCase(const QString &string, const QString &other)
{
    return string.compare(other, Qt::CaseInsensitive) == 0;
}

bool containsCR(const QString &string)
{
    return std::any_of(string.crbegin(), string.crend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
}

QString stringByReplacing(const QString &string, const QString &target, const QString &replacement)
{
    // An empty target must leave here: it would be found at `from` without moving it on, and the
    // loop below would never end.
    if (target.isEmpty() || !string.contains(target))
        return string;
    QString result;
    qsizetype from = 0;
    for (qsizetype found = string.indexOf(target); found >= 0; found = string.indexOf(target, from)) {
        result += QStringView(string).mid(from, found - from);
        result += replacement;
        from = found + target.size();
    }
    result += QStringView(string).mid(from);
    return result;
}

bool boolValue(const QString &string)
{
    const QString lower = string.toLower();
    return lower == u"yes" || lower == u"true";
}

QString trim(const QString &string)
{
    return string.trimmed();
}

quint64 longValueFromHex(const QString &string)
{
    quint64 value = 0;
    for (const QChar c : string) {
        const int digit = hexDigit(c.unicode());
        if (digit < 0)
            return ~quint64(0);
        // For "1F" the value goes 1, then 16 | 15 = 31; sixteen F digits give the same all ones as
        // a bad character.
        value = (value << 4) | quint64(digit);
    }
    return value;
}

} // namespace RZNSStringExtensions
