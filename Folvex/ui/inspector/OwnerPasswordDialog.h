#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Sets a new owner password, typed twice, or removes it (the empty password). OK is enabled
// while both fields hold the same text that is not empty and the standard security handler
// can store. Deletes itself when closed. Main thread.
class OwnerPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OwnerPasswordDialog(QWidget *parent = nullptr);

Q_SIGNALS:
    void chosen(const QString &password);

private:
    void updateOk();

    QLineEdit *m_password;
    QLineEdit *m_verify;
    QPushButton *m_ok;
};
