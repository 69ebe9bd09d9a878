#pragma once

#include "model/library/UserStampEditor.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The window in which the user makes a stamp of their own: its label, look and colour, with a
// preview drawn again on every change. Window-modal over the library panel; only OK stores the
// stamp, Cancel or closing store nothing. Main thread.
class StampEditorDialog : public QDialog
{
    Q_OBJECT
public:
    // `title` is the author the stamp carries.
    StampEditorDialog(const QString &title, QWidget *parent = nullptr);

    const UserStampEditor &editor() const { return m_editor; }
    QLineEdit &labelField() const { return *m_label; }
    QComboBox &lookBox() const { return *m_look; }
    QComboBox &colorBox() const { return *m_color; }
    QLabel &previewLabel() const { return *m_preview; }
    QDialogButtonBox &buttons() const { return *m_buttons; }

private:
    void update();

    UserStampEditor m_editor;
    QString m_title;
    QLineEdit *m_label;
    QComboBox *m_look;
    QComboBox *m_color;
    QLabel *m_preview;
    QDialogButtonBox *m_buttons;
};
