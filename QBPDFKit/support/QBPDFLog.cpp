/*
 * Sends each line to the qbpdfkit logging category at info level, unquoted.
 */
#include <QBPDFKit/support/QBPDFLog.h>

Q_LOGGING_CATEGORY(qbpdfkitLog, "qbpdfkit")

void QBPDFLog(const QString &line)
{
    qCInfo(qbpdfkitLog).noquote() << line;
}
