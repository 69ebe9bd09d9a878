#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
namespace qbpdf {
class SigningIdentity;
}

// Makes a self-signed signing identity from a name and an e-mail address. The key is made on a
// worker thread under a busy indicator; a refusal shows the engine's message and leaves the
// dialog open. Accepted once the identity is kept. Main thread.
class IdentityDialog : public QDialog
{
    Q_OBJECT
public:
    // Makes and keeps the identity (any thread); none with the message set when it cannot.
    using Create = std::function<std::shared_ptr<qbpdf::SigningIdentity>(const QString &name, const QString &email,
                                                                         QString *error)>;

    IdentityDialog(Create create, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QPushButton *createButton() const { return m_create; }
    // The identity made; none before.
    const std::shared_ptr<qbpdf::SigningIdentity> &identity() const { return m_identity; }

private:
    void start();
    void updateCreate();
    void showRefusal(const QString &message);

    Create m_make;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_create = nullptr;
    QProgressBar *m_busy = nullptr;
    bool m_running = false;
    std::shared_ptr<qbpdf::SigningIdentity> m_identity;
};
