#include "support/Log.h"

#include "support/LogScope.h"

namespace qbpdf {
Q_LOGGING_CATEGORY(logCategory, "qbpdfkit")
}

void qbpdf::logLine(const QString &line)
{
    // The document's sink sees the line first, so that it can hold back a line repeated too often.
    if (const std::optional<QString> written = qbpdf::LogScope::route(line))
        qCInfo(qbpdf::logCategory).noquote() << *written;
}
