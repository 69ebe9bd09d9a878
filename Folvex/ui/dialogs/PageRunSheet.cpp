/*
 * Drives a page run to its end from zero-delay timers, so the event loop gets a turn between
 * steps. The object shows the sheet, then step reschedules itself until the run says it is over.
 * After that the sheet goes away, and either the run's error is shown or the success callback is
 * called.
 */
#include "ui/dialogs/PageRunSheet.h"

#include "model/commands/PageContentRun.h"
#include "platform/Progress.h"
#include "ui/dialogs/RZProgressWindowController.h"

#include <QMessageBox>
#include <QTimer>

void PageRunSheet::run(QWidget *window, std::unique_ptr<PageContentRun> run, const QString &title,
                       std::function<void()> succeeded)
{
    // Nobody keeps the pointer: the window owns the object until step deletes it.
    new PageRunSheet(window, std::move(run), title, std::move(succeeded));
}

PageRunSheet::PageRunSheet(QWidget *window, std::unique_ptr<PageContentRun> run, const QString &title,
                           std::function<void()> succeeded)
    : QObject(window), m_window(window), m_run(std::move(run)), m_succeeded(std::move(succeeded)),
      m_progress(new Progress(m_run->total(), false, this)),
      m_sheet(new RZProgressWindowController(window))
{
    m_sheet->setTitleText(title);
    m_sheet->setSubtitleText(tr("Completed"));
    m_sheet->setProgress(m_progress);
    m_sheet->displayProgressAsCountAndTotal();
    m_sheet->displayWithParentWindow(window);
    QTimer::singleShot(0, this, &PageRunSheet::step);
}

// Defined here because unique_ptr needs the complete PageContentRun to delete it.
PageRunSheet::~PageRunSheet() = default;

void PageRunSheet::step()
{
    if (m_run->step()) {
        m_progress->setCompletedUnitCount(m_run->completed());
        QTimer::singleShot(0, this, &PageRunSheet::step);
        return;
    }
    // A result of 0 would make the sheet cancel the progress.
    m_sheet->done(1);
    m_sheet->deleteLater();
    if (const auto error = m_run->error()) {
        auto *alert = new QMessageBox(QMessageBox::Warning, tr("The pages were left as they were"), *error,
                                      QMessageBox::Ok, m_window);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
    } else if (m_succeeded) {
        m_succeeded();
    }
    deleteLater();
}
