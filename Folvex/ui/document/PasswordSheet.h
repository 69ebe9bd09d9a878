#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

// The sheet that asks for a document's password, modal to the document's window. It only asks:
// what the answer does is the document's business. Opened with open(), never exec(). Main thread.
class PasswordSheet : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordSheet(QWidget *window);

    // Clears the field and shows the prompt: the initial one, or the given text in bold.
    void prepare(const std::optional<QString> &prompt);
    QString password() const;
    QLabel *promptLabel() const { return m_prompt; }
    QLineEdit *passwordField() const { return m_field; }

private:
    QLabel *m_prompt;
    QLineEdit *m_field;
};
