#pragma once

#include "model/sound/PlayerState.h"

#include <QFrame>

class QLabel;
class QToolButton;

// The small popup by a sound icon that plays its sound: play/pause and stop, and a line saying
// why nothing plays. Closing it ends playing. Main thread.
class SoundPlayerPanel : public QFrame
{
    Q_OBJECT
public:
    SoundPlayerPanel(AudioSystem &system, QWidget *parent = nullptr);

    PlayerState &state() { return m_state; }
    QToolButton *playPauseButton() const { return m_playPause; }
    QToolButton *stopButton() const { return m_stop; }
    QLabel *messageLabel() const { return m_message; }

    // Shows the panel for the annotation with its top left at `globalPosition`.
    void showFor(const std::shared_ptr<RZPDFAnnotationSound> &annotation, const QPoint &globalPosition);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    PlayerState m_state;
    QToolButton *m_playPause;
    QToolButton *m_stop;
    QLabel *m_message;
};
