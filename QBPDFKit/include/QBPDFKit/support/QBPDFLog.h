#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(qbpdfkitLog)

// Writes one diagnostic line of the engine through Qt's message handler (category
// "qbpdfkit"), so that hosts and tests can route or capture it. Thread-safe; never throws.
QBPDFKIT_EXPORT void QBPDFLog(const QString &line);
