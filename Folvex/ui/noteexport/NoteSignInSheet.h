#pragma once

#include <QDialog>
#include <QPointer>

class NoteAccount;
class QUrl;

// The window-modal sign-in sheet of the note service: the service's authorise page in a web
// view, ended by the service's redirect to the callback address, whose verifier completes the
// sign-in. Closing the sheet, or a redirect without a verifier, is a refused sign-in: signed
// out, logged, nothing else. Main thread.
class NoteSignInSheet : public QDialog
{
    Q_OBJECT
public:
    // Asks the service for a request token, then shows the sheet on `window`.
    static void begin(QWidget &window, NoteAccount &account);

    NoteSignInSheet(QWidget *window, NoteAccount &account);
    // Takes the view that shows the page.
    void setBrowser(QWidget *browser);
    // The service sent the browser to the callback address.
    void reachedCallback(const QUrl &callback);

private:
    QPointer<NoteAccount> m_account;
    bool m_ended = false;
};
