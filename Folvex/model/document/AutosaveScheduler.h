#pragma once

#include "model/document/AutosavePolicy.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class RZPDFDocument;

// Autosaves one document in place a while after it was changed, as AutosavePolicy allows: a
// postponed or failed autosave tries again after the same delay, and the document stays edited
// until one succeeds. A document without a file of its own (new, or made from an image) is not
// autosaved: its first save asks for a name. Main thread.
class AutosaveScheduler : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { saved, postponed, notNeeded, failed };
    static constexpr int kDelayMilliseconds = 15000;

    // `enableAutosaves` reads the preference of that name.
    AutosaveScheduler(std::shared_ptr<RZPDFDocument> document, std::function<bool()> enableAutosaves,
                      AutosavePolicy policy = AutosavePolicy(), QObject *parent = nullptr);

    // Called when the document changed: starts the delay unless the policy postpones.
    void scheduleAutosaving();
    bool isScheduled() const { return m_timer.isActive(); }
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    // The autosave the delay ends in.
    Outcome autosave();

private:
    std::weak_ptr<RZPDFDocument> m_document;
    std::function<bool()> m_enableAutosaves;
    AutosavePolicy m_policy;
    QTimer m_timer;
};
