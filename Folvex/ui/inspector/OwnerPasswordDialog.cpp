/*
 * Collects an owner password and reports it through chosen(): the typed text on OK, a null string
 * on Remove and nothing on Cancel. The caller connects to that signal before opening the dialog,
 * as the result is not kept anywhere else.
 */
#include "ui/inspector/OwnerPasswordDialog.h"

#include "model/document/SavePlan.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

OwnerPasswordDialog::OwnerPasswordDialog(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Owner Password"));
    auto *form = new QFormLayout(this);
    form->addRow(new QLabel(tr("The owner password is needed to change the security of the document."), this));
    for (QLineEdit **field : {&m_password, &m_verify}) {
        *field = new QLineEdit(this);
        (*field)->setEchoMode(QLineEdit::Password);
        connect(*field, &QLineEdit::textChanged, this, &OwnerPasswordDialog::updateOk);
    }
    form->addRow(tr("Password:"), m_password);
    form->addRow(tr("Verify:"), m_verify);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // A button in the destructive role triggers neither accepted nor rejected of the button box,
    // so it needs a connection of its own below.
    QPushButton *remove = buttons->addButton(tr("Remove"), QDialogButtonBox::DestructiveRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Q_EMIT chosen(m_password->text());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, [this] {
        Q_EMIT chosen(QString());
        accept();
    });
    form->addRow(buttons);
    // Both fields start empty, so this leaves OK disabled until something valid is typed.
    updateOk();
}

void OwnerPasswordDialog::updateOk()
{
    const QString password = m_password->text();
    m_ok->setEnabled(!password.isEmpty() && password == m_verify->text() && SavePlan::holdsPassword(password));
}
