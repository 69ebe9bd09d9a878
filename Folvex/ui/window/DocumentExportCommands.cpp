/*
 * Builds the export, mail and print actions from one table and carries them out on the window's
 * document. A file export asks for its target, then hands runPages() a step and a finish callback;
 * runNext() calls the step once per turn of the event loop and ends with finish and report(),
 * which emits finished(). Flattening for mail takes the same path without asking for a target.
 * m_dialog and m_progressSheet are shared by the commands, which look at them before starting. The
 * callbacks hold their working data through shared pointers, so it lasts as long as the run.
 */
#include "ui/window/DocumentExportCommands.h"

#include "model/document/OwnerPassword.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/ActivityBracket.h"
#include "model/export/DocumentText.h"
#include "model/export/FlattenedCopy.h"
#include "model/export/MailCopy.h"
#include "model/export/ReplacingFile.h"
#include "model/export/TiffExport.h"
#include "model/page/RZPDFPage.h"
#include "platform/Progress.h"
#include "render/export/PageImaging.h"
#include "render/export/TiffPageImages.h"
#include "services/mail/DesktopMail.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/export/ExportCommands.h"
#include "ui/window/DocumentFileCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QFileInfo>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QSaveFile>
#include <QTimer>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Actions = DocumentExportCommands::Actions;

// The commands in menu order: those of the Export submenu, then those of the File menu itself.
struct Item
{
    // A pointer to member, so that one table tells makeActions() where to store an action and
    // addToMenu() which one to fetch.
    QAction *Actions::*action;
    const char *title;
    bool inExportMenu;
};
// The order is shared with commands[] in makeActions(), which is matched to this table by index.
// QT_TRANSLATE_NOOP merely marks the strings for translation; title() looks the translation up at
// run time.
constexpr Item items[] = {
    {&Actions::exportFlattened, QT_TRANSLATE_NOOP("DocumentExportCommands", "Flattened PDF…"), true},
    {&Actions::exportTIFF, QT_TRANSLATE_NOOP("DocumentExportCommands", "TIFF…"), true},
    {&Actions::exportPageImages, QT_TRANSLATE_NOOP("DocumentExportCommands", "Page Images…"), true},
    {&Actions::exportText, QT_TRANSLATE_NOOP("DocumentExportCommands", "Plain Text…"), true},
    {&Actions::exportRichText, QT_TRANSLATE_NOOP("DocumentExportCommands", "Rich Text…"), true},
    {&Actions::mail, QT_TRANSLATE_NOOP("DocumentExportCommands", "Mail Document"), false},
    {&Actions::mailFlattened, QT_TRANSLATE_NOOP("DocumentExportCommands", "Mail Flattened Document"), false},
    {&Actions::print, QT_TRANSLATE_NOOP("DocumentExportCommands", "Print…"), false},
};

QString title(const Item &item)
{
    return DocumentExportCommands::tr(item.title);
}

// The multi-page TIFF under way: the file that replaces the target on success, and the pages.
struct TiffTarget
{
    // `tiff` is optional because it needs the device of an opened file, so exportTIFF() creates it
    // after open() has succeeded. Being declared after `file`, it is destroyed first, while that
    // device still exists.
    explicit TiffTarget(const QString &path) : file(path) {}
    ReplacingFile file;
    std::optional<TiffExport> tiff;
};

// QSaveFile collects the data in a temporary file and puts it at `path` in commit(). The
// conditions are tested from left to right, so a null image opens no file, and a failed write
// never reaches the commit and leaves `path` as it was.
bool writeImage(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    return !image.isNull() && file.open(QIODevice::WriteOnly) && writer.write(image) && file.commit();
}

DocumentAlert exportFailure(const QString &reason)
{
    return {DocumentExportCommands::tr("The document could not be exported."), reason, {}, 0};
}

DocumentAlert mailFailure()
{
    return {DocumentExportCommands::tr("The document could not be mailed."),
            DocumentExportCommands::tr("No mail program could be started."), {}, 0};
}

} // namespace

// The state of one run of pages. The queued calls share ownership of it, so it lives from one turn
// of the event loop to the next and goes when the last callback is dropped.
struct DocumentExportCommands::PageRun
{
    QString path;
    qsizetype count = 0;
    // Both the index of the page to do next and the number of pages done so far.
    qsizetype next = 0;
    Step step;
    Finish finish;
    // Becomes null if the Progress is destroyed early, which runNext() treats as a cancellation.
    QPointer<Progress> progress;
};

// `document` is moved into m_document, which is declared before m_printer and m_exportPanel and so
// is initialized first. Those two must therefore be given m_document, since the parameter is empty
// by then.
DocumentExportCommands::DocumentExportCommands(QWidget *window, std::shared_ptr<RZPDFDocument> document,
                                               UserDefaults &defaults, RZPDFBackgroundPageRenderer &renderer)
    : QObject(window), m_window(window), m_document(std::move(document)), m_defaults(defaults), m_renderer(renderer),
      m_printer(renderer, m_document, {}), m_exportPanel(new ExportCommands(window, m_document, defaults, renderer))
{
    // The panel now belongs to this object and is destroyed with it.
    m_exportPanel->setParent(this);
    makeActions();
    updateActions();
}

void DocumentExportCommands::makeActions()
{
    // Makes the command for an export that needs nothing but a path: it asks for a file, then
    // calls the member function `write` on this object. The text exports need a flag as well and
    // the page images need a folder, so they are spelled out below.
    const auto files = [this](const QString &name, const QString &filter, const QString &suffix, auto write) {
        return [this, name, filter, suffix, write] {
            askForTarget(name, filter, suffix, false, [this, write](const QString &path) { (this->*write)(path); });
        };
    };
    // Must keep the order and length of `items`: items[3] is the plain text action, so commands[3]
    // asks for a .txt file. An entry added to one table has to be added at the same place in the
    // other.
    const std::function<void()> commands[] = {
        files(tr("Export as Flattened PDF"), tr("PDF documents (*.pdf)"), u"pdf"_s, &DocumentExportCommands::exportFlattened),
        files(tr("Export as TIFF"), tr("TIFF images (*.tiff *.tif)"), u"tiff"_s, &DocumentExportCommands::exportTIFF),
        [this] {
            askForTarget(tr("Export Page Images"), {}, {}, true, [this](const QString &folder) { exportPageImages(folder); });
        },
        [this] {
            askForTarget(tr("Export as Plain Text"), tr("Text files (*.txt)"), u"txt"_s, false,
                         [this](const QString &path) { exportText(path, false); });
        },
        [this] {
            askForTarget(tr("Export as Rich Text"), tr("RTF documents (*.rtf)"), u"rtf"_s, false,
                         [this](const QString &path) { exportText(path, true); });
        },
        [this] { mail(false); },
        [this] { mail(true); },
        [this] { print(); },
    };
    for (size_t index = 0; index < std::size(items); ++index) {
        auto *action = new QAction(title(items[index]), this);
        connect(action, &QAction::triggered, this, commands[index]);
        // An action's shortcut works through the widgets it was added to, so adding it to the
        // window lets the print shortcut work without a menu being open.
        m_window->addAction(action);
        m_actions.*items[index].action = action;
    }
    m_actions.print->setShortcut(QKeySequence::Print);
}

// Reads the permissions afresh at each call. A document that may be printed, but not at full
// resolution, keeps Print enabled while the flattened PDF, TIFF and page image exports are
// disabled. Mail Document is not changed here.
void DocumentExportCommands::updateActions()
{
    const QBPDFPermissions permissions = m_document->permissions();
    const bool print = permissions.canPrint();
    // Drawn pages show what only printing at full resolution may show.
    const bool drawn = print && permissions.canPrintFullResolution();
    m_actions.print->setEnabled(print);
    for (QAction *action : {m_actions.exportFlattened, m_actions.exportTIFF, m_actions.exportPageImages})
        action->setEnabled(drawn);
    // Stays enabled without the right to draw pages if the owner password could still grant it,
    // because mailFlattened() then asks for that password.
    m_actions.mailFlattened->setEnabled(drawn || (m_askOwnerPassword && OwnerPassword::isNeeded(*m_document)));
    m_actions.exportText->setEnabled(permissions.canCopy());
    m_actions.exportRichText->setEnabled(permissions.canCopy());
}

void DocumentExportCommands::addToMenu(QMenu *file, DocumentExportCommands *commands)
{
    if (commands) {
        file->addAction(commands->m_exportPanel->exportAction());
        connect(file, &QMenu::aboutToShow, commands->m_exportPanel, &ExportCommands::updateAction);
    } else {
        file->addAction(tr("Export…"))->setEnabled(false);
    }
    QMenu *exportMenu = file->addMenu(tr("Export"));
    for (const Item &item : items) {
        QMenu *menu = item.inExportMenu ? exportMenu : file;
        // Print is not an Export submenu item, so `menu` is the File menu here and the separator
        // sets Print apart there.
        if (item.action == &Actions::print)
            menu->addSeparator();
        if (commands) {
            menu->addAction(commands->m_actions.*item.action);
        } else {
            menu->addAction(title(item))->setEnabled(false);
        }
    }
    if (commands) {
        // Both menus are connected, so the permissions are read again whichever of them opens.
        for (QMenu *menu : {file, exportMenu})
            connect(menu, &QMenu::aboutToShow, commands, &DocumentExportCommands::updateActions);
    }
}

void DocumentExportCommands::print()
{
    if (m_progressSheet)
        return;
    // Visibility is tested as well as existence: a dialog with WA_DeleteOnClose is deleted in a
    // later turn of the event loop, so a closed one can still be found here for a moment.
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->raise();
        return;
    }
    // Without a printer the print dialog could only print to a file: the user is told so first.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        auto *box = new QMessageBox(QMessageBox::Information, tr("Print"), tr("No printer is set up."), QMessageBox::Cancel,
                                    m_window);
        box->setInformativeText(tr("Folvex can print the document to a PDF file instead."));
        QPushButton *toFile = box->addButton(tr("Print to File…"), QMessageBox::AcceptRole);
        box->setDefaultButton(toFile);
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::buttonClicked, this, [this, toFile](const QAbstractButton *clicked) {
            // The click arrives while the message box is still closing, so the print dialog is
            // opened in the next turn. Cancel, or closing the box, opens nothing.
            if (clicked == toFile)
                QTimer::singleShot(0, this, &DocumentExportCommands::openPrintDialog);
        });
        m_dialog = box;
        box->open();
        return;
    }
    openPrintDialog();
}

void DocumentExportCommands::openPrintDialog()
{
    // Remembering the dialog lets print() and askForTarget() raise it instead of opening another.
    // The result is reported with an empty path and no error, so report() shows no alert of its
    // own for a print.
    m_dialog = m_printer.printDocument(m_window, m_defaults, {}, [this](bool printed) { report({}, printed); });
}

void DocumentExportCommands::askForTarget(const QString &title, const QString &filter, const QString &suffix, bool folder,
                                          std::function<void(const QString &path)> write)
{
    // One dialog or export at a time.
    if (m_progressSheet)
        return;
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->raise();
        return;
    }
    auto *dialog = new QFileDialog(m_window, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QFileInfo current(m_document->fileURL());
    // A document without a file has no folder to suggest, so the dialog keeps its default one.
    if (!m_document->fileURL().isEmpty())
        dialog->setDirectory(current.absolutePath());
    if (folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(filter);
        dialog->setDefaultSuffix(suffix);
        // Just the last suffix is dropped: for a TIFF export, plan.v2.pdf suggests plan.v2.tiff. A
        // document without a file suggests the translated "Untitled" with the suffix.
        const QString base = m_document->fileURL().isEmpty() ? tr("Untitled") : current.completeBaseName();
        dialog->selectFile(base + u'.' + suffix);
    }
    // Emitted when the user accepts a choice; a dismissed dialog runs no export and emits no
    // finished().
    connect(dialog, &QFileDialog::fileSelected, this, [write = std::move(write)](const QString &path) { write(path); });
    m_dialog = dialog;
    dialog->open();
}

// The step ignores its index because the FlattenedCopy keeps its own place in the document. The
// target path is not used until finish, so a cancelled or failed run never gets as far as writing
// there.
void DocumentExportCommands::exportFlattened(const QString &path)
{
    auto flat = std::make_shared<FlattenedCopy>(*m_document);
    runPages(tr("Exporting Flattened PDF"), path, flat->pageCount(), [flat](qsizetype) { return flat->flattenNextPage(); },
             [flat, path](bool completed, DocumentAlert &error) { return completed && flat->write(path, &error); });
}

void DocumentExportCommands::exportText(const QString &path, bool rich)
{
    // The list is captured by the step, so an index keeps meaning the same page even if the
    // document's page order changes between two turns.
    const auto pages = m_document->pages();
    // Captured by the step so that the bracket lasts for the whole run; as a plain local it would
    // end when this method returns, before the first page is read.
    const auto exporting = std::make_shared<ActivityBracket>(*m_document, &AutosavePolicy::Activity::performingExport);
    auto text = std::make_shared<QList<QBPDFTextRun>>();
    const auto step = [pages, text, exporting](qsizetype index) {
        *text += DocumentText::pageRuns(*pages.at(index));
        return true;
    };
    // The text is gathered in memory, so a run that stopped early has no file to take back.
    const auto finish = [text, path, rich](bool completed, DocumentAlert &error) {
        if (!completed)
            return false;
        const QByteArray data = DocumentText::textData(*text, rich);
        QSaveFile file(path);
        // A short write counts as a failure, and without the commit a file already at `path` keeps
        // its contents.
        if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
            return true;
        // Replaces the general reason that runNext() prepared with the one given by the file.
        error = exportFailure(file.errorString());
        return false;
    };
    runPages(rich ? tr("Exporting Rich Text") : tr("Exporting Plain Text"), path, pages.size(), step, finish);
}

void DocumentExportCommands::exportTIFF(const QString &path)
{
    auto target = std::make_shared<TiffTarget>(path);
    // Opened before the run starts, so a target that cannot be written is reported at once,
    // without a progress sheet.
    if (!target->file.open()) {
        report(path, false, exportFailure(target->file.errorString()));
        return;
    }
    target->tiff.emplace(*m_document, target->file.device(), tiffPixelsPerInch,
                         std::make_shared<TiffPageImages>(m_renderer));
    runPages(tr("Exporting TIFF"), path, target->tiff->pageCount(), [target](qsizetype) { return target->tiff->addNextPage(); },
             [target](bool completed, DocumentAlert &) {
                 // The order matters: the TIFF has to be finished on the device before the file is
                 // committed. After a cancelled or failed run neither is called.
                 return completed && target->tiff->finish() && target->file.commit();
             });
}

void DocumentExportCommands::exportPageImages(const QString &folder)
{
    const auto pages = m_document->pages();
    const auto exporting = std::make_shared<ActivityBracket>(*m_document, &AutosavePolicy::Activity::performingExport);
    auto written = std::make_shared<QStringList>();
    const auto step = [renderer = &m_renderer, pages, folder, written, exporting](qsizetype index) {
        // File names count from 1: index 0 becomes page-1.png and index 9 becomes page-10.png.
        const QString path = QDir(folder).filePath(u"page-%1.png"_s.arg(index + 1));
        if (!writeImage(PageImaging::imageDataForPage(*renderer, *pages.at(index), pageImageDotsPerInch, 24), path))
            return false;
        // Noted after the write has succeeded, so finish removes no file that this run did not
        // write.
        written->append(path);
        return true;
    };
    // A cancelled or failed export takes back the images it wrote.
    const auto finish = [written](bool completed, DocumentAlert &) {
        if (!completed) {
            for (const QString &path : std::as_const(*written))
                QFile::remove(path);
        }
        return completed;
    };
    runPages(tr("Exporting Page Images"), folder, pages.size(), step, finish);
}

// The plain copy is written and handed over within this call, without a progress sheet; the
// flattened one goes through runPages().
void DocumentExportCommands::mail(bool flattened)
{
    if (m_progressSheet)
        return;
    if (flattened) {
        mailFlattened();
        return;
    }
    DocumentAlert error;
    const auto path = MailCopy::writeTemporaryCopy(*m_document, &error);
    const bool mailed = path && mailFile(*path);
    // A copy that could not be written brings its own message. An empty one means that the mail
    // program did not start, so the general mail failure is shown.
    if (!mailed && error.message.isEmpty())
        error = mailFailure();
    report({}, mailed, error);
}

bool DocumentExportCommands::mailFile(const QString &path)
{
    // The callback may come after this object is gone, hence the QPointer. It calls alert() and
    // not report(), so that a late failure does not emit finished() a second time.
    return DesktopMail::emailURL(path, {}, MailCopy::subjectFor(*m_document),
                                 [window = QPointer(this)] {
                                     if (window)
                                         window->alert(mailFailure());
                                 });
}

void DocumentExportCommands::mailFlattened()
{
    // Flattening shows what only full-resolution printing may: the owner password may grant it.
    const QBPDFPermissions permissions = m_document->permissions();
    // Tested here too because the action can be enabled without these rights. Once the password is
    // granted the method runs again from the top and reads the permissions anew. If they cannot be
    // obtained, it returns without emitting finished().
    if (!permissions.canPrint() || !permissions.canPrintFullResolution()) {
        if (OwnerPassword::isNeeded(*m_document) && m_askOwnerPassword)
            m_askOwnerPassword([this] { mailFlattened(); });
        return;
    }
    // Obtained before any page is flattened, so that a missing temporary folder is reported before
    // the work is done.
    const auto path = MailCopy::temporaryPathFor(*m_document);
    if (!path) {
        report({}, false, {tr("The document could not be mailed."), tr("No temporary folder could be made."), {}, 0});
        return;
    }
    auto flat = std::make_shared<FlattenedCopy>(*m_document);
    // On success the file stays where it is, because the mail program may still have to read it. A
    // cancelled run, a failed write and a failed hand-over all go on to the removal below.
    const auto finish = [this, flat, path = *path](bool completed, DocumentAlert &error) {
        if (completed && flat->write(path, &error)) {
            if (mailFile(path))
                return true;
            error = mailFailure();
        }
        // The private folder holds nothing else.
        QFile::remove(path);
        QFileInfo(path).dir().rmdir(u"."_s);
        return false;
    };
    // The empty path is what finished() will carry, so the temporary file is not announced as an
    // export.
    runPages(tr("Flattening Document"), {}, flat->pageCount(), [flat](qsizetype) { return flat->flattenNextPage(); }, finish);
}

// Sets up the run and returns before the first page is done; callers learn the outcome through
// `finish` and finished(). A count of 0 is valid: the first runNext() calls no step and treats the
// run as completed.
void DocumentExportCommands::runPages(const QString &title, const QString &path, qsizetype count, Step step, Finish finish)
{
    auto run = std::make_shared<PageRun>();
    run->path = path;
    run->count = count;
    run->step = std::move(step);
    run->finish = std::move(finish);
    run->progress = new Progress(count, true, this);
    auto *sheet = new RZProgressWindowController(m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setTitleText(title);
    sheet->setProgress(run->progress);
    sheet->displayProgressAsCountAndTotal();
    m_progressSheet = sheet;
    sheet->displayWithParentWindow(m_window);
    // Queued so that control returns to the event loop after the sheet is displayed and before the
    // first page is worked on.
    QTimer::singleShot(0, this, [this, run] { runNext(run); });
}

// Does one page and queues itself again, or ends the run. With 3 pages the step sees 0, 1 and 2,
// and the fourth call finds next equal to count and finishes.
void DocumentExportCommands::runNext(const std::shared_ptr<PageRun> &run)
{
    const bool cancelled = !run->progress || run->progress->isCancelled();
    // `next` moves on after a successful step, so after a failure it still names the page that
    // failed.
    if (!cancelled && run->next < run->count && run->step(run->next)) {
        // The sheet ends by itself with the last page.
        run->progress->setCompletedUnitCount(++run->next);
        QTimer::singleShot(0, this, [this, run] { runNext(run); });
        return;
    }
    if (m_progressSheet)
        std::exchange(m_progressSheet, nullptr)->done(QDialog::Accepted);
    if (run->progress)
        run->progress->deleteLater();
    // A cancellation that arrives after the last page but before this call still counts as
    // cancelled.
    const bool completed = !cancelled && run->next == run->count;
    DocumentAlert error;
    // A default reason, which `finish` may replace. A step failing at index 4 gives "Page 5".
    // After a cancellation the error stays empty, so report() shows no alert.
    if (!cancelled) {
        error = exportFailure(completed ? tr("The file could not be written.")
                                        : tr("Page %1 could not be exported.").arg(run->next + 1));
    }
    // Called after a cancellation or failure too, because finish is where partial results are
    // removed.
    const bool succeeded = run->finish(completed, error);
    report(run->path, succeeded, error);
}

void DocumentExportCommands::report(const QString &path, bool succeeded, const DocumentAlert &error)
{
    if (!succeeded && !error.message.isEmpty())
        alert(error);
    // Emitted on success, failure and cancellation alike, after any alert has been opened.
    Q_EMIT finished(path, succeeded);
}

// Opens without waiting for an answer, and is not kept in m_dialog.
void DocumentExportCommands::alert(const DocumentAlert &error)
{
    auto *box = new QMessageBox(QMessageBox::Warning, DocumentFileCommands::displayName(*m_document), error.message,
                                QMessageBox::Ok, m_window);
    box->setInformativeText(error.informativeText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
