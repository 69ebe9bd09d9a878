/*
 * Stamps a console message with the current time and ends its line.
 */
#include "services/pageview/ConsoleLine.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

ConsoleLine ConsoleLine::formatForConsole(const QString &message, bool isError)
{
    return {QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss: "_s), message + u'\n', isError};
}
