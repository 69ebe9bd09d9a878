/*
 * Runs the browser step of a sign-in and reports one outcome to the account. begin() asks for the
 * page address, builds the sheet, then the browser whose callback points back at the sheet, and
 * opens the sheet once both exist. The redirect and the user's closing compete for m_ended:
 * whichever sets it first calls completeSignIn() or failSignIn(), and the other does nothing.
 */
#include "ui/noteexport/NoteSignInSheet.h"

#include "platform/QBLogging.h"
#include "services/noteexport/NoteAccount.h"
#include "services/noteexport/SignInBrowser.h"

#include <QDialogButtonBox>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void NoteSignInSheet::begin(QWidget &window, NoteAccount &account)
{
    account.requestSignIn([window = QPointer(&window), account = QPointer(&account)](const QUrl &page) {
        // The answer can arrive after the window or the account is gone, hence the guarded
        // pointers; an empty address ends the attempt without a sheet.
        if (page.isEmpty() || !window || !account)
            return;
        auto *sheet = new NoteSignInSheet(window, *account);
        QString error;
        QWidget *browser = SignInBrowser::create(
            page, account->settings().callbackUrl(),
            [sheet = QPointer(sheet)](const QUrl &callback) {
                if (sheet)
                    sheet->reachedCallback(callback);
            },
            &error);
        if (!browser) {
            QBLogging::write(error);
            // Deleting the sheet does not send rejected, so the failure has to be reported here.
            delete sheet;
            account->failSignIn();
            return;
        }
        sheet->setBrowser(browser);
        sheet->open();
    });
}

NoteSignInSheet::NoteSignInSheet(QWidget *window, NoteAccount &account) : QDialog(window), m_account(&account)
{
    setWindowTitle(tr("Sign In to the Note Service"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 640);
    new QVBoxLayout(this);
    // Closed by the user: a refused sign-in.
    connect(this, &QDialog::rejected, this, [this] {
        if (!std::exchange(m_ended, true) && m_account)
            m_account->failSignIn();
    });
}

void NoteSignInSheet::setBrowser(QWidget *browser)
{
    layout()->addWidget(browser);
    // The service's pages may offer no way out: Cancel is the sheet's own.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

void NoteSignInSheet::reachedCallback(const QUrl &callback)
{
    // A repeated redirect, or one after the sheet was closed, is dropped.
    if (std::exchange(m_ended, true))
        return;
    const QString verifier = QUrlQuery(callback).queryItemValue(u"oauth_verifier"_s, QUrl::FullyDecoded);
    if (m_account)
        m_account->completeSignIn(verifier);
    // accept() does not send rejected, so the refusal handler stays out of it.
    accept();
}
