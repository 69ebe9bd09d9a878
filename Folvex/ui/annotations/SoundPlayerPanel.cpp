/*
 * Drives a PlayerState from two buttons and redraws itself from that state whenever it reports a
 * change. Clicks only call the state; icons, enabling and message are set in refresh(). Showing
 * and hiding the popup tell the state to appear and disappear, so the widget's visibility bounds
 * the playing.
 */
#include "ui/annotations/SoundPlayerPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

SoundPlayerPanel::SoundPlayerPanel(AudioSystem &system, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_state(system), m_playPause(new QToolButton(this)), m_stop(new QToolButton(this)),
      m_message(new QLabel(this))
{
    setFrameStyle(QFrame::StyledPanel);
    m_playPause->setToolTip(tr("Play"));
    m_stop->setToolTip(tr("Stop"));
    m_stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_message->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_playPause);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_message);
    connect(m_playPause, &QToolButton::clicked, this, [this] { m_state.playPause(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { m_state.stop(); });
    m_state.changed = [this] { refresh(); };
    refresh();
}

void SoundPlayerPanel::showFor(const std::shared_ptr<RZPDFAnnotationSound> &annotation, const QPoint &globalPosition)
{
    // Hiding first lets a panel that is already open run disappear() for its old annotation, and
    // makes show() deliver a fresh showEvent.
    hide();
    m_state.setSoundAnnotation(annotation);
    move(globalPosition);
    show();
}

void SoundPlayerPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_state.appear();
}

void SoundPlayerPanel::hideEvent(QHideEvent *event)
{
    m_state.disappear();
    QFrame::hideEvent(event);
}

void SoundPlayerPanel::refresh()
{
    // The state's image name decides whether the button means pause or play.
    const bool playing = m_state.imageName() == QStringLiteral("soundPause");
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(playing ? tr("Pause") : tr("Play"));
    m_playPause->setEnabled(m_state.playEnabled());
    m_stop->setEnabled(m_state.stopEnabled());
    m_message->setText(m_state.message());
    m_message->setVisible(!m_state.message().isEmpty());
    // Showing or hiding the message changes the height needed, so the popup is fitted again.
    adjustSize();
}
