/*
 * Counts and records logged lines, and answers what should be written: the line, a summary, or
 * nothing.
 */
#include "document/DocumentDiagnostics.h"

namespace qbpdf {

std::optional<QString> DocumentDiagnostics::take(const QString &line, const LogLocation &location)
{
    std::lock_guard guard(m_lock);
    const auto counted = m_timesLogged.find(line);
    if (counted == m_timesLogged.end()) {
        // Leaving the line uncounted also keeps m_timesLogged from growing.
        if (isFull())
            return line;
        m_timesLogged.insert(line, 1);
        record(line, location);
        return line;
    }
    int &times = counted.value();
    // With a limit of 20, calls 1 to 20 return the line, call 21 raises the count to 21 and
    // returns the summary, and later calls stop here.
    if (times > kRepeatLimit)
        return std::nullopt; // the summary went out before
    ++times;
    if (times <= kRepeatLimit) {
        record(line, location);
        return line;
    }
    const QString summary = QStringLiteral("%1 ... repeated %2 times; further repeats are not logged")
                                .arg(line, QString::number(kRepeatLimit));
    record(summary, location);
    return summary;
}

QList<Diagnostic> DocumentDiagnostics::recorded() const
{
    std::lock_guard guard(m_lock);
    return m_recorded;
}

bool DocumentDiagnostics::isFull() const
{
    return m_recordedBytes >= kRecordedBytesLimit;
}

void DocumentDiagnostics::record(const QString &text, const LogLocation &location)
{
    // Checked before adding, so the last record may carry the total past the limit.
    if (isFull())
        return;
    m_recorded.append({text, location});
    m_recordedBytes += qsizetype(sizeof(Diagnostic)) + text.size() * qsizetype(sizeof(QChar));
}

}
