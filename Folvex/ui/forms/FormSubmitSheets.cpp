/*
 * Gives a form submitter its user interface in one window. The constructor fills a host with
 * callbacks for questions, alerts, page changes, PDF replies, mail and progress, and hands it over
 * with the network transport. After that submit() only forwards, and the submitter calls back into
 * ask, alert and showProgress.
 */
#include "ui/forms/FormSubmitSheets.h"

#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "services/mail/DesktopMail.h"
#include "services/submit/FormSubmitter.h"
#include "services/submit/NetworkSubmitTransport.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

FormSubmitSheets::FormSubmitSheets(const std::shared_ptr<RZPDFDocument> &document, QWidget &window,
                                   std::function<void(qint64 pageIndex)> goToPage, QObject *parent)
    : QObject(parent), m_window(window), m_transport(new NetworkSubmitTransport(this))
{
    FormSubmitter::Host host;
    host.ask = [this](const QString &message, const QString &text, const QStringList &buttons) {
        return ask(message, text, buttons);
    };
    host.alert = [this](const QString &title, const QString &text) { alert(title, text); };
    host.goToPage = std::move(goToPage);
    // The opener is looked up when a reply comes, so it can be set or changed after construction.
    host.openPdf = [this](const QString &path) {
        if (m_pdfOpener)
            m_pdfOpener(path);
    };
    host.mail = [](const QString &path, const QString &to) { return DesktopMail::emailURL(path, to); };
    host.progress = [this](bool running) { showProgress(running); };
    m_submitter = std::make_unique<FormSubmitter>(document, *m_transport, UserDefaults::standard(), std::move(host));
}

// Defined here because the unique_ptr needs the complete FormSubmitter to delete it. The submitter
// goes with the members, before the QObject base deletes the transport, its child, so the
// transport it refers to outlives it.
FormSubmitSheets::~FormSubmitSheets() = default;

void FormSubmitSheets::submit(const std::shared_ptr<RZPDFImprint> &object)
{
    m_submitter->submit(object);
}

// Answers the index of the chosen title in `buttons`. Three titles get the accept, action and
// reject roles in turn; a single one gets accept, as the first test wins. The last title is known
// by its address, so an equal title before it is not mistaken for it.
int FormSubmitSheets::ask(const QString &message, const QString &text, const QStringList &buttons)
{
    QMessageBox box(QMessageBox::Question, message, message, QMessageBox::NoButton, &m_window);
    box.setWindowModality(Qt::WindowModal);
    box.setInformativeText(text);
    QList<QAbstractButton *> made;
    for (const QString &title : buttons)
        made.append(box.addButton(title, made.isEmpty() ? QMessageBox::AcceptRole
                                         : &title == &buttons.last() ? QMessageBox::RejectRole
                                                                     : QMessageBox::ActionRole));
    box.exec();
    return int(made.indexOf(box.clickedButton()));
}

void FormSubmitSheets::alert(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, title, QMessageBox::Ok, &m_window);
    box.setWindowModality(Qt::WindowModal);
    box.setInformativeText(text);
    box.exec();
}

void FormSubmitSheets::showProgress(bool running)
{
    if (!running) {
        // Hidden now: the reply's alert runs before the sheet is deleted.
        if (m_progress) {
            // Nothing the dialog still emits on its way out may reach cancel().
            m_progress->disconnect(this);
            m_progress->hide();
            m_progress->deleteLater();
        }
        return;
    }
    // A range from 0 to 0 makes the bar show activity without an amount.
    m_progress = new QProgressDialog(tr("Submitting the form…"), tr("Cancel"), 0, 0, &m_window);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] { m_submitter->cancel(); });
    m_progress->show();
}
