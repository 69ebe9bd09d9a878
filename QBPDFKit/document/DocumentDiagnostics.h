#pragma once

#include "support/LogSink.h"

#include <QHash>
#include <QList>
#include <mutex>

namespace qbpdf {

// What the engine logged while reading one document: the damage it met and how it went on.
// The document owns it and installs it with qbpdf::LogScope on its reading paths; the repaired
// attempts of one open share it, so it also tells what made the first attempt fail.
//
// A line repeated for the same document is recorded and written kRepeatLimit times, then once
// more as a summary, then no more. The records are bounded by kRecordedBytesLimit; past it,
// nothing more is recorded and new lines are written without being counted.
//
// Thread-safe: its own lock guards it, and it calls nothing outside itself while holding it.
class DocumentDiagnostics final : public LogSink
{
public:
    // Enough to see a pattern of damage; a broken file can otherwise repeat one line per object.
    static constexpr int kRepeatLimit = 20;
    static constexpr qsizetype kRecordedBytesLimit = qsizetype(1) << 20;

    std::optional<QString> take(const QString &line, const LogLocation &location) override;

    // The recorded lines in the order they were logged. Any thread.
    QList<Diagnostic> recorded() const;

private:
    // Whether the recorded texts reached kRecordedBytesLimit. Caller holds m_lock.
    bool isFull() const;
    void record(const QString &text, const LogLocation &location);

    mutable std::mutex m_lock;
    QList<Diagnostic> m_recorded;
    QHash<QString, int> m_timesLogged;
    qsizetype m_recordedBytes = 0;
};

}
