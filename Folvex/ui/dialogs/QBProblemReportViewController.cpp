/*
 * Collects a problem report and shows the resulting message before it is handed to
 * QBProblemReport. Edits in the three input fields run updatePreview, which rebuilds the message
 * from details(). send takes its bytes from the preview and not from the fields, so the text on
 * screen is the text sent. Whether the address is allowed is decided once, in the constructor, and
 * kept as the enabled state of the Send button.
 */
#include "ui/dialogs/QBProblemReportViewController.h"

#include "platform/ApplicationInfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The report is held by reference, so it must outlive the dialog, while the address is copied.
QBProblemReportViewController::QBProblemReportViewController(const QUrl &address, QBProblemReport &report, QWidget *parent)
    : QDialog(parent), m_address(address), m_report(report)
{
    setWindowTitle(tr("Report a Problem"));
    auto *form = new QFormLayout(this);
    auto *explanation = new QLabel(ApplicationInfo::perhapsProString(
        tr("Tell the Folvex makers what went wrong. Only the message below is sent, and only when you press Send.")), this);
    explanation->setWordWrap(true);
    form->addRow(explanation);
    form->addRow(tr("Name (optional):"), m_name = new QLineEdit(this));
    form->addRow(tr("E-mail (optional):"), m_email = new QLineEdit(this));
    form->addRow(tr("What happened:"), m_details = new QPlainTextEdit(this));
    const bool allowed = QBProblemReport::isAllowedAddress(address);
    // When the address is refused, this row tells the user why Send is off.
    form->addRow(tr("Sent to:"), new QLabel(allowed ? address.toString() : tr("No https address is set in Preferences, so nothing can be sent."), this));
    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    form->addRow(tr("Message:"), m_preview);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_send = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
    m_send->setEnabled(allowed);
    connect(buttons, &QDialogButtonBox::accepted, this, &QBProblemReportViewController::send);
    connect(buttons, &QDialogButtonBox::rejected, this, &QBProblemReportViewController::cancel);
    form->addRow(buttons);

    for (QLineEdit *field : {m_name, m_email})
        connect(field, &QLineEdit::textChanged, this, &QBProblemReportViewController::updatePreview);
    connect(m_details, &QPlainTextEdit::textChanged, this, &QBProblemReportViewController::updatePreview);
    // No edit has happened yet, so the first message is built by hand.
    updatePreview();
}

QBProblemReportDetails QBProblemReportViewController::details() const
{
    return {m_name->text(), m_email->text(), m_details->toPlainText()};
}

void QBProblemReportViewController::updatePreview()
{
    m_preview->setPlainText(QString::fromUtf8(QBProblemReport::body(details())));
}

void QBProblemReportViewController::send()
{
    // send is public and can be called without the button, so the address decision is checked here
    // as well.
    if (!m_send->isEnabled())
        return;
    // The dialog leaves the screen before the report is handed over; accept then sets the result.
    hide();
    m_report.send(m_address, m_preview->toPlainText().toUtf8());
    accept();
}

void QBProblemReportViewController::cancel()
{
    reject();
}
