/*
 * Runs the command as a chain of callbacks, none of which blocks. run() checks the document and
 * its permissions and opens the settings sheet; accepting that calls optimize(), which starts the
 * job and shows its progress. The job's outcome callback then removes the progress sheet and opens
 * the duplicate or reports the failure. The opener is held by plain pointer throughout, so it must
 * outlive the window's sheet and a running job.
 */
#include "ui/window/SaveOptimizedCommand.h"

#include "model/document/RZPDFDocument.h"
#include "model/optimise/SaveOptimized.h"
#include "platform/Progress.h"
#include "platform/UserDefaults.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/window/SaveOptimizedSheet.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace SaveOptimizedCommand {

namespace {

QString text(const char *source) { return QCoreApplication::translate("SaveOptimizedCommand", source); }

void alert(QWidget *window, const QString &message, const QString &informative = {})
{
    auto *box = new QMessageBox(QMessageBox::Information, message, message, QMessageBox::Ok, window);
    box->setInformativeText(informative);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void optimize(DocumentWindow &window, DocumentOpener &opener, const RZPDFOptimizeSettings &settings)
{
    const auto document = window.document();
    if (!document)
        return;
    // Made before the job starts because the outcome callback captures it.
    auto *sheet = new RZProgressWindowController(&window);
    // The window may be gone when the job ends. The "not smaller" alert is then dropped, while a
    // finished duplicate still opens.
    const QPointer<DocumentWindow> from(&window);
    const auto started = SaveOptimized::start(*document, settings,
                                              [from, sheet, opener = &opener](const SaveOptimized::Outcome &outcome) {
        sheet->deleteLater();
        if (outcome.result == OptimizationResult::notSmaller && from)
            alert(from, text("Optimization didn't produce a smaller file"), SaveOptimized::notSmallerReport(outcome));
        if (!outcome.duplicate)
            return;
        DocumentWindow *opened = opener->showDocument(outcome.duplicate, QString());
        // Waits for the event loop to come round before raising the window and showing the report
        // on it. With the new window as context, nothing runs if it is destroyed first.
        QTimer::singleShot(0, opened, [opened, report = SaveOptimized::report(outcome)] {
            opened->raise();
            alert(opened, text("Optimization successful"), report);
        });
    });
    // A string instead of a Progress means the job did not start; the text is the message to show.
    // The progress sheet was never displayed and goes at once.
    if (std::holds_alternative<QString>(started)) {
        delete sheet;
        alert(&window, std::get<QString>(started));
        return;
    }
    const auto progress = std::get<std::shared_ptr<Progress>>(started);
    sheet->setTitleText(text("Optimization in Progress"));
    sheet->setSubtitleText(text("Completed"));
    sheet->setProgress(progress.get());
    sheet->displayProgressAsCountAndTotal();
    sheet->displayWithParentWindow(&window);
}

} // namespace

void run(DocumentWindow &window, DocumentOpener &opener)
{
    const auto document = window.document();
    if (!document)
        return;
    // The retry enters run() from the top, so the document and its permissions are checked afresh.
    if (!document->permissions().canModify()) {
        // The owner password grants the rights, and the command starts again.
        window.ownerPassword().ask([window = &window, opener = &opener] { run(*window, *opener); });
        return;
    }
    // The sheet is found again as a child of the window. Connecting only when it is made keeps one
    // Save from starting several jobs.
    auto *settings = window.findChild<SaveOptimizedSheet *>();
    if (!settings) {
        settings = new SaveOptimizedSheet(UserDefaults::standard(), &window);
        QObject::connect(settings, &QDialog::accepted, &window, [window = &window, opener = &opener, settings] {
            optimize(*window, *opener, settings->settings());
        });
    }
    settings->open();
}

} // namespace SaveOptimizedCommand
