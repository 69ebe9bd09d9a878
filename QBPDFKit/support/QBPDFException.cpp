/*
 * Builds the exception text as "name: reason" and keeps both parts separately.
 */
#include <QBPDFKit/support/QBPDFException.h>

qbpdf::NamedException::NamedException(const char *name, const QString &reason)
    : std::runtime_error(QStringLiteral("%1: %2").arg(QLatin1String(name), reason).toStdString())
    , m_name(name)
    , m_reason(reason)
{
}
