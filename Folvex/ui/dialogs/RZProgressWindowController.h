#pragma once

#include "platform/Progress.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// A sheet that follows a long job's progress: up to two lines of text, a bar, an optional
// counter and, for a cancellable job, Cancel. It ends by itself when all units are done; a job
// without a count of units shows a busy bar.
// Set the progress, texts and counter style before showing it: they are applied then.
class RZProgressWindowController : public QDialog
{
    Q_OBJECT
public:
    enum class ProgressDisplayKind { none = 0, percents = 1, unitsOfTotal = 2 };

    explicit RZProgressWindowController(QWidget *parent = nullptr);

    void setTitleText(const QString &text) { m_titleText = text; }
    void setSubtitleText(const QString &text) { m_subtitleText = text; }
    // Follows the progress; its changes may come from any thread and are shown on this one.
    void setProgress(Progress *progress);
    Progress *progress() const { return m_progress; }
    void displayProgressAsPercentage() { m_progressDisplayKind = ProgressDisplayKind::percents; }
    void displayProgressAsCountAndTotal() { m_progressDisplayKind = ProgressDisplayKind::unitsOfTotal; }

    // Shows the sheet on the parent window; ending it with 0 cancels the progress.
    void displayWithParentWindow(QWidget *parent);
    void cancel();
    // Ends the sheet; the window under it takes the keys back when the sheet had them.
    void done(int result) override;

    QLabel *line1Label() const { return m_line1; }
    QLabel *line2Label() const { return m_line2; }
    QLabel *progressDisplay() const { return m_counter; }
    QProgressBar *progressIndicator() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "43%" or "3/12" (empty for none).
    static QString progressDisplayText(ProgressDisplayKind kind, double fraction, qint64 completed, qint64 total);

private:
    void progressChanged();
    void windowDidLoad();

    QString m_titleText;
    QString m_subtitleText;
    QPointer<Progress> m_progress;
    QMetaObject::Connection m_observer;
    ProgressDisplayKind m_progressDisplayKind = ProgressDisplayKind::none;
    QLabel *m_line1 = nullptr;
    QLabel *m_line2 = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_cancel = nullptr;
};
