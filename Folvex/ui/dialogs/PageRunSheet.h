#pragma once

#include <QObject>
#include <functional>
#include <memory>

class PageContentRun;
class Progress;
class RZProgressWindowController;
class QWidget;

// Steps a page content run from a timer, one page a turn, under a window-modal progress sheet,
// so the window redraws while it runs but takes no input; a run that fails is reported in an
// alert once it has been rolled back. Deletes itself when the run ends. Main thread.
class PageRunSheet : public QObject
{
    Q_OBJECT
public:
    // `succeeded` runs once a run ended without error.
    static void run(QWidget *window, std::unique_ptr<PageContentRun> run, const QString &title,
                    std::function<void()> succeeded = {});

    ~PageRunSheet() override;

private:
    PageRunSheet(QWidget *window, std::unique_ptr<PageContentRun> run, const QString &title,
                 std::function<void()> succeeded);
    void step();

    QWidget *m_window;
    std::unique_ptr<PageContentRun> m_run;
    std::function<void()> m_succeeded;
    Progress *m_progress;
    RZProgressWindowController *m_sheet;
};
