#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

// When an autosave may run. Autosave in place is on while the preference "enableAutosaves" is,
// or while any caller holds the process-wide forcing count. Scheduling is postponed, with a log
// line, for 60 seconds after a script changed the pages and while OCR, printing or export runs;
// an autosave that starts anyway is postponed (not reported done: the document stays edited
// and tries again) while a script change is under 60 seconds old, OCR runs or a print job
// runs. Pure apart from the clock it is given; main thread, the forcing count any thread.
class AutosavePolicy
{
public:
    using Clock = std::function<QDateTime()>;
    enum class Decision { proceed, postpone };
    // What runs in a document that autosave waits for.
    struct Activity
    {
        std::optional<QDateTime> timeOfLastAppleScriptPagesChange;
        bool performingOCR = false;
        bool performingPrint = false;
        bool performingExport = false;
    };
    static constexpr qint64 kScriptQuietSeconds = 60;

    explicit AutosavePolicy(Clock clock = &QDateTime::currentDateTimeUtc) : m_clock(std::move(clock)) { }

    static bool autosavesInPlace(bool enableAutosavesPreference);
    // Calls must be paired; they nest.
    static void beginForcingAutosaveInPlace();
    static void endForcingAutosaveInPlace();

    // Whether to schedule an autosave now; clears the script time once it is over 60 seconds old.
    Decision scheduleAutosaving(Activity &activity, bool enableAutosavesPreference) const;
    // Whether an autosave that is due may write.
    Decision autosave(const Activity &activity) const;

private:
    qint64 millisecondsSince(const QDateTime &time) const;

    Clock m_clock;
};
