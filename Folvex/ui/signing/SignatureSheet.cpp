/*
 * Lets the user pick a signing identity and signs a document's field with it on the next save.
 * presentDigitalSignatureSheet() connects the sheet to the identity store and, once the sheet is
 * accepted, arms the document before it runs the save. The box, the Sign button and m_choice are
 * kept in step by refreshIdentities() and, for the user's own picks, by the activated handler.
 * With a creator set, IdentityDialog can add an identity, which then becomes the choice.
 */
#include "ui/signing/SignatureSheet.h"

#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/signatures/IdentityStore.h>
#include <QBPDFKit/signatures/KeychainPasswordStore.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

SignatureSheet::SignatureSheet(SigningIdentityChoice::Source source, QWidget *parent)
    : QDialog(parent), m_choice(std::move(source))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Digital Signature"));
    auto *form = new QFormLayout(this);
    m_identities = new QComboBox(this);
    form->addRow(tr("Sign as:"), m_identities);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_sign = buttons->addButton(tr("Sign"), QDialogButtonBox::AcceptRole);
    m_sign->setDefault(true);
    m_newIdentity = buttons->addButton(tr("New Identity…"), QDialogButtonBox::ActionRole);
    // Stays hidden until setIdentityCreator() supplies a function to make identities with.
    m_newIdentity->hide();
    connect(m_newIdentity, &QPushButton::clicked, this, [this] {
        auto *dialog = new IdentityDialog(m_createIdentity, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            // The source is read first so that the new identity is among the choices when its
            // certificate is selected. refreshIdentities() then fills the box from that choice.
            m_choice.refresh();
            m_choice.selectCertificate(dialog->identity()->certificateData());
            refreshIdentities();
        });
        dialog->open();
    });
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // QComboBox emits activated for the user's picks and not for index changes made in code, so
    // refreshIdentities() does not come back through here.
    connect(m_identities, &QComboBox::activated, this, [this](int index) {
        m_choice.select(index);
        m_sign->setEnabled(m_choice.selectedIdentity() != nullptr);
    });
}

void SignatureSheet::refreshIdentities()
{
    m_choice.refresh();
    // One identity is the choice there is.
    if (!m_choice.selectedIndex() && m_choice.titles().size() == 1)
        m_choice.select(0);
    const QSignalBlocker blocker(m_identities);
    m_identities->clear();
    m_identities->addItems(m_choice.titles());
    // Filling an empty box makes its first entry current, so the index is set afterwards. With
    // nothing chosen, -1 leaves the box blank and no identity looks selected.
    m_identities->setCurrentIndex(int(m_choice.selectedIndex().value_or(-1)));
    m_sign->setEnabled(m_choice.selectedIdentity() != nullptr);
}

void SignatureSheet::setIdentityCreator(IdentityDialog::Create create)
{
    m_createIdentity = std::move(create);
    // An empty function hides the button again.
    m_newIdentity->setVisible(bool(m_createIdentity));
}

void SignatureSheet::showEvent(QShowEvent *event)
{
    refreshIdentities();
    QDialog::showEvent(event);
}

void presentDigitalSignatureSheet(const std::shared_ptr<RZPDFDocument> &document, const QString &fieldName,
                                  QWidget *window, std::function<void()> save)
{
    // Static because both functions given to the sheet use it long after this call has returned.
    static qbpdf::KeychainPasswordStore passwords(QStringLiteral("Folvex"));
    auto *sheet = new SignatureSheet([] {
        return qbpdf::IdentityStore(qbpdf::IdentityStore::defaultFolder(), passwords).identities();
    }, window);
    sheet->setIdentityCreator([](const QString &name, const QString &email, QString *error) {
        return qbpdf::IdentityStore(qbpdf::IdentityStore::defaultFolder(), passwords).createIdentity(name, email, error);
    });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The document is held by the lambda and so outlives the sheet's use of it. The sheet itself
    // still exists here, since closing deletes it later, from the event loop.
    QObject::connect(sheet, &QDialog::accepted, window, [sheet, document, fieldName, window, save = std::move(save)] {
        // A returned text is the reason signing cannot be armed; it is shown and the save is not
        // run.
        if (const auto refusal = sheet->choice().armSigning(*document, fieldName)) {
            QMessageBox::warning(window, QString(), *refusal);
            return;
        }
        save();
    });
    sheet->open();
}
