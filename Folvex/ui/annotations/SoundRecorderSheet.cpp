/*
 * Lets the user record or choose a sound and hands the resulting file to a sound annotation.
 * Buttons call the recorder model, and the model's change callback runs refresh(), which sets the
 * widgets from the model's state. A timer feeds level updates to the model while it is busy. The
 * annotation is touched only after the dialog was accepted.
 */
#include "ui/annotations/SoundRecorderSheet.h"

#include "model/annotations/RZPDFAnnotationSound.h"
#include "platform/AudioSystem.h"
#include "platform/UserDefaults.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace {

// The meter counts tenths of the level.
int meterValue(double level)
{
    // A progress bar takes whole numbers only, so tenths keep some of the fraction: 0.37 becomes
    // 4. The range and the value must both pass through here to stay on one scale.
    return int(std::lround(level * 10));
}

} // namespace

SoundRecorderSheet::SoundRecorderSheet(AudioSystem &system, UserDefaults &defaults, QWidget *parent)
    : QDialog(parent), m_model(system, defaults), m_record(new QPushButton(this)), m_play(new QPushButton(this)),
      m_choose(new QPushButton(tr("Choose File…"), this)), m_ok(nullptr), m_fileName(new QLineEdit(this)),
      m_meter(new QProgressBar(this)), m_elapsed(new QLabel(this)), m_message(new QLabel(this)),
      m_timer(new QTimer(this))
{
    setWindowTitle(tr("Record Sound"));
    setWindowModality(Qt::WindowModal);
    m_fileName->setReadOnly(true);
    m_meter->setRange(meterValue(RecorderSettings::levelMinimum), meterValue(RecorderSettings::levelMaximum));
    m_meter->setTextVisible(false);
    m_message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_record, 0, 0);
    layout->addWidget(m_play, 0, 1);
    layout->addWidget(m_meter, 0, 2);
    layout->addWidget(m_elapsed, 0, 3);
    layout->addWidget(m_fileName, 1, 0, 1, 3);
    layout->addWidget(m_choose, 1, 3);
    layout->addWidget(m_message, 2, 0, 1, 4);
    layout->addWidget(buttons, 3, 0, 1, 4);
    // The meter is refreshed every 0.03 s while recording or playing, and only then.
    m_timer->setInterval(30);
    connect(m_timer, &QTimer::timeout, this, [this] { m_model.updateLevel(); });
    connect(m_record, &QPushButton::clicked, this, [this] { m_model.recordStop(); });
    connect(m_play, &QPushButton::clicked, this, [this] { m_model.playStop(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Set before the first refresh(), which also gives the record and play buttons their first
    // icons and texts.
    m_model.changed = [this] { refresh(); };
    refresh();
}

bool SoundRecorderSheet::recordSound(RZPDFAnnotationSound &annotation, QWidget *window)
{
    // exec() blocks until the sheet is closed, so the sheet can live on the stack and its model is
    // still there when the path is read.
    SoundRecorderSheet sheet(AudioSystem::standard(), UserDefaults::standard(), window);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    if (!annotation.setSoundFromFile(sheet.model().recordedPath()))
        QMessageBox::warning(window, QString(), tr("The sound could not be read."));
    return true;
}

void SoundRecorderSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The model is told only once the sheet is being shown, not when it is constructed.
    m_model.appear();
}

void SoundRecorderSheet::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Select"), QString(),
                                                      tr("Sounds (*.aif *.aiff *.aifc *.wav *.au)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // A cancelled file dialog returns an empty path, which is passed on too; the model has to cope
    // with it.
    m_model.chooseFile(path);
}

// Sets every state-dependent widget from the model, so it can run after any change and in any
// state. Record and play each turn into a stop button during their own activity.
void SoundRecorderSheet::refresh()
{
    using State = SoundRecorderModel::State;
    const State state = m_model.state();
    m_record->setIcon(style()->standardIcon(state == State::recording ? QStyle::SP_MediaStop : QStyle::SP_DialogNoButton));
    m_record->setText(state == State::recording ? tr("Stop") : tr("Record"));
    m_record->setEnabled(m_model.recordEnabled());
    m_play->setIcon(style()->standardIcon(state == State::playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    m_play->setText(state == State::playing ? tr("Stop") : tr("Play"));
    m_play->setEnabled(m_model.playEnabled());
    // Another file can be chosen only while nothing is being recorded or played.
    m_choose->setEnabled(state == State::idle);
    m_ok->setEnabled(m_model.okEnabled());
    m_fileName->setText(m_model.fileName());
    m_meter->setValue(meterValue(m_model.level()));
    // Whole seconds, rounded down, with the seconds padded to two digits: 125999 ms gives 125 and
    // shows "2:05". Minutes simply run on past 59.
    const qint64 seconds = m_model.elapsedMilliseconds() / 1000;
    m_elapsed->setText(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
    m_message->setText(m_model.message());
    m_message->setVisible(!m_model.message().isEmpty());
    // Starting an active QTimer restarts its interval, so frequent refreshes could keep putting
    // off the next tick; hence the check.
    if (state == State::idle)
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start();
}
