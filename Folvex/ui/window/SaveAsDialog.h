#pragma once

#include "model/document/SaveOptionsModel.h"

#include <QFileDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;

// The Save As dialog with the save options below the file list: the format (PDF or TIFF at
// three resolutions) and the encryption with the password typed twice. It does not close while
// the passwords disagree or cannot be stored, and says why. Non-native, so that the options can
// be part of it. Main thread.
class SaveAsDialog : public QFileDialog
{
    Q_OBJECT
public:
    SaveAsDialog(QWidget *parent, const DocumentProtection &protection);

    // What the save writes, once the dialog was accepted (the TIFF's writer is the caller's).
    SavePlan plan() const;
    const SaveOptionsModel &options() const { return m_options; }
    // The alert up now, while a refusal is shown.
    QMessageBox *refusalAlert() const { return m_alert; }

    void accept() override;

private:
    QWidget *makeAccessory();
    void saveFormatDidChange();
    void encryptionDidChange();
    void refreshControls();

    SaveOptionsModel m_options;
    QComboBox *m_format;
    QComboBox *m_encryption;
    QLabel *m_detail;
    QLabel *m_passwordTitle;
    QLineEdit *m_password;
    QLabel *m_verifyTitle;
    QLineEdit *m_verify;
    QMessageBox *m_alert = nullptr;
};
