/*
 * Builds log lines from a time, a method and a line number, and sends them through Qt's info
 * messages.
 */
#include "platform/QBLogging.h"

#include <QDebug>
#include <QTime>

using namespace Qt::StringLiterals;

void QBLogging::log(const QString &message, int lineNumber, const char *, const char *methodName)
{
    write(line(QTime::currentTime().toString(u"HH:mm:ss.zzz"), message, lineNumber, methodName));
}

QString QBLogging::line(const QString &time, const QString &message, int lineNumber, const char *methodName)
{
    return time + QString::fromUtf8(methodName) + u':' + QString::number(lineNumber) + u" - "_s + message;
}

void QBLogging::write(const QString &line)
{
    // Without noquote, QDebug would put the line in quotes and escape it.
    qInfo().noquote() << line;
}
