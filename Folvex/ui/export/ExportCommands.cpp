/*
 * Runs one export at a time as a chain of window-modal dialogs and queued calls: the panel, then
 * either a page-by-page local export or a helper conversion, then the save dialog. m_run holds the
 * state of the work from its start until end(), which frees it, updates the action and emits
 * finished(). Both routes meet in askWhereToSave(), and save() puts the result in place. m_dialog
 * follows the dialog shown last. A refusal before m_run is set shows only an alert, without
 * finished().
 */
#include "ui/export/ExportCommands.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/ExportChoices.h"
#include "model/export/ExportResult.h"
#include "platform/Progress.h"
#include "platform/UserDefaults.h"
#include "render/export/LocalExport.h"
#include "services/ocr/HelperDocumentConversion.h"
#include "services/ocr/OcrLanguages.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/export/ExportPanel.h"
#include "ui/window/DocumentFileCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString openImmediatelyKey = u"CNVOpenImmediately"_s;

} // namespace

// The export under way, from the panel's Export to the end of the save panel.
struct ExportCommands::Run
{
    // The chosen conversion type. The save dialog's cancel handler reads zero or more as a helper
    // conversion and a negative value as a local export.
    int target = 0;
    bool separateFiles = false;
    // Declared before the work, so it is destroyed after it: the temporary place outlives the
    // export that writes there.
    std::unique_ptr<ExportResult> result;
    std::unique_ptr<LocalExport> work;
    // Owned by ExportCommands through its QObject parent, not by the run. A null pointer is taken
    // as a stopped export.
    QPointer<Progress> progress;
    QPointer<HelperDocumentConversion> conversion;
};

ExportCommands::ExportCommands(QWidget *window, std::shared_ptr<RZPDFDocument> document, UserDefaults &defaults,
                               RZPDFBackgroundPageRenderer &renderer, Opener open)
    : QObject(window), m_window(window), m_document(std::move(document)), m_defaults(defaults), m_renderer(renderer),
      m_open(open ? std::move(open) : Opener([](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })),
      m_exportAction(new QAction(tr("Export…"), this))
{
    m_exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    connect(m_exportAction, &QAction::triggered, this, &ExportCommands::exportDocument);
    // On the window itself, so that the shortcut works without a menu holding the action.
    window->addAction(m_exportAction);
    updateAction();
}

// Defined here because destroying the unique_ptr needs the complete Run type, which the header
// only declares.
ExportCommands::~ExportCommands() = default;

void ExportCommands::updateAction()
{
    m_exportAction->setEnabled(m_document->pageCount() > 0 && !m_run);
}

void ExportCommands::exportDocument()
{
    // Tested again although the action is disabled in these cases: the method is public and can be
    // called directly.
    if (m_run || m_document->pageCount() == 0)
        return;
    // While the panel or an alert is up m_run is still null, so a second call is caught here and
    // brings that dialog to the front.
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->raise();
        return;
    }
    const QBPDFPermissions permissions = m_document->permissions();
    // Flattened pages show what only printing at full resolution may show.
    const bool canPrint = permissions.canPrint() && permissions.canPrintFullResolution();
    // Shared because the finished handler and the queued call both hold it: the choices outlive
    // the panel that was given them, up to the end of panelEnded().
    auto choices = std::make_shared<ExportChoices>(m_defaults, OcrLanguages::interfaceLanguage());
    auto *panel = new ExportPanel(*choices, canPrint, m_window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Acted on after the panel has gone, so that the next sheet has the window to itself.
    connect(panel, &QDialog::finished, this, [this, choices](int code) {
        QTimer::singleShot(0, this, [this, choices, code] { panelEnded(code, choices); });
    });
    m_dialog = panel;
    panel->open();
}

void ExportCommands::panelEnded(int code, const std::shared_ptr<ExportChoices> &choices)
{
    if (code == ExportChoices::flatteningNotPermitted) {
        alert(tr("The document could not be exported."),
              tr("This document does not allow printing at full resolution, so it cannot be flattened."));
        return;
    }
    // A cancelled panel ends here in silence: no run was made, so there is nothing to free or
    // report.
    if (code != ExportChoices::exported)
        return;
    // The same permissions as the Export submenu's commands: pages drawn show what only printing
    // at full resolution may show, and text is what copying gives.
    const QBPDFPermissions permissions = m_document->permissions();
    const int target = choices->conversionType();
    if (ExportChoices::isImage(target) && !(permissions.canPrint() && permissions.canPrintFullResolution())) {
        alert(tr("The document could not be exported."),
              tr("This document does not allow printing at full resolution, so its pages cannot be exported as images."));
        return;
    }
    if ((target == ExportChoices::plainText || target == ExportChoices::richText) && !permissions.canCopy()) {
        alert(tr("The document could not be exported."), tr("This document does not allow copying its text."));
        return;
    }
    // The permission tests above come before this fork, so they hold for both routes.
    if (choices->isLocalExport()) {
        performLocalExport(*choices);
        return;
    }
    convertLocally(*choices);
}

void ExportCommands::convertLocally(const ExportChoices &choices)
{
    const int target = choices.conversionType();
    // The document as it is now, unsaved changes included.
    DocumentAlert error;
    // The bytes are taken before any run exists, so a failure leaves m_run null and the next
    // export can start at once.
    const std::optional<QByteArray> data = HelperDocumentConversion::documentData(*m_document, &error);
    if (!data) {
        alert(error.message, error.informativeText);
        return;
    }
    // Kept local until the setup has succeeded: an early return frees it, and the action stays
    // enabled.
    auto run = std::make_unique<Run>();
    run->target = target;
    run->result = std::make_unique<ExportResult>(ExportChoices::resultName(baseName(), target, false));
    if (!run->result->isValid()) {
        alert(HelperDocumentConversion::conversionFailed().message, tr("No temporary folder could be made."));
        return;
    }
    auto *conversion = new HelperDocumentConversion({}, this);
    run->conversion = conversion;
    // The helper reports no pages here: the bar shows that work goes on.
    run->progress = new Progress(0, true, this);
    RZProgressWindowController *sheet = showProgressSheet(tr("Converting “%1”"), run->progress, false);
    // Only Rejected cancels. closeProgressSheet() ends the sheet with Accepted, so closing it
    // after a finished conversion does not come back as a cancel.
    connect(sheet, &QDialog::finished, conversion, [conversion](int code) {
        if (code == QDialog::Rejected)
            conversion->cancel();
    });
    connect(conversion, &HelperDocumentConversion::finished, this, &ExportCommands::conversionEnded);
    // conversionEnded() dereferences m_run, so the run has to be in place before start() can lead
    // to a finished signal.
    m_run = std::move(run);
    updateAction();
    conversion->start(*data, qint32(m_document->pageCount()), ExportChoices::converterName(target),
                      choices.storedLanguages());
}

void ExportCommands::conversionEnded(const QByteArray &converted)
{
    // This reference dies with end(), which resets m_run; nothing may use it after that call.
    Run &run = *m_run;
    const bool stopped = !run.progress || run.progress->isCancelled();
    // This slot runs from the conversion's own signal, so the object must not be deleted on the
    // spot.
    run.conversion->deleteLater();
    closeProgressSheet();
    if (stopped) {
        end({}, false);
        return;
    }
    QSaveFile file(run.result->path());
    // The tests run in order and stop at the first failure: no output, no file, a short write, a
    // failed commit. QSaveFile puts the file at its path only on commit, so no half-written result
    // is offered for saving.
    if (converted.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(converted) != converted.size()
        || !file.commit()) {
        end({}, false);
        alert(HelperDocumentConversion::conversionFailed().message, {});
        return;
    }
    askWhereToSave();
}

void ExportCommands::performLocalExport(const ExportChoices &choices)
{
    auto run = std::make_unique<Run>();
    run->target = choices.conversionType();
    run->separateFiles = choices.exportToSeparateFiles();
    run->result = std::make_unique<ExportResult>(ExportChoices::resultName(baseName(), run->target, run->separateFiles));
    if (!run->result->isValid()) {
        alert(tr("The document could not be exported."), tr("No temporary folder could be made."));
        return;
    }
    run->work = std::make_unique<LocalExport>(
        *m_document, m_renderer,
        LocalExport::Options{run->target, choices.dpi(), choices.bitsPerPixel(), run->separateFiles}, run->result->path());
    // The total comes from the export itself, and runNext() reports pagesDone() against it.
    run->progress = new Progress(run->work->pageCount(), true, this);
    showProgressSheet(tr("Exporting “%1”"), run->progress, true);
    m_run = std::move(run);
    updateAction();
    // Queued rather than called, so the event loop can show the sheet before the first page takes
    // the thread.
    QTimer::singleShot(0, this, &ExportCommands::runNext);
}

RZProgressWindowController *ExportCommands::showProgressSheet(const QString &title, Progress *progress, bool counted)
{
    auto *sheet = new RZProgressWindowController(m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setTitleText(title.arg(DocumentFileCommands::displayName(*m_document)));
    sheet->setProgress(progress);
    if (counted)
        sheet->displayProgressAsCountAndTotal();
    // closeProgressSheet() finds the sheet again through this pointer.
    m_dialog = sheet;
    sheet->displayWithParentWindow(m_window);
    return sheet;
}

// Needs a run. The cast does nothing when m_dialog is empty or already another kind of dialog, as
// when the sheet has closed by itself.
void ExportCommands::closeProgressSheet()
{
    if (auto *sheet = qobject_cast<RZProgressWindowController *>(m_dialog.data()))
        sheet->done(QDialog::Accepted);
    if (m_run->progress)
        m_run->progress->deleteLater();
}

// Exports one page, then queues itself, which keeps the window alive and lets a Stop take effect
// between pages. With three pages, three turns export them and a fourth finds atEnd() and goes on
// to finish(). A page that fails leaves the loop the same way, and finish() then tells success
// from failure.
void ExportCommands::runNext()
{
    Run &run = *m_run;
    const bool stopped = !run.progress || run.progress->isCancelled();
    if (!stopped && !run.work->atEnd() && run.work->exportNextPage()) {
        // The sheet ends by itself with the last page.
        run.progress->setCompletedUnitCount(run.work->pagesDone());
        QTimer::singleShot(0, this, &ExportCommands::runNext);
        return;
    }
    closeProgressSheet();
    if (stopped) {
        end({}, false);
        return;
    }
    if (!run.work->finish()) {
        // Copied before end(), which destroys the work the error is read from.
        const DocumentAlert error = run.work->error();
        end({}, false);
        alert(error.message, error.informativeText);
        return;
    }
    // What the export held in memory is written; the document is no longer being exported.
    run.work.reset();
    askWhereToSave();
}

// Can run several times for one run: askToDiscard() comes back here when the result is to be kept.
// The run and its temporary result stay untouched until save() or end().
void ExportCommands::askWhereToSave()
{
    const Run &run = *m_run;
    auto *dialog = new QFileDialog(m_window, tr("Save Exported Document"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The accessory check box needs the dialog's own widgets.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!m_document->fileURL().isEmpty())
        dialog->setDirectory(QFileInfo(m_document->fileURL()).absolutePath());
    // A result of separate files gets no filter and no suffix, since there is no single file to
    // put them on.
    if (!run.separateFiles) {
        const QString extension = ExportChoices::extension(run.target);
        dialog->setNameFilter(tr("%1 files (*.%2)").arg(extension.toUpper(), extension));
        dialog->setDefaultSuffix(extension);
    }
    dialog->selectFile(QFileInfo(run.result->path()).fileName());
    auto *open = new QCheckBox(tr("Open after saving"), dialog);
    // With nothing stored the box is ticked.
    open->setChecked(m_defaults.storedBool(openImmediatelyKey).value_or(true));
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
        grid->addWidget(open, grid->rowCount(), 0, 1, grid->columnCount());
    m_openAfterSaving = open;
    connect(dialog, &QFileDialog::fileSelected, this, &ExportCommands::save);
    connect(dialog, &QDialog::rejected, this, [this] {
        // Not after a save: the result is already in place.
        if (!m_run)
            return;
        // A conversion took long enough to be worth a question; a local export is simply dropped.
        if (m_run->target >= 0)
            askToDiscard();
        else
            end({}, false);
    });
    m_dialog = dialog;
    dialog->open();
}

// Any answer but Discard keeps the run and shows the save dialog again, on a later turn of the
// event loop, once this box has finished.
void ExportCommands::askToDiscard()
{
    auto *box = new QMessageBox(QMessageBox::Warning, DocumentFileCommands::displayName(*m_document),
                                tr("Are you sure you want to discard the converted document?"), QMessageBox::NoButton,
                                m_window);
    box->setInformativeText(tr("If you don't save the converted document, it will be discarded."));
    QPushButton *discard = box->addButton(tr("Discard"), QMessageBox::DestructiveRole);
    box->addButton(tr("Save Converted Document"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [this, box, discard] {
        if (box->clickedButton() == discard)
            end({}, false);
        else
            QTimer::singleShot(0, this, &ExportCommands::askWhereToSave);
    });
    m_dialog = box;
    box->open();
}

void ExportCommands::save(const QString &path)
{
    const bool openIt = m_openAfterSaving && m_openAfterSaving->isChecked();
    // On is the default: the key is kept only for off.
    if (openIt)
        m_defaults.removeObject(openImmediatelyKey);
    else
        m_defaults.setObject(openImmediatelyKey, false);
    QString reason;
    // The result lives in the run, so it has to be placed before end() frees it. A failure to
    // place it ends the run too, reported as not saved.
    if (!m_run->result->placeAt(path, &reason)) {
        end({}, false);
        alert(tr("The exported document could not be saved."), reason);
        return;
    }
    // The run is closed and reported before the file is opened, so the opener is called with no
    // export under way.
    end(path, true);
    if (openIt)
        m_open(path);
}

// The one way out for a started run. The order matters: updateAction() enables the action only
// when m_run is null, and a receiver of finished() may start the next export at once.
void ExportCommands::end(const QString &path, bool saved)
{
    // The private temporary folder goes with the run.
    m_run.reset();
    updateAction();
    Q_EMIT finished(path, saved);
}

void ExportCommands::alert(const QString &message, const QString &detail)
{
    auto *box = new QMessageBox(QMessageBox::Warning, DocumentFileCommands::displayName(*m_document), message,
                                QMessageBox::Ok, m_window);
    box->setInformativeText(detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Held as the current dialog, so that a call to exportDocument() raises an unanswered alert
    // instead of opening the panel over it.
    m_dialog = box;
    box->open();
}

// Only the last suffix is cut: "report.v2.pdf" gives "report.v2". A document without a file goes
// by its display name.
QString ExportCommands::baseName() const
{
    const QString file = m_document->fileURL();
    return file.isEmpty() ? DocumentFileCommands::displayName(*m_document) : QFileInfo(file).completeBaseName();
}
