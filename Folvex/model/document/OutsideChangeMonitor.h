#pragma once

#include <QDateTime>
#include <QFile>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class RZPDFDocument;

// Notices when another program changes or moves the document's file. A change reloads a
// document without unsaved changes silently and, for one with unsaved changes, asks first
// (revertQuestionRaised; the UI shows "Document was modified" and answers with answerRevert).
// A file renamed or moved to another folder of its file system is followed through a handle
// kept open on it. The document's own saves are
// recognised by the file's size, modification time and inode recorded after each write, and
// the watch is set up again after each atomic replace. Main thread.
class OutsideChangeMonitor : public QObject
{
    Q_OBJECT
public:
    // What identifies one version of a file.
    struct FileStamp
    {
        qint64 size = 0;
        QDateTime modified;
        quint64 inode = 0;
        bool operator==(const FileStamp &) const = default;
        // None when nothing is at the path.
        static std::optional<FileStamp> of(const QString &path);
    };
    enum class Action { none, reload, askToRevert, lookForMove };
    // Another program's write comes as several changes (a shell redirection empties the file
    // first): the file is looked at once it has been quiet this long.
    static constexpr int kSettleMilliseconds = 200;
    // What a look at the file finds to do: nothing while the question is up or when the file is
    // the version known, a search when it is gone, else a reload or the question.
    static Action decide(const std::optional<FileStamp> &known, const std::optional<FileStamp> &current,
                         bool askingToRevert, bool documentEdited);

    explicit OutsideChangeMonitor(std::shared_ptr<RZPDFDocument> document, QObject *parent = nullptr);

    QString watchedPath() const { return m_path; }
    bool isAskingToRevert() const { return m_askingToRevert; }
    // What counts as unsaved changes when the file changes; the document's edited state unless
    // set (an autosave in place leaves changes no real save holds).
    void setUnsavedChangesCheck(std::function<bool()> check) { m_unsavedChanges = std::move(check); }
    // The file is the version known (or there is none) and no question is up: writing over it
    // loses nothing of another program's.
    bool fileIsAsKnown() const;
    // We wrote the file ourselves outside a save (a version put back): it is the version known.
    void noteOwnWrite() { watch(m_path); }
    // Looks at the file now (the watcher calls it; tests may too).
    void fileMayHaveChanged();
    // The answer to revertQuestionRaised: load the new version, or keep the document's changes.
    void answerRevert(bool loadNewVersion);

Q_SIGNALS:
    // The file changed while the document has unsaved changes.
    void revertQuestionRaised();
    // The document is about to be read again from its file: nothing may keep its objects.
    void aboutToReload();
    // The document was reloaded from its file, or now belongs to the file's new path.
    void reloaded();
    void moved(const QString &newPath);

private:
    void watch(const QString &path);
    // Where the file that was watched is now, if it still exists.
    std::optional<QString> movedPath() const;

    std::weak_ptr<RZPDFDocument> m_document;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
    QFile m_handle;
    std::optional<FileStamp> m_known;
    bool m_askingToRevert = false;
    std::function<bool()> m_unsavedChanges;
};
