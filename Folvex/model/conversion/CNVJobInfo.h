#pragma once

#include <QString>

struct XmlElement;

// Job states the conversion service writes in State.
inline const QString CNVJobStateCreated = QStringLiteral("Created");
inline const QString CNVJobStateStarted = QStringLiteral("Started");
inline const QString CNVJobStateRunning = QStringLiteral("Running");
inline const QString CNVJobStateCompleted = QStringLiteral("Completed");
inline const QString CNVJobStateFailed = QStringLiteral("Failed");
inline const QString CNVJobStateCancelled = QStringLiteral("Cancelled");
inline const QString CNVJobStateAbandoned = QStringLiteral("Abandoned");

// One conversion job as a GetJobInfo reply describes it, and the service's durations
// ("P0Y0M0DT0H1M30S") both ways. A value; any thread.
struct CNVJobInfo
{
    QString JobId;
    QString Metadata;
    quint32 JobTypeId = 0;
    qint32 JobPriority = 0;
    double EstimatedWorkTime = 0; // seconds
    double PollInterval = 0;      // seconds
    quint32 Completeness = 0;     // percent
    QString State;
    quint32 ResultCode = 0;
    QString ResultMessage;

    // The record of a GetJobInfoResult element; missing elements leave their fields empty or 0.
    static CNVJobInfo CNVJobInfoFrom(const XmlElement &element);
    // "P0Y0M0DT0H0M%ldS" with the seconds truncated.
    static QString timeSpanFromTimeInterval(double seconds);
    // The seconds from now until now plus the duration, in the local Gregorian calendar
    // (years and months count their real lengths from today); 0 for text that is no duration.
    static double timeIntervalFromTimeSpan(const QString &timeSpan);
    // Whether the job has ended (completed, failed, cancelled or abandoned).
    bool isTerminal() const;
    // The record as one log text.
    QString description() const;
    // The leading decimal integer of a text; 0 when there is none.
    static quint32 leadingNumber(const QString &text);
};
