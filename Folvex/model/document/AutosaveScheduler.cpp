#include "model/document/AutosaveScheduler.h"

#include "model/document/RZPDFDocument.h"

AutosaveScheduler::AutosaveScheduler(std::shared_ptr<RZPDFDocument> document, std::function<bool()> enableAutosaves,
                                     AutosavePolicy policy, QObject *parent)
    : QObject(parent), m_document(document), m_enableAutosaves(std::move(enableAutosaves)), m_policy(std::move(policy))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const Outcome outcome = autosave();
        if (outcome == Outcome::postponed || outcome == Outcome::failed)
            m_timer.start();
    });
}

void AutosaveScheduler::scheduleAutosaving()
{
    const auto document = m_document.lock();
    if (!document || !AutosavePolicy::autosavesInPlace(m_enableAutosaves()))
        return;
    if (m_policy.scheduleAutosaving(document->autosaveActivity(), m_enableAutosaves()) == AutosavePolicy::Decision::proceed)
        m_timer.start();
}

AutosaveScheduler::Outcome AutosaveScheduler::autosave()
{
    const auto document = m_document.lock();
    if (!document || !document->isDocumentEdited() || document->saveNeedsName()
        || !AutosavePolicy::autosavesInPlace(m_enableAutosaves()))
        return Outcome::notNeeded;
    if (m_policy.autosave(document->autosaveActivity()) == AutosavePolicy::Decision::postpone)
        return Outcome::postponed;
    return document->writeSafelyToURL(document->fileURL(), SaveOperation::autosaveInPlace, {}) ? Outcome::saved
                                                                                                 : Outcome::failed;
}
