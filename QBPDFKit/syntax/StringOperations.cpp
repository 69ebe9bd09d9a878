/*
 * Compares, trims, folds and converts text, keeping no state between calls. The comparison walks
 * two strings together and hands over to a digit-run helper wherever both stand at a digit; that
 * helper moves the two positions itself. Trimming white space is the general trim with a fixed
 * test. The hexadecimal reader works on UTF-8 bytes, so a character outside ASCII takes up two or
 * more places in the pairs.
 */
#include "syntax/StringOperations.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

namespace qbpdf {

namespace {

bool isDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Compares the digit runs starting at a[i] and b[j] by value and moves both past their run.
int compareDigitRuns(QStringView a, qsizetype &i, QStringView b, qsizetype &j)
{
    // Skips the zeros in front, then takes the digits up to the run's end. A run of zeros gives an
    // empty view, which the length test below ranks under any other value.
    auto significantRun = [](QStringView text, qsizetype &position) {
        while (position < text.size() && text[position] == u'0')
            ++position;
        const qsizetype start = position;
        while (position < text.size() && isDecimalDigit(text[position]))
            ++position;
        return text.sliced(start, position - start);
    };
    const QStringView left = significantRun(a, i);
    const QStringView right = significantRun(b, j);
    // With the front zeros gone, more digits mean a larger number, so nothing is converted and no
    // run is too long to compare.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

} // namespace

int compareNumeric(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDecimalDigit(a[i]) && isDecimalDigit(b[j])) {
            if (const int order = compareDigitRuns(a, i, b, j))
                return order;
            // Both positions are already past their runs, which may differ in length: "007a" and
            // "7a" go on at 3 and 1 and end equal.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

QString stringByTrimmingTrailingCharactersInSet(const QString &text, const std::function<bool(QChar)> &set)
{
    qsizetype end = text.size();
    while (end > 0 && set(text[end - 1]))
        --end;
    return text.first(end);
}

QString stringByTrimmingTrailingWhitespaceAndNewlineCharacters(const QString &text)
{
    return stringByTrimmingTrailingCharactersInSet(text, [](QChar c) { return c.isSpace(); });
}

QString stringByCombiningWhitespace(const QString &text)
{
    QString combined;
    combined.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inRun)
                combined += u' ';
            inRun = true;
        } else {
            combined += c;
            inRun = false;
        }
    }
    return combined;
}

QByteArray dataFromHexString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray data;
    data.reserve((utf8.size() + 1) / 2);
    for (qsizetype i = 0; i < utf8.size(); i += 2) {
        int value = 0;
        // The bound lets an odd last character stand alone: "ABC" gives 0xAB, then 0x0C.
        for (qsizetype k = i; k < std::min(i + 2, utf8.size()); ++k) {
            const int nibble = hexDigitValueOrInvalid(utf8[k]);
            if (nibble < 0)
                break;
            value = value * 16 + nibble;
        }
        data.append(char(value));
    }
    return data;
}

Range wholeRange(const QString &text)
{
    return {0, text.size()};
}

} // namespace qbpdf
