#pragma once

#include "model/document/SavePlan.h"
#include "ui/dialogs/DocumentModifiedAlert.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AutosaveScheduler;
class OutsideChangeMonitor;
class QWidget;
class RZPDFDocument;

// Save, Save As, Revert and the question on closing a changed document, for one document
// window; and the document's file while the window is open: autosave after changes, and a
// reload when another program changes the file (asking first, in "Document was modified", while
// there are unsaved changes). Every dialog is modal to the window and opened with open(), never
// a nested event loop: each command finishes in the dialog's answer and reports through its
// callback. A write that fails is reported in an alert, and the document stays as it was,
// changes and all. What the user last saved stays theirs: with autosave in place on, closing
// with "Don't Save" and Revert put that version back in place of the autosaved file.
// Main thread.
class DocumentFileCommands : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool succeeded)>;

    // `enableAutosaves` reads the preference "Save documents automatically".
    DocumentFileCommands(QWidget *window, std::shared_ptr<RZPDFDocument> document, std::function<bool()> enableAutosaves);

    // Runs before every write (the window remembers where the document was left).
    void setBeforeSave(std::function<void()> hook) { m_beforeSave = std::move(hook); }
    // What writes a TIFF chosen in the Save As dialog.
    void setTiffWriter(std::shared_ptr<const SaveFormatWriter> writer) { m_tiffWriter = std::move(writer); }

    // Saves in place; a document that never had a file (or came from a picture) asks for a name.
    void save(Done done = {});
    // Asks for a name in the dialog titled "Save As", then writes there.
    void saveAs(Done done = {});
    // Asks, then reads the file again as last saved, dropping the changes.
    void revert();
    bool canRevert() const;
    // Asks, then puts the file back as it was when the window opened it ("Last Opened", also
    // after autosave wrote over it) and reads it again.
    void revertToOpened();
    bool canRevertToOpened() const;
    // Changes that no save of the user holds (made since, or autosaved over the file since).
    bool hasUnsavedChanges() const;
    // Closing: a changed document asks Save / Don't Save / Cancel; `decided(true)` when the
    // window may close (saved, or the changes given up and the saved version back in place).
    void askToClose(Done decided);

    // The document's file name, as titles show it.
    static QString displayName(const RZPDFDocument &document);

    // The dialog or question up now (tests answer them).
    QFileDialog *saveDialog() const { return m_saveDialog; }
    QMessageBox *question() const { return m_question; }
    DocumentModifiedAlert *modifiedAlert() const { return m_modifiedAlert; }
    AutosaveScheduler &autosaveScheduler() const { return *m_autosave; }
    OutsideChangeMonitor &outsideChangeMonitor() const { return *m_outsideChanges; }

Q_SIGNALS:
    // The document was written to its file, which may be a new one.
    void saved(const QString &path);
    // The document is about to be read again from its file: editors end and selections let
    // its objects go, since none of them outlives the read.
    void aboutToRevert();
    // The document was read again from its file (Revert, or another program changed it).
    void reverted();
    // The file was moved or renamed; the document follows it.
    void moved(const QString &path);
    // hasUnsavedChanges may answer otherwise now (an edit, a save, an autosave, a revert).
    void unsavedChangesMayHaveChanged();

private:
    bool write(const QString &path, bool asNewFile, const SavePlan &plan = {});
    void showError(const QString &message, const QString &informativeText);
    // The file the document was read from is the last saved version now.
    void fileReadAgain();
    // "Don't Save": backup copies go and the version last saved comes back in place.
    bool giveUpChanges();
    void askToLoadModifiedFile();
    // An autosave may write over the file: it holds no other program's version unseen.
    bool mayAutosaveInPlace();
    // Asks `question`; on "Revert", `restore` puts the version back and the file is read again.
    void askToRevert(const QString &question, std::function<bool()> restore);

    QWidget *m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    std::function<void()> m_beforeSave;
    std::shared_ptr<const SaveFormatWriter> m_tiffWriter;
    QPointer<QFileDialog> m_saveDialog;
    QPointer<QMessageBox> m_question;
    QPointer<DocumentModifiedAlert> m_modifiedAlert;
    AutosaveScheduler *m_autosave;
    OutsideChangeMonitor *m_outsideChanges;
    bool m_changeCheckQueued = false;
};
