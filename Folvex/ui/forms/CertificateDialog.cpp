/*
 * Shows the first certificate of a signature's chain as selectable text above the signature's
 * description, with one button that flips whether it is trusted. The dialog keeps the
 * certificate's raw bytes: they are parsed for display and handed to the trust store as they are.
 * The button goes through setTrusted, which asks the store, relabels the button and tells
 * listeners when the store has changed.
 */
#include "ui/forms/CertificateDialog.h"

#include "services/pageview/TrustedCertificates.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QVBoxLayout>

namespace {

QLabel *selectableLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QString dateText(const QDateTime &date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

} // namespace

// An empty chain is allowed: value(0) then gives empty bytes, which parse to a null certificate,
// so the dialog opens with the unreadable text as subject. The store is held by reference and must
// outlive the dialog.
CertificateDialog::CertificateDialog(const QBPDFDigitalSignature &signature, TrustedCertificates &trusted,
                                     QWidget *parent)
    : QDialog(parent), m_certificate(signature.chain().value(0)), m_trusted(trusted)
{
    setWindowTitle(tr("Certificate"));
    const QSslCertificate certificate(m_certificate, QSsl::Der);
    const bool readable = !certificate.isNull();
    const QString unreadable = tr("The certificate can't be read");
    m_subject = selectableLabel(readable ? certificate.subjectDisplayName() : unreadable);
    m_issuer = selectableLabel(readable ? certificate.issuerDisplayName() : QString());
    m_validity = selectableLabel(readable ? tr("%1 to %2").arg(dateText(certificate.effectiveDate()),
                                                              dateText(certificate.expiryDate()))
                                          : QString());
    // The fingerprint is taken from the bytes, not from the parsed certificate, so bytes that
    // don't parse still show one.
    m_fingerprint = selectableLabel(m_certificate.isEmpty() ? QString() : TrustedCertificates::fingerprint(m_certificate));
    m_fingerprint->setFont(QFont(QStringLiteral("monospace")));

    auto *form = new QFormLayout;
    form->addRow(tr("Subject:"), m_subject);
    form->addRow(tr("Issuer:"), m_issuer);
    form->addRow(tr("Valid:"), m_validity);
    form->addRow(tr("SHA-256:"), m_fingerprint);
    auto *report = new QPlainTextEdit(signature.description());
    report->setReadOnly(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_trustButton = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_trustButton->setEnabled(readable);
    connect(m_trustButton, &QPushButton::clicked, this, [this] {
        // The wanted state is the opposite of what the store says at the moment of the click, not
        // of what the button's text says.
        if (!setTrusted(!m_trusted.isTrusted(m_certificate)))
            QMessageBox::warning(this, tr("Certificate"), tr("The trusted certificates can't be stored."));
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateTrustButton();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(report);
    layout->addWidget(buttons);
}

QString CertificateDialog::subjectText() const { return m_subject->text(); }
QString CertificateDialog::issuerText() const { return m_issuer->text(); }
QString CertificateDialog::validityText() const { return m_validity->text(); }
QString CertificateDialog::fingerprintText() const { return m_fingerprint->text(); }

bool CertificateDialog::setTrusted(bool trusted)
{
    // The button is disabled for such a certificate, but setTrusted is public, so the check is
    // made here as well, before the store is touched.
    if (m_certificate.isEmpty() || QSslCertificate(m_certificate, QSsl::Der).isNull())
        return false;
    const bool done = trusted ? m_trusted.trust(m_certificate) : m_trusted.distrust(m_certificate);
    // The label is read back from the store after a failure too, so it shows the state that really
    // holds.
    updateTrustButton();
    if (done)
        emit trustChanged();
    return done;
}

void CertificateDialog::updateTrustButton()
{
    m_trustButton->setText(m_trusted.isTrusted(m_certificate) ? tr("Don't Trust") : tr("Trust This Certificate"));
}
