/*
 * Decides whether an autosave may go ahead, first when it is scheduled and again when it is due.
 * Both decisions read the caller's Activity and measure script age with the injected clock. The
 * forcing count is shared by the whole process and overrides a preference that is off.
 */
#include "model/document/AutosavePolicy.h"

#include "platform/QBLogging.h"

#include <mutex>

namespace {

std::mutex forcingMutex;
// A count rather than a flag, so that with two nested callers the first to end leaves forcing on.
qint64 forcingCount = 0;

} // namespace

bool AutosavePolicy::autosavesInPlace(bool enableAutosavesPreference)
{
    const std::lock_guard guard(forcingMutex);
    return forcingCount > 0 || enableAutosavesPreference;
}

void AutosavePolicy::beginForcingAutosaveInPlace()
{
    const std::lock_guard guard(forcingMutex);
    ++forcingCount;
}

void AutosavePolicy::endForcingAutosaveInPlace()
{
    const std::lock_guard guard(forcingMutex);
    // An end without its begin would take the count to -1, and the next begin would then force
    // nothing.
    --forcingCount;
}

qint64 AutosavePolicy::millisecondsSince(const QDateTime &time) const
{
    return time.msecsTo(m_clock());
}

AutosavePolicy::Decision AutosavePolicy::scheduleAutosaving(Activity &activity, bool enableAutosavesPreference) const
{
    // With autosave in place off, activity is not consulted and the script time stays set.
    if (!autosavesInPlace(enableAutosavesPreference))
        return Decision::proceed;
    if (activity.timeOfLastAppleScriptPagesChange) {
        // Exactly 60 seconds is still too soon here.
        if (millisecondsSince(*activity.timeOfLastAppleScriptPagesChange) > kScriptQuietSeconds * 1000) {
            activity.timeOfLastAppleScriptPagesChange.reset();
            return Decision::proceed;
        }
        QBLogging::write(QStringLiteral("Postponing autosave due to AppleScript activity"));
        return Decision::postpone;
    }
    if (activity.performingOCR) {
        QBLogging::write(QStringLiteral("Postponing autosave due to OCR"));
        return Decision::postpone;
    }
    if (activity.performingPrint || activity.performingExport) {
        QBLogging::write(QStringLiteral("Postponing autosave due to Printing or export"));
        return Decision::postpone;
    }
    return Decision::proceed;
}

AutosavePolicy::Decision AutosavePolicy::autosave(const Activity &activity) const
{
    // Strictly less, unlike scheduling: at exactly 60000 ms this lets the write proceed while
    // scheduleAutosaving still postpones. Export is not tested here.
    const bool recentScriptChange = activity.timeOfLastAppleScriptPagesChange
        && millisecondsSince(*activity.timeOfLastAppleScriptPagesChange) < kScriptQuietSeconds * 1000;
    // Printing blocks it too: a print job may have pages in the live list that are not the
    // document's.
    return recentScriptChange || activity.performingOCR || activity.performingPrint ? Decision::postpone
                                                                                    : Decision::proceed;
}
