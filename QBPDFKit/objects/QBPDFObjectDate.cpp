/*
 * Converts between PDF date strings and QDateTime. Parsing reads fields from left to right, fills
 * missing ones with defaults and returns UTC; writing keeps the offset of the given time. The
 * object itself stores only the string, so dateValue() parses it on each call.
 */
#include <QBPDFKit/objects/QBPDFObjectDate.h>

#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include "support/Log.h"

#include <QTimeZone>

QBPDFObjectDate::QBPDFObjectDate(const QByteArray &bytes, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
    : QBPDFObjectString(bytes, true, document)
{
}

namespace {

bool isDigits(QStringView text)
{
    // isDigit() also accepts digits of other scripts, so the upper bound keeps this to ASCII.
    // Empty text is not a number.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return !text.isEmpty();
}

// Reads two digits at `position`, optionally followed by an apostrophe; -1 when absent.
int readOffsetPart(const QString &text, qsizetype &position)
{
    if (position + 2 > text.size() || !isDigits(QStringView(text).mid(position, 2)))
        return -1;
    const int value = QStringView(text).mid(position, 2).toInt();
    position += 2;
    if (position < text.size() && text[position] == u'\'')
        ++position;
    return value;
}

}

// Needs at least a four-digit year, with or without "D:", and otherwise returns a null date. For
// example, "D:20240315103000+02'00'" has an offset of 7200 seconds and gives 08:30:00 UTC on 15
// March 2024.
QDateTime QBPDFObjectDate::dateFromPDFString(const QString &text)
{
    const qsizetype base = text.startsWith(QStringLiteral("D:")) ? 2 : 0;
    if (text.size() - base < 4 || !isDigits(QStringView(text).mid(base, 4)))
        return {};
    const int year = QStringView(text).mid(base, 4).toInt();
    int fields[5] = {1, 1, 0, 0, 0}; // month, day, hour, minute, second
    qsizetype position = base + 4;
    // Stops at the first missing field, so "D:2024" means midnight on 1 January.
    for (int &field : fields) {
        if (position + 2 > text.size() || !isDigits(QStringView(text).mid(position, 2)))
            break;
        field = QStringView(text).mid(position, 2).toInt();
        position += 2;
    }
    int offsetSeconds = 0;
    if (position < text.size()) {
        const QChar sign = text[position];
        if (sign == u'+' || sign == u'-') {
            ++position;
            // Hours must be read before minutes, since each call moves the position. An absent
            // part comes back as -1 and counts as 0.
            const int hours = std::max(readOffsetPart(text, position), 0);
            const int minutes = std::max(readOffsetPart(text, position), 0);
            offsetSeconds = (sign == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
        } else if (sign != u'Z') {
            qbpdf::logLine(QStringLiteral("Unexpected UT offset in date string"));
        }
    }
    // Out-of-range fields (month 13, day 0) carry over into the next larger unit.
    const QDate date = QDate(year, 1, 1).addMonths(fields[0] - 1).addDays(fields[1] - 1);
    const qint64 seconds = qint64(fields[2]) * 3600 + qint64(fields[3]) * 60 + fields[4];
    const QDateTime local(date, QTime(0, 0), QTimeZone(offsetSeconds));
    return local.addSecs(seconds).toUTC();
}

QDateTime QBPDFObjectDate::dateFromPDFString(const QBPDFObjectPtr &object)
{
    return dateFromPDFString(QBPDFStringValueOf(object));
}

// An offset of -12600 seconds gives 3 hours and 30 minutes, written "-03'30'". Zero is written
// "Z00'00'", which the parser reads back as UTC because it ignores what follows the Z.
QString QBPDFObjectDate::pdfStringFromDate(const QDateTime &date)
{
    const int offset = date.offsetFromUtc();
    const QChar sign = offset < 0 ? u'-' : (offset > 0 ? u'+' : u'Z');
    const int magnitude = std::abs(offset);
    return date.toString(QStringLiteral("'D:'yyyyMMddHHmmss"))
        + QStringLiteral("%1%2'%3'").arg(sign).arg(magnitude / 3600, 2, 10, QLatin1Char('0')).arg((magnitude % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QDateTime QBPDFObjectDate::dateValue() const
{
    return dateFromPDFString(stringValue());
}

QBPDFObjectPtr QBPDFObjectDate::copy() const
{
    auto duplicate = std::make_shared<QBPDFObjectDate>(stringData());
    copyStringInto(*duplicate);
    return duplicate;
}

std::shared_ptr<QBPDFObjectDate> QBPDFMakeDate(const QDateTime &date)
{
    return std::make_shared<QBPDFObjectDate>(QBPDFObjectDate::pdfStringFromDate(date).toLatin1());
}
