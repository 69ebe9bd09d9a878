#pragma once

#include "services/problemreport/QBProblemReport.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The problem report sheet: the user may give a name, an e-mail address and what happened,
// sees the exact message that Send will post and where it goes, and sends or cancels. Nothing
// leaves the machine before Send; without an https address to send to, Send stays off.
class QBProblemReportViewController : public QDialog
{
    Q_OBJECT
public:
    QBProblemReportViewController(const QUrl &address, QBProblemReport &report, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QPlainTextEdit *userDetails() const { return m_details; }
    QPlainTextEdit *preview() const { return m_preview; }
    QPushButton *sendButton() const { return m_send; }

    void send();
    void cancel();

private:
    QBProblemReportDetails details() const;
    void updatePreview();

    const QUrl m_address;
    QBProblemReport &m_report;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QPlainTextEdit *m_details = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QPushButton *m_send = nullptr;
};
