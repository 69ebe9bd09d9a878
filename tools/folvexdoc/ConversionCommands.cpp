#include "DocCommand.h"

#include "model/conversion/CNVJobInfo.h"

using namespace Qt::StringLiterals;

namespace {

// The seconds the conversion service means by a duration ("PT1M30S" → 90).
int runDuration(QStringList arguments, const OpenAnswers &)
{
    if (arguments.size() > 1)
        throw DocUsageError{u"cnv-duration takes one duration"_s};
    writeLine(QString::number(qint64(CNVJobInfo::timeIntervalFromTimeSpan(arguments.value(0)))));
    return 0;
}

// The duration the client sends for a number of seconds (100.7 → "P0Y0M0DT0H0M100S").
int runTimeSpan(QStringList arguments, const OpenAnswers &)
{
    bool read = false;
    const double seconds = arguments.value(0).toDouble(&read);
    if (arguments.size() != 1 || !read)
        throw DocUsageError{u"cnv-timespan takes a number of seconds"_s};
    writeLine(CNVJobInfo::timeSpanFromTimeInterval(seconds));
    return 0;
}

const DocCommand durationCommand("cnv-duration", "cnv-duration TEXT",
                                 "the seconds a conversion-service duration stands for", runDuration);
const DocCommand timeSpanCommand("cnv-timespan", "cnv-timespan S", "the conversion-service duration of S seconds",
                                 runTimeSpan);

} // namespace
