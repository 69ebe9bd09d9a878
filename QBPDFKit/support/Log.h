#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qbpdf {
Q_DECLARE_LOGGING_CATEGORY(logCategory)
}

namespace qbpdf {
// Writes one diagnostic line of the engine through Qt's message handler (category
// "qbpdfkit"), so that hosts and tests can route or capture it. Inside a qbpdf::LogScope the
// line also goes to that document's diagnostics, which hold back a line repeated too often.
// Thread-safe; never throws.
void logLine(const QString &line);
} // namespace qbpdf
