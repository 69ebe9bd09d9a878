#pragma once

#include <QIntValidator>
#include <QString>
#include <optional>

// What the Go to Page sheet accepts: a whole page number from 1 to the document's page count,
// nothing else (no 0, no fractions, no text, nothing beyond the last page). The sheet and
// folvexdoc ask the same formatter. Main thread.
class GotoPageNumberFormatter
{
public:
    explicit GotoPageNumberFormatter(qint64 pageNumbers);

    qint64 pageNumbers() const { return m_pageNumbers; }
    const QIntValidator &validator() const { return m_validator; }
    // The one-based page number the text names, or none when the sheet refuses it.
    std::optional<qint64> pageNumberFor(const QString &text) const;

private:
    qint64 m_pageNumbers;
    QIntValidator m_validator;
};
