/*
 * Shows a Progress in a sheet with a bar, a counter and a Cancel button. windowDidLoad copies the
 * texts and the progress's state into the widgets just before the sheet opens, and progressChanged
 * then moves the bar and counter as change signals arrive. Closing with result 0 cancels the
 * Progress, while reaching the total closes the sheet as accepted.
 */
#include "ui/dialogs/RZProgressWindowController.h"

#include "platform/Progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The bar counts in thousandths, so a fraction of 0.3337 becomes step 334.
constexpr int barSteps = 1000;

} // namespace

RZProgressWindowController::RZProgressWindowController(QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_line1 = new QLabel(this));
    layout->addWidget(m_line2 = new QLabel(this));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    layout->addWidget(m_counter = new QLabel(this));
    m_cancel = new QPushButton(tr("Cancel"), this);
    connect(m_cancel, &QPushButton::clicked, this, &RZProgressWindowController::cancel);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    // The Cancel button and Escape both end in result 0, so both reach the progress from this one
    // place.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (result == 0 && m_progress)
            m_progress->cancel();
    });
}

void RZProgressWindowController::setProgress(Progress *progress)
{
    // With null, the earlier connection stays, but progressChanged ignores its signals while
    // m_progress is null.
    m_progress = progress;
    if (!progress)
        return;
    // Keeps the sheet from following two progresses at once.
    disconnect(m_observer);
    // A queued connection brings a worker thread's change to this thread; one made here is
    // handled at once.
    m_observer = connect(progress, &Progress::fractionCompletedChanged, this, &RZProgressWindowController::progressChanged,
                         Qt::AutoConnection);
}

void RZProgressWindowController::displayWithParentWindow(QWidget *parent)
{
    // The flags are passed along because setParent without them would reset them and make the
    // dialog a plain child widget.
    setParent(parent, windowFlags() | Qt::Sheet);
    windowDidLoad();
    open();
}

void RZProgressWindowController::cancel()
{
    done(0);
}

// The covered window is looked up before the base call, since the sheet is no longer active once
// hidden. If the sheet was not active, no window is activated, so focus is not taken from
// elsewhere.
void RZProgressWindowController::done(int result)
{
    // Hiding the sheet leaves no window active unless a window manager picks one, and the
    // window's shortcuts (Save, Undo) would go unheard until it is clicked.
    QWidget *covered = isActiveWindow() && parentWidget() ? parentWidget()->window() : nullptr;
    QDialog::done(result);
    if (covered)
        covered->activateWindow();
}

void RZProgressWindowController::windowDidLoad()
{
    // A job that cannot count its work shows a busy bar.
    m_bar->setRange(0, m_progress && m_progress->totalUnitCount() <= 0 ? 0 : barSteps);
    // Without a cancellable progress there is nothing to stop, so the button is hidden.
    m_cancel->setVisible(m_progress && m_progress->isCancellable());
    m_line1->setText(m_titleText);
    m_line1->setVisible(!m_titleText.isEmpty());
    m_line2->setText(m_subtitleText);
    m_line2->setVisible(!m_subtitleText.isEmpty());
    m_counter->setVisible(m_progressDisplayKind != ProgressDisplayKind::none);
    if (m_progress)
        m_counter->setText(progressDisplayText(m_progressDisplayKind, m_progress->fractionCompleted(),
                                               m_progress->completedUnitCount(), m_progress->totalUnitCount()));
}

void RZProgressWindowController::progressChanged()
{
    // A queued signal can still arrive after the progress was set to null.
    if (!m_progress)
        return;
    const double fraction = m_progress->fractionCompleted();
    m_bar->setValue(int(std::lround(fraction * barSteps)));
    m_counter->setText(progressDisplayText(m_progressDisplayKind, fraction, m_progress->completedUnitCount(),
                                           m_progress->totalUnitCount()));
    // The visibility check keeps later signals from ending a sheet that is already closed.
    if (m_progress->completedUnitCount() >= m_progress->totalUnitCount() && isVisible())
        done(QDialog::Accepted);
}

QString RZProgressWindowController::progressDisplayText(ProgressDisplayKind kind, double fraction, qint64 completed, qint64 total)
{
    switch (kind) {
    case ProgressDisplayKind::percents:
        // Rounds to the nearest percent, so 0.996 already reads 100%.
        return QString::number(std::lround(fraction * 100)) + u'%';
    case ProgressDisplayKind::unitsOfTotal:
        // 3 units done of 12 read 3/12.
        return u"%1/%2"_s.arg(completed).arg(total);
    case ProgressDisplayKind::none:
        break;
    }
    return {};
}
