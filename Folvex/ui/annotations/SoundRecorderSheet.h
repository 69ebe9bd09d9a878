#pragma once

#include "model/sound/SoundRecorderModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class RZPDFAnnotationSound;

// The sheet in which a new sound annotation gets its sound: record from the microphone or
// choose an audio file, listen to it, then OK or Cancel. Main thread.
class SoundRecorderSheet : public QDialog
{
    Q_OBJECT
public:
    SoundRecorderSheet(AudioSystem &system, UserDefaults &defaults, QWidget *parent = nullptr);

    SoundRecorderModel &model() { return m_model; }
    QPushButton *recordButton() const { return m_record; }
    QPushButton *playButton() const { return m_play; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *messageLabel() const { return m_message; }

    // Runs the sheet for a new sound annotation: OK stores the sound (a file that cannot be read
    // is reported and leaves the annotation without one) and answers true; Cancel answers false.
    static bool recordSound(RZPDFAnnotationSound &annotation, QWidget *window);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFile();
    void refresh();

    SoundRecorderModel m_model;
    QPushButton *m_record;
    QPushButton *m_play;
    QPushButton *m_choose;
    QPushButton *m_ok;
    QLineEdit *m_fileName;
    QProgressBar *m_meter;
    QLabel *m_elapsed;
    QLabel *m_message;
    QTimer *m_timer;
};
