#pragma once

#include "model/signing/SigningIdentityChoice.h"
#include "ui/signing/IdentityDialog.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;
class RZPDFDocument;

// The window-modal sheet in which the user signs a signature field: the identities that can
// sign, read again each time it opens, Sign (only with an identity chosen) and Cancel. Main
// thread.
class SignatureSheet : public QDialog
{
    Q_OBJECT
public:
    explicit SignatureSheet(SigningIdentityChoice::Source source, QWidget *parent = nullptr);

    SigningIdentityChoice &choice() { return m_choice; }
    QComboBox *identitiesPopUpButton() const { return m_identities; }
    QPushButton *signButton() const { return m_sign; }
    // Reads the identities again and shows them, keeping the choice.
    void refreshIdentities();
    // Offers "New Identity…", which makes one with `create` and chooses it.
    void setIdentityCreator(IdentityDialog::Create create);
    QPushButton *newIdentityButton() const { return m_newIdentity; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    SigningIdentityChoice m_choice;
    QComboBox *m_identities = nullptr;
    QPushButton *m_sign = nullptr;
    QPushButton *m_newIdentity = nullptr;
    IdentityDialog::Create m_createIdentity;
};

// Signing the field `fieldName` of the document: the sheet on `window`; Sign arms the document's
// next save with the chosen identity and runs `save` (the window's Save, whose failure leaves
// the document unsigned and changed).
void presentDigitalSignatureSheet(const std::shared_ptr<RZPDFDocument> &document, const QString &fieldName,
                                  QWidget *window, std::function<void()> save);
