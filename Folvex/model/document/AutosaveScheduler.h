#pragma once

#include "model/document/AutosavePolicy.h"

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
//
// Before the first autosave in place after a real save (or the read), the file as the user
// saved it is kept aside in the autosave folder, so that closing without saving, or reverting,
// gives that version back (restoreLastSavedVersion); a real save lets it go. From the first
// change until the window closes the file as it was opened is kept as well ("Last Opened",
// restoreOpenedVersion), in this run's folder of OpenedCopyFolder. Either is a clone of the file
// where the file system allows, else one copy of it, never a read of the document, and never a
// second name for the file, which a program writing the file in place would change too. When a
// version cannot be kept, autosave writes a backup copy instead of writing over the file, and
// says so once. Main thread.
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

    // The folder of the backup copies and of the versions kept aside: this run's folder of
    // OpenedCopyFolder, so that a run that does not end normally leaves them where the next
    // start offers them. Empty when it cannot be made.
    static QString autosaveFolder();

    // Called when the document changed: starts the delay unless it runs already or the policy
    // postpones, so that steady editing still autosaves once per delay. Meanwhile the write
    // queue's thread does what the rewrite can have done ahead: it reads the document's file
    // into memory, parses the pages and scans the objects the rewrite copies through.
    void scheduleAutosaving();
    bool isScheduled() const { return m_timer.isActive(); }
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    // The autosave the delay ends in: `writing` once the bytes are made and on their way to
    // disk (`finished` then says saved or failed), else why nothing is written.
    Outcome autosave();
    // The program ends without asking (a signal): the changes are written now as autosave
    // writes them, whatever postpones autosave, and are on disk when this returns. True when
    // they are kept (or there were none).
    bool keepChangesBeforeExit();
    // The backup copy last written; empty when there is none.
    QString autosavedContentsPath() const { return m_autosavedContentsPath; }
    // Removes the backup copy: the document was saved, or closed without saving.
    void discardAutosavedContents();

    // Asked before each autosave in place: false while the file may hold another program's
    // version that the document has not taken yet (the autosave then waits).
    void setMayWriteInPlace(std::function<bool()> check) { m_mayWriteInPlace = std::move(check); }
    // Changes that no real save holds: the document is edited, or autosave wrote over the file
    // since the last save.
    bool hasUnsavedChanges() const;
    // The file as last saved, kept aside while autosave in place writes over it; empty when none.
    QString lastSavedVersionPath() const { return m_lastSavedVersionPath; }
    // Puts the version kept aside back in place of the file, once every write on its way has
    // landed; true also when nothing was kept.
    bool restoreLastSavedVersion();
    // Drops the version kept aside: a real save, or another program's version, replaced it.
    void forgetLastSavedVersion();
    // The file as it was opened, kept from the first change while the scheduler lives (its
    // window is open); empty until then or when it could not be kept.
    QString openedVersionPath() const { return m_openedVersionPath; }
    // Puts the file as it was opened back in place of the file, once every write on its way has
    // landed; the version the user saved since is kept aside first. The copy stays kept. False
    // when nothing was kept or it could not be put back.
    bool restoreOpenedVersion();

Q_SIGNALS:
    void finished(AutosaveScheduler::Outcome outcome);
    // A version of the file could not be kept (at `path`), so autosave does not write over the
    // file: reported once for the document.
    void keepingFailed(const QString &path);

private:
    // The delay ended: autosaves, or starts the delay again when it must wait or failed.
    void autosaveWhenDue();
    // Writes the changes in place or as a backup copy, one write at a time.
    Outcome write(RZPDFDocument &document);
    // Where a backup copy of the document goes: the one written before, else a new name.
    QString backupPath(const RZPDFDocument &document) const;
    void writeEnded(bool written, bool inPlace, const QString &path);
    enum class Kept { opened, lastSaved };
    QString &keptPath(Kept kind) { return kind == Kept::opened ? m_openedVersionPath : m_lastSavedVersionPath; }
    // Whether the file as last saved is kept aside (or there is no file to keep); a copy across
    // file systems is made on the write queue, and the autosave waits for it.
    bool keepLastSavedVersion(const QString &filePath);
    // The same for the file as it was opened.
    bool keepOpenedVersion(const RZPDFDocument &document);
    // Keeps `from` at `to`: a clone or a small file's copy now (true), else a copy on the write
    // queue (false, keepingEnded tells), else a failure (false).
    bool keepCopy(const QString &from, const QString &to, Kept kind);
    void keepingEnded(Kept kind, const QString &copyPath, bool copied, bool stale);
    void keepingFailedFor(Kept kind, const QString &path);

    std::weak_ptr<RZPDFDocument> m_document;
    std::function<bool()> m_enableAutosaves;
    AutosavePolicy m_policy;
    // A child of the scheduler's, so that a test can see how much of the delay is left.
    QTimer m_timer{this};
    bool m_writing = false;
    QString m_autosavedContentsPath;
    std::function<bool()> m_mayWriteInPlace;
    QString m_lastSavedVersionPath;
    bool m_keeping = false;
    // Nothing could be kept aside since the last real save: autosave writes backup copies.
    bool m_keepingFailed = false;
    QString m_openedVersionPath;
    // The file as opened could not be kept: autosave never writes over the file.
    bool m_keepingOpenedFailed = false;
    bool m_toldKeepingFailed = false;
    // An autosave waits for a copy on its way; it is written once the copy is kept.
    bool m_writeWaitsForKeeping = false;
    // The file may differ from the version opened: saved, reverted or read again since.
    bool m_savedSinceOpened = false;
    // Counts the real saves and outside changes that made a version kept aside stale.
    quint64 m_savedGeneration = 0;
    // The program is ending: nothing may wait for a later autosave.
    bool m_exiting = false;
};
