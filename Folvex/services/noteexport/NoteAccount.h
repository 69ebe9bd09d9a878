#pragma once

#include "services/noteexport/NoteServiceProtocol.h"
#include "services/noteexport/NoteServiceSettings.h"
#include "services/noteexport/OAuth1.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RZPDFDocument;
class SecretStore;
class THTTPClient;

// The user's note-service account: signing in (the token kept in the secret store, else the
// sign-in sheet), the business account, the notebooks, the default notebook and saving a PDF
// as a new note with it attached. Every call is asynchronous and answers by signal; the note is
// read and built on a worker thread and uploaded with progress and a stall limit. Tokens and
// the service's replies are never logged. Main thread.
class NoteAccount : public QObject
{
    Q_OBJECT
public:
    static inline const QString kKeychainItem = QStringLiteral("Folvex: Evernote");
    static inline const QString kSourceApplication = QStringLiteral("Folvex");
    static inline const QString kPDFMime = QStringLiteral("application/pdf");

    struct NotebookInfo
    {
        QUrl noteStore;
        QString token;
    };

    NoteAccount(NoteServiceSettings settings, SecretStore &secrets, QObject *parent = nullptr);
    // An account that keeps nothing: it signs in only with a token it is given (useToken).
    explicit NoteAccount(NoteServiceSettings settings, QObject *parent = nullptr);
    ~NoteAccount() override;

    const NoteServiceSettings &settings() const { return m_settings; }
    bool isLoggedIn() const { return !m_authToken.isEmpty(); }
    // The OAuth signer of the configured consumer; none without a key or a secret.
    std::unique_ptr<OAuth1> authForEvernote() const;

    // Signs in from the secret store (loggedIn), else asks for the sign-in sheet (signInNeeded).
    void login();
    // The sign-in sheet's first step, a request token: `ready` is told the authorise page to
    // show, or an empty address when the service refused (then signed out).
    void requestSignIn(std::function<void(const QUrl &authorisePage)> ready);
    // The sheet reached the callback address with this verifier: the access token is asked
    // for and kept (finishSignIn); an empty verifier is a refused sign-in.
    void completeSignIn(const QString &verifier);
    // The access-token response: kept in the secret store, then loggedIn.
    void finishSignIn(const QByteArray &accessTokenResponse);
    // A sign-in that was closed or refused: signed out, logged, nothing else.
    void failSignIn();
    // Signs in with a token already held (the command line): no secret store, no sheet; the
    // business account is asked for, then loggedIn.
    void useToken(const QString &token, const QUrl &noteStore);
    // Revokes the session on the service, removes the secret store's item and signs out
    // locally whatever the service answered.
    // `then` runs once signed out.
    void logoutIfLoggedIn(std::function<void()> then = {});

    // Lists the personal, then the business notebooks and the default notebook: notebooksListed.
    void listNotebooks();
    const QString &defaultNotebookGuid() const { return m_defaultNotebookGuid; }

    // Saves the PDF at `temporaryPath` (read and removed, with its private folder) as a new
    // note in a listed notebook (the default one for an empty guid): progress, then
    // documentFinished. A notebook that was never listed is refused with "saved 0".
    void saveDocument(const QString &temporaryPath, const QString &notebookGuid, const QString &title,
                      const QString &fileName);
    // Ends the upload under way; documentFinished reports it unsaved.
    void cancelSave();
    // How long an exchange may go without progress (tests shorten it).
    void setStallLimit(int milliseconds) { m_stallLimit = milliseconds; }

    // The title and file name a save starts with: the document's name without its extension.
    static QString noteNameFor(const RZPDFDocument &document);
    // The note's content: the ENML document holding the attachment whose MD5 digest is `hash`.
    static QString enml(const QByteArray &hash, const QString &dtd);
    // The user's message for a failure the service reports by code.
    static QString userFailureMessage(qint32 code, const QString &parameter);

Q_SIGNALS:
    void loggedIn();
    void signInNeeded();
    void notebooksListed(const std::vector<NoteServiceProtocol::Notebook> &notebooks, const QString &defaultGuid);
    void documentProgress(float progress);
    void documentFinished(bool saved, const QString &errorMessage);

private:
    using Done = std::function<void(const NoteServiceProtocol::Reply &reply, THTTPClient &transport)>;
    THTTPClient *call(const QUrl &url, const QByteArray &body, const QString &name, Done done);
    void takeAuthentication(std::unique_ptr<OAuth1> authentication);
    void authorizeEvernoteBusiness(std::function<void()> then);
    void listNotebooksAt(const QUrl &noteStore, const QString &token, std::function<void()> then);
    void upload(const QByteArray &request, const NotebookInfo &info);
    void finishSave(bool saved, const QString &message);
    void signOut();
    // A signed POST to the token address; `done` gets the body of a 200 reply, else none.
    void tokenRequest(const OAuth1::Parameters &extra, std::function<void(std::optional<QByteArray>)> done);

    NoteServiceSettings m_settings;
    SecretStore *m_secrets;
    QNetworkAccessManager m_network;
    std::unique_ptr<OAuth1> m_authentication;
    std::unique_ptr<OAuth1> m_signIn; // the request token while the sheet is up
    QString m_authToken;
    QUrl m_noteStore;
    std::optional<NoteServiceProtocol::BusinessAuthentication> m_business;
    QHash<QString, NotebookInfo> m_guidToInfo;
    std::vector<NoteServiceProtocol::Notebook> m_listing;
    QString m_defaultNotebookGuid;
    QPointer<THTTPClient> m_upload;
    bool m_saving = false;
    bool m_saveCancelled = false;
    int m_stallLimit;
};
