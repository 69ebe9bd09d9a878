#pragma once

#include "model/document/AutosavePolicy.h"

#include <QBPDFKit/support/NotificationCenter.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class RZPDFDocument;

// Autosaves one document a while after it was changed, as AutosavePolicy allows. With autosave
// in place on, a document with a file of its own is written over that file; otherwise (the
// preference off, or a new document or one made from an image, whose first save asks for a
// name) a backup copy is written to the autosave folder and the document and its file stay as
// they are. The bytes are made on the main thread and written on a background thread, so the
// main thread never waits for the disk; `finished` reports the end. A postponed or failed
// autosave tries again after the same delay, and an autosave in place leaves the document
// edited until one succeeds. A real save or discardAutosavedContents removes the backup copy.
// Main thread.
class AutosaveScheduler : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { saved, postponed, notNeeded, failed, writing };
    Q_ENUM(Outcome)
    static constexpr int kDelayMilliseconds = 15000;

    // `enableAutosaves` reads the preference of that name.
    AutosaveScheduler(std::shared_ptr<RZPDFDocument> document, std::function<bool()> enableAutosaves,
                      AutosavePolicy policy = AutosavePolicy(), QObject *parent = nullptr);
    ~AutosaveScheduler() override;

    // The folder of the backup copies, in the user's application data.
    static QString autosaveFolder();

    // Called when the document changed: starts the delay unless the policy postpones.
    void scheduleAutosaving();
    bool isScheduled() const { return m_timer.isActive(); }
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    // The autosave the delay ends in: `writing` once the bytes are made and on their way to
    // disk (`finished` then says saved or failed), else why nothing is written.
    Outcome autosave();
    // The backup copy last written; empty when there is none.
    QString autosavedContentsPath() const { return m_autosavedContentsPath; }
    // Removes the backup copy: the document was saved, or closed without saving.
    void discardAutosavedContents();

Q_SIGNALS:
    void finished(AutosaveScheduler::Outcome outcome);

private:
    // Where a backup copy of the document goes: the one written before, else a new name.
    QString backupPath(const RZPDFDocument &document) const;
    void writeEnded(bool written, bool inPlace, const QString &path);

    std::weak_ptr<RZPDFDocument> m_document;
    std::function<bool()> m_enableAutosaves;
    AutosavePolicy m_policy;
    QTimer m_timer;
    bool m_writing = false;
    QString m_autosavedContentsPath;
    qbpdf::NotificationCenter::Token m_saveToken = 0;
};
