/*
 * Saves, reverts and closes one window's document, and ties its autosaves and the watch on its
 * file to what the user sees. save() and saveAs() both end in write(), while the two revert
 * commands share askToRevert(), which restores the wanted version and then has the document read
 * its file again. Reports of edits are gathered into one queued check that starts the autosave
 * delay. m_question is shared by the revert and close questions, so one of them is up at a time.
 * Save and close results come back through Done callbacks, sometimes after the method has
 * returned.
 */
#include "ui/window/DocumentFileCommands.h"

#include "model/document/AutosaveScheduler.h"
#include "model/document/DocumentProtection.h"
#include "model/document/OutsideChangeMonitor.h"
#include "model/document/RZPDFDocument.h"
#include "platform/Progress.h"
#include "ui/dialogs/DocumentModifiedAlert.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/window/SaveAsDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

DocumentFileCommands::DocumentFileCommands(QWidget *window, std::shared_ptr<RZPDFDocument> document,
                                           std::function<bool()> enableAutosaves)
    : QObject(window), m_window(window), m_document(std::move(document)),
      m_autosave(new AutosaveScheduler(m_document, std::move(enableAutosaves), AutosavePolicy(), this)),
      m_outsideChanges(new OutsideChangeMonitor(m_document, this))
{
    m_autosave->setMayWriteInPlace([this] { return mayAutosaveInPlace(); });
    m_outsideChanges->setUnsavedChangesCheck([this] { return hasUnsavedChanges(); });
    connect(m_outsideChanges, &OutsideChangeMonitor::revertQuestionRaised, this, &DocumentFileCommands::askToLoadModifiedFile);
    connect(m_outsideChanges, &OutsideChangeMonitor::reloaded, this, [this] {
        // The copies kept for the old contents are dropped before reverted() is emitted, because
        // that signal leads to a new look at the unsaved changes.
        fileReadAgain();
        Q_EMIT reverted();
    });
    connect(m_outsideChanges, &OutsideChangeMonitor::moved, this, &DocumentFileCommands::moved);
    connect(m_outsideChanges, &OutsideChangeMonitor::aboutToReload, this, &DocumentFileCommands::aboutToRevert);
    connect(m_autosave, &AutosaveScheduler::keepingFailed, this, [this](const QString &path) {
        showError(tr("Autosave does not write over the document \u201c%1\u201d.").arg(displayName(*m_document)),
                  tr("A copy of the file could not be kept at \u201c%1\u201d. Your changes are kept in a backup copy "
                     "until you save them.")
                      .arg(path.isEmpty() ? AutosaveScheduler::autosaveFolder() : path));
    });
    connect(this, &DocumentFileCommands::saved, this, &DocumentFileCommands::unsavedChangesMayHaveChanged);
    connect(this, &DocumentFileCommands::reverted, this, &DocumentFileCommands::unsavedChangesMayHaveChanged);
    connect(m_autosave, &AutosaveScheduler::finished, this, &DocumentFileCommands::unsavedChangesMayHaveChanged);
    // Every change starts the autosave delay. An edit marks the document edited after it reports
    // the change, so the mark is looked at in a turn of its own, once for a burst of reports.
    const auto queueChangeCheck = [this] {
        // exchange() returns the old value: of five reports in one turn, the first finds false and
        // queues the check, and the other four find true and do nothing.
        if (!std::exchange(m_changeCheckQueued, true))
            QTimer::singleShot(0, this, [this] {
                // Cleared before the rest, so that a change reported from here on queues a check
                // of its own.
                m_changeCheckQueued = false;
                if (m_document->isDocumentEdited())
                    m_autosave->scheduleAutosaving();
                Q_EMIT unsavedChangesMayHaveChanged();
            });
    };
    connect(m_document.get(), &RZPDFDocument::pagesChanged, this, queueChangeCheck);
    connect(m_document.get(), &RZPDFDocument::pagesWereReordered, this, queueChangeCheck);
    connect(m_document.get(), &RZPDFDocument::documentEditedChanged, this, queueChangeCheck);
}

QString DocumentFileCommands::displayName(const RZPDFDocument &document)
{
    return document.fileURL().isEmpty() ? tr("Untitled") : QFileInfo(document.fileURL()).fileName();
}

// `done` may be empty. It is called before this returns if the document has a usable name;
// otherwise saveAs() takes it over and answers once the dialog does.
void DocumentFileCommands::save(Done done)
{
    if (m_document->saveNeedsName()) {
        saveAs(std::move(done));
        return;
    }
    const bool written = write(m_document->fileURL(), false);
    if (done)
        done(written);
}

void DocumentFileCommands::saveAs(Done done)
{
    if (m_saveDialog) {
        m_saveDialog->raise();
        return;
    }
    auto *dialog = new SaveAsDialog(m_window, DocumentProtection::of(*m_document));
    m_saveDialog = dialog;
    m_saveDialog->setAttribute(Qt::WA_DeleteOnClose);
    const QFileInfo current(m_document->fileURL());
    if (!m_document->fileURL().isEmpty()) {
        m_saveDialog->setDirectory(current.absolutePath());
        // The suggested name ends in .pdf whatever the current suffix: scan.png becomes scan.pdf.
        m_saveDialog->selectFile(current.completeBaseName() + u".pdf"_s);
    }
    // One answer: a chosen file, or the dialog closed without one.
    auto answer = std::make_shared<Done>(std::move(done));
    connect(m_saveDialog, &QFileDialog::fileSelected, this, [this, answer, dialog](const QString &path) {
        SavePlan plan = dialog->plan();
        // The dialog's plan names the format; the writer for TIFF is supplied from here.
        if (plan.format == SavePlan::Format::tiff)
            plan.formatWriter = m_tiffWriter;
        const bool written = write(path, true, plan);
        if (*answer)
            std::exchange(*answer, {})(written);
    });
    connect(m_saveDialog, &QDialog::rejected, this, [answer] {
        if (*answer)
            std::exchange(*answer, {})(false);
    });
    m_saveDialog->open();
}

// The common end of both kinds of save. It runs to completion before returning, shows its own
// error on failure, and emits saved() just when the document was written.
bool DocumentFileCommands::write(const QString &path, bool asNewFile, const SavePlan &plan)
{
    // Runs before the document is written, so whatever it changes in the document is still part of
    // this save.
    if (m_beforeSave)
        m_beforeSave();
    // A long save (the document decides which) shows its progress over the window. The save
    // runs on this thread: each step gives the window system its turn, with no input, socket or
    // timer, so the sheet is drawn and nothing else runs meanwhile.
    Progress progress(100, false);
    QPointer<RZProgressWindowController> sheet;
    m_document->setSaveProgressHandler([this, &progress, &sheet](quint32 percent) {
        // Created at the first progress report, so a save that reports none shows no sheet.
        if (!sheet) {
            sheet = new RZProgressWindowController(m_window);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->setTitleText(tr("Saving \u201c%1\u201d\u2026").arg(displayName(*m_document)));
            sheet->setProgress(&progress);
            sheet->displayProgressAsPercentage();
            sheet->displayWithParentWindow(m_window);
        }
        progress.setCompletedUnitCount(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                        | QEventLoop::X11ExcludeTimers);
    });
    DocumentAlert error;
    const bool written = m_document->writeSafelyToURL(path, asNewFile ? SaveOperation::saveAs : SaveOperation::save, plan, &error);
    // The handler holds references to `progress` and `sheet`, which are locals, so it must be
    // removed before this method returns.
    m_document->setSaveProgressHandler({});
    if (sheet) {
        // The sheet is deleted in a later turn, after `progress` has gone out of scope, so it has
        // to let go of it first.
        sheet->setProgress(nullptr);
        sheet->close();
    }
    if (!written) {
        showError(error.message, error.informativeText);
        return false;
    }
    Q_EMIT saved(path);
    return true;
}

bool DocumentFileCommands::canRevert() const
{
    return !m_document->fileURL().isEmpty() && hasUnsavedChanges() && !m_document->wasCreatedFromImage();
}

bool DocumentFileCommands::hasUnsavedChanges() const
{
    return m_autosave->hasUnsavedChanges();
}

// The autosaved contents and the kept version both belong to what the file held before it was read
// again.
void DocumentFileCommands::fileReadAgain()
{
    m_autosave->discardAutosavedContents();
    m_autosave->forgetLastSavedVersion();
}

// Drops the autosaved contents, then puts the last saved version back. False means that it could
// not be put back; the error has been shown by then, and callers must not go on to reload or
// close.
bool DocumentFileCommands::giveUpChanges()
{
    m_autosave->discardAutosavedContents();
    const bool restored = m_autosave->restoreLastSavedVersion();
    // Tells the monitor that the file was changed from here, so that the restored version is not
    // taken for another program's.
    if (restored)
        m_outsideChanges->noteOwnWrite();
    else
        showError(tr("The last saved version of the document \u201c%1\u201d could not be put back.").arg(displayName(*m_document)),
                  tr("It is kept as \u201c%1\u201d.").arg(m_autosave->lastSavedVersionPath()));
    return restored;
}

// Asked by the autosave scheduler before it writes over the document's file. A file that is no
// longer as the monitor knows it gets no autosave in place, and the monitor is made to look at it.
bool DocumentFileCommands::mayAutosaveInPlace()
{
    if (m_outsideChanges->fileIsAsKnown())
        return true;
    // Looked at in a turn of its own: a reload must not run inside the autosave.
    QTimer::singleShot(0, m_outsideChanges, &OutsideChangeMonitor::fileMayHaveChanged);
    return false;
}

void DocumentFileCommands::askToLoadModifiedFile()
{
    // The file is another program's version now: the one kept aside is no longer what to go back to.
    m_autosave->forgetLastSavedVersion();
    m_modifiedAlert = new DocumentModifiedAlert(m_window);
    // The answer goes straight to the monitor, which raised the question.
    connect(m_modifiedAlert, &DocumentModifiedAlert::answered, m_outsideChanges, &OutsideChangeMonitor::answerRevert);
    m_modifiedAlert->open();
}

void DocumentFileCommands::revert()
{
    if (canRevert())
        askToRevert(tr("Do you want to revert to the most recently saved version of the document \u201c%1\u201d?")
                        .arg(displayName(*m_document)),
                    [this] { return giveUpChanges(); });
}

bool DocumentFileCommands::canRevertToOpened() const
{
    return !m_autosave->openedVersionPath().isEmpty();
}

void DocumentFileCommands::revertToOpened()
{
    if (!canRevertToOpened())
        return;
    askToRevert(tr("Do you want to revert to the version of the document \u201c%1\u201d as it was opened?")
                    .arg(displayName(*m_document)),
                [this] {
                    const bool restored = m_autosave->restoreOpenedVersion();
                    // As in giveUpChanges(), the monitor is told just after a successful restore;
                    // a failure shows where the version is kept and stops the revert.
                    if (restored)
                        m_outsideChanges->noteOwnWrite();
                    else
                        showError(tr("The document \u201c%1\u201d could not be put back as it was opened.")
                                      .arg(displayName(*m_document)),
                                  tr("It is kept as \u201c%1\u201d.").arg(m_autosave->openedVersionPath()));
                    return restored;
                });
}

// Asks, then works in a fixed order: aboutToRevert(), `restore`, reading the file, reverted().
// `restore` comes before the reading because the document takes its contents from the file. It
// shows its own error, so a false result simply ends the revert.
void DocumentFileCommands::askToRevert(const QString &question, std::function<bool()> restore)
{
    if (m_question)
        return;
    m_question = new QMessageBox(QMessageBox::Warning, displayName(*m_document), question, QMessageBox::Cancel, m_window);
    m_question->setInformativeText(tr("Your current changes will be lost."));
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *revertButton = m_question->addButton(tr("Revert"), QMessageBox::DestructiveRole);
    m_question->setDefaultButton(QMessageBox::Cancel);
    connect(m_question, &QMessageBox::finished, this, [this, revertButton, restore = std::move(restore)] {
        // Compared with the one button that reverts, so Cancel, Escape and closing the box all
        // leave the document alone. The box is deleted in a later turn, so m_question can still be
        // read here.
        if (m_question->clickedButton() != revertButton)
            return;
        Q_EMIT aboutToRevert();
        if (!restore())
            return;
        DocumentAlert error;
        if (m_document->revertToContentsOfURL(m_document->fileURL(), &error))
            Q_EMIT reverted();
        else
            showError(error.message, error.informativeText);
    });
    m_question->open();
}

// Calls `decided` with true if the window may close. Without unsaved changes that happens at once,
// after any autosaved contents are dropped; otherwise it waits for the answer.
void DocumentFileCommands::askToClose(Done decided)
{
    if (!hasUnsavedChanges()) {
        m_autosave->discardAutosavedContents();
        decided(true);
        return;
    }
    if (m_question) {
        m_question->raise();
        return;
    }
    m_question = new QMessageBox(QMessageBox::Warning, displayName(*m_document),
                                 tr("Do you want to save the changes made to the document \u201c%1\u201d?").arg(displayName(*m_document)),
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    m_question->setInformativeText(tr("Your changes will be lost if you don't save them."));
    m_question->button(QMessageBox::Discard)->setText(tr("Don't Save"));
    m_question->setDefaultButton(QMessageBox::Save);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_question, &QMessageBox::finished, this, [this, decided = std::move(decided)] {
        switch (m_question->standardButton(m_question->clickedButton())) {
        case QMessageBox::Save:
            // The result of the save becomes the decision, so a failed save or a dismissed Save As
            // dialog answers false.
            save(decided);
            break;
        case QMessageBox::Discard:
            // Closing without saving is allowed once the last saved version is back in place; if
            // that fails, the answer is false.
            decided(giveUpChanges());
            break;
        // Cancel, and closing the box without choosing to save or discard.
        default:
            decided(false);
        }
    });
    m_question->open();
}

// Returns at once, with the box still open, so callers carry on before the user has read it.
void DocumentFileCommands::showError(const QString &message, const QString &informativeText)
{
    auto *box = new QMessageBox(QMessageBox::Warning, displayName(*m_document), message, QMessageBox::Ok, m_window);
    box->setInformativeText(informativeText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
