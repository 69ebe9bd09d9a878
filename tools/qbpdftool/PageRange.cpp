/*
 * Turns a page range given as text into a list of page numbers, checking each end against the page
 * count before it is used.
 */
#include "PageRange.h"

#include "ToolCommand.h"

namespace {

quint64 pageNumber(const QString &text, quint64 pageCount)
{
    bool ok = false;
    // In an empty document "z" becomes 0 and is refused by the range check below.
    const quint64 number = text == u"z" ? pageCount : text.toULongLong(&ok);
    if ((text != u"z" && !ok) || number < 1 || number > pageCount)
        throw ToolUsageError{QStringLiteral("page %1 is not in a document of %2 pages").arg(text).arg(pageCount)};
    return number;
}

} // namespace

namespace ToolArgs {

QList<quint64> pageNumbers(const QString &range, quint64 pageCount)
{
    QList<quint64> numbers;
    if (range.isEmpty()) {
        for (quint64 number = 1; number <= pageCount; ++number)
            numbers.append(number);
        return numbers;
    }
    for (const QString &part : range.split(u',')) {
        const QStringList ends = part.split(u'-');
        // A part without a dash has one element, which is both first and last.
        const quint64 first = pageNumber(ends.first(), pageCount);
        const quint64 last = pageNumber(ends.last(), pageCount);
        // A range may run backwards: "5-3" gives 5, 4, 3. Both ends are at least 1, so counting
        // down stops at 0 at the latest and the unsigned number cannot wrap.
        for (quint64 number = first; first <= last ? number <= last : number >= last; first <= last ? ++number : --number)
            numbers.append(number);
    }
    return numbers;
}

}
