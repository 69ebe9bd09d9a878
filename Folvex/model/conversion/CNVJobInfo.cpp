/*
 * Reads a job's fields from the child elements of an XML element, and converts between seconds and
 * duration texts. Unreadable numbers and durations become 0 rather than an error, so callers
 * cannot tell them from a real 0. Durations are measured by adding their components to the current
 * time, which makes months and years depend on today's date.
 */
#include "model/conversion/CNVJobInfo.h"

#include "platform/XmlElementTree.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

// A component's number: scanned from just after the last separator that lies before the
// character preceding the designator at `position`; 0 when there is none.
qint64 componentAt(const QString &text, qsizetype position)
{
    if (position < 0)
        return 0;
    // In PT15M the M is at 4: the scan starts at 2, meets T at 1, and the number starts at 2. The
    // character just before the designator is not looked at, so in PTM the number starts at T and
    // reads as 0.
    qsizetype start = -1;
    for (qsizetype index = position - 2; index >= 0; --index) {
        if (!isDigit(text.at(index))) {
            start = index + 1;
            break;
        }
    }
    if (start < 0)
        return 0;
    qsizetype end = start;
    bool point = false;
    while (end < text.size() && isDigit(text.at(end)) && !(text.at(end) == u'.' && point)) {
        point = point || text.at(end) == u'.';
        ++end;
    }
    bool read = false;
    const double number = QLocale::c().toDouble(QStringView(text).mid(start, end - start), &read);
    if (!read || !std::isfinite(number))
        return 0;
    // The fraction is cut off, 2.5 giving 2; the limits keep the conversion to qint64 defined.
    return qint64(std::clamp(number, -1e15, 1e15));
}

} // namespace

CNVJobInfo CNVJobInfo::CNVJobInfoFrom(const XmlElement &element)
{
    // A missing child reads as empty text, which the number and duration readers turn into 0.
    const auto text = [&element](const QString &name) {
        const XmlElement *child = element.firstChild(name);
        return child ? child->text : QString();
    };
    CNVJobInfo info;
    info.JobId = text(u"JobId"_s);
    info.Metadata = text(u"Metadata"_s);
    info.JobTypeId = leadingNumber(text(u"JobTypeId"_s));
    info.EstimatedWorkTime = timeIntervalFromTimeSpan(text(u"EstimatedWorkTime"_s));
    info.PollInterval = timeIntervalFromTimeSpan(text(u"PollInterval"_s));
    info.Completeness = leadingNumber(text(u"Completeness"_s));
    info.State = text(u"State"_s);
    info.ResultCode = leadingNumber(text(u"ResultCode"_s));
    info.ResultMessage = text(u"ResultMessage"_s);
    return info;
}

QString CNVJobInfo::timeSpanFromTimeInterval(double seconds)
{
    // Everything goes into the seconds: 90.7 gives P0Y0M0DT0H0M90S.
    const qint64 whole = std::isfinite(seconds) ? qint64(std::clamp(seconds, -9e18, 9e18)) : 0;
    return u"P0Y0M0DT0H0M%1S"_s.arg(whole);
}

double CNVJobInfo::timeIntervalFromTimeSpan(const QString &timeSpan)
{
    const qsizetype time = timeSpan.indexOf(u'T');
    const qsizetype firstM = timeSpan.indexOf(u'M');
    const qint64 years = componentAt(timeSpan, timeSpan.indexOf(u'Y'));
    // M means months before the T and minutes after it: PT5M has its first M past the T, so months
    // stay 0.
    const qint64 months = (time < 0 || firstM < time) ? componentAt(timeSpan, firstM) : 0;
    const qint64 days = componentAt(timeSpan, timeSpan.indexOf(u'D'));
    const qint64 hours = componentAt(timeSpan, timeSpan.indexOf(u'H'));
    const qint64 minutes = time < 0 ? 0 : componentAt(timeSpan, timeSpan.indexOf(u'M', time));
    const qint64 seconds = componentAt(timeSpan, timeSpan.indexOf(u'S'));
    // Far beyond any date the calendar holds: such a duration reads as none.
    constexpr qint64 largest = 1'000'000'000;
    // The limit also keeps the int casts and the sum of seconds below from overflowing.
    if (std::max({std::abs(years), std::abs(months), std::abs(days), std::abs(hours), std::abs(minutes),
                  std::abs(seconds)})
        > largest)
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime then = now.addYears(int(years)).addMonths(int(months)).addDays(days)
                               .addSecs(hours * 3600 + minutes * 60 + seconds);
    return then.isValid() ? double(now.secsTo(then)) : 0;
}

bool CNVJobInfo::isTerminal() const
{
    return State == CNVJobStateCompleted || State == CNVJobStateFailed || State == CNVJobStateCancelled
        || State == CNVJobStateAbandoned;
}

QString CNVJobInfo::description() const
{
    // One arg() call takes all the texts, so a %1 inside Metadata is not replaced in turn.
    return u"CNVJobInfo: ID: %1, type: %2 meta:[%3]\n     \tState: %4, Result: %5 (%6), %7 complete\n     \tPoll: %8, Estimated: %9"_s
        .arg(JobId, QString::number(JobTypeId), Metadata, State, QString::number(ResultCode), ResultMessage,
             QString::number(Completeness), QString::number(PollInterval), QString::number(EstimatedWorkTime));
}

quint32 CNVJobInfo::leadingNumber(const QString &untrimmed)
{
    const QString text = untrimmed.trimmed();
    // isDigit() also accepts other scripts' digits, hence the ASCII test; 42abc gives 42 and -5
    // gives 0.
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    bool read = false;
    const qulonglong value = QStringView(text).left(end).toULongLong(&read);
    // 5000000000 is limited to 4294967295, but a number too long for qulonglong fails to read and
    // gives 0.
    return read ? quint32(std::min<qulonglong>(value, 0xFFFFFFFFu)) : 0;
}
