/*
 * Collects a name and an e-mail address and runs the given creator function on a worker thread.
 * start() locks the fields, the worker writes its result into a shared Outcome, and the thread's
 * finished signal brings it back to the dialog, which either accepts or shows the error with the
 * fields unlocked again. m_running and the two texts together decide whether Create is enabled.
 */
#include "ui/signing/IdentityDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

IdentityDialog::IdentityDialog(Create create, QWidget *parent)
    : QDialog(parent)
    , m_make(std::move(create))
    , m_name(new QLineEdit(this))
    , m_email(new QLineEdit(this))
    , m_busy(new QProgressBar(this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("New Signing Identity"));
    auto *form = new QFormLayout(this);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("E-mail:"), m_email);
    // Equal limits make the bar show activity without a percentage.
    m_busy->setRange(0, 0);
    m_busy->hide();
    form->addRow(m_busy);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // An action button does not close the dialog by itself; accept() waits until the worker has
    // delivered an identity.
    m_create = buttons->addButton(tr("Create"), QDialogButtonBox::ActionRole);
    m_create->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &IdentityDialog::start);
    connect(m_name, &QLineEdit::textChanged, this, &IdentityDialog::updateCreate);
    connect(m_email, &QLineEdit::textChanged, this, &IdentityDialog::updateCreate);
    updateCreate();
}

void IdentityDialog::updateCreate()
{
    m_create->setEnabled(!m_running && !m_name->text().isEmpty() && !m_email->text().isEmpty());
}

void IdentityDialog::showRefusal(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void IdentityDialog::start()
{
    m_running = true;
    m_name->setEnabled(false);
    m_email->setEnabled(false);
    m_busy->show();
    updateCreate();
    // Making an RSA key takes long enough to freeze the window.
    struct Outcome
    {
        std::shared_ptr<qbpdf::SigningIdentity> identity;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    // The worker holds copies of the function and the texts, because widgets may not be read
    // outside the GUI thread. The shared Outcome lives as long as either lambda needs it.
    QThread *worker = QThread::create([create = m_make, name = m_name->text(), email = m_email->text(), outcome] {
        outcome->identity = create(name, email, &outcome->error);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // With the dialog as context, this runs in the dialog's thread and is dropped if the dialog is
    // gone. The worker has finished writing by then, so Outcome needs no lock.
    connect(worker, &QThread::finished, this, [this, outcome] {
        m_running = false;
        m_busy->hide();
        m_name->setEnabled(true);
        m_email->setEnabled(true);
        updateCreate();
        m_identity = outcome->identity;
        if (m_identity)
            accept();
        else
            showRefusal(outcome->error);
    });
    worker->start();
}
