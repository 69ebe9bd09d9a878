/*
 * Signs in to a note service, lists its notebooks and uploads a PDF as a new note. Sign-in, from
 * the secret store, the OAuth exchange or a given token, sets the token and note store, then asks
 * for business access before loggedIn is emitted. listNotebooks() fills a map from notebook guid
 * to the store and token that serve it, and saveDocument() accepts only guids in that map, so a
 * listing must come before a save. Service requests go through call(), one transport each, while
 * the token exchange uses tokenRequest().
 */
#include "services/noteexport/NoteAccount.h"

#include "model/document/RZPDFDocument.h"
#include "platform/QBLogging.h"
#include "platform/SecretStore.h"
#include "services/noteexport/THTTPClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;
using NoteServiceProtocol::Failure;
using NoteServiceProtocol::Reply;

namespace {

// A failure for the log: its kind and code, never a token.
QString describe(const Failure &failure)
{
    switch (failure.kind) {
    case Failure::Kind::User: return u"user failure %1 (%2)"_s.arg(failure.errorCode).arg(failure.parameter);
    case Failure::Kind::System: return u"system failure %1"_s.arg(failure.errorCode);
    case Failure::Kind::NotFound: return u"not found (%1)"_s.arg(failure.parameter);
    case Failure::Kind::Protocol: break;
    }
    return u"no reply the service's protocol could read"_s;
}

// The document's temporary copy is read and removed with the private folder it was written to.
std::optional<QByteArray> takeTemporaryCopy(const QString &path)
{
    // The copy is removed even when it could not be opened. rmdir deletes only an empty folder, so
    // a folder that holds anything else stays.
    QFile file(path);
    std::optional<QByteArray> bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
    return bytes;
}

} // namespace

NoteAccount::NoteAccount(NoteServiceSettings settings, SecretStore &secrets, QObject *parent)
    : NoteAccount(std::move(settings), parent)
{
    // The other constructor leaves this null, which is how the rest of the class tells an account
    // that stores nothing.
    m_secrets = &secrets;
}

NoteAccount::NoteAccount(NoteServiceSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_secrets(nullptr),
      m_stallLimit(THTTPClient::kStallLimitMilliseconds)
{
}

NoteAccount::~NoteAccount() = default;

std::unique_ptr<OAuth1> NoteAccount::authForEvernote() const
{
    if (m_settings.consumerKey.isEmpty() || m_settings.consumerSecret.isEmpty())
        return nullptr;
    return std::make_unique<OAuth1>(m_settings.consumerKey, m_settings.consumerSecret);
}

void NoteAccount::login()
{
    if (isLoggedIn()) {
        // The signal is sent from the event loop, so the caller gets it after login() has
        // returned, as with a real sign-in.
        QTimer::singleShot(0, this, &NoteAccount::loggedIn);
        return;
    }
    if (!m_settings.isConfigured()) {
        QBLogging::write(u"Unexpected error: consumer key and secret for Evernote are missing"_s);
        return;
    }
    if (!m_secrets) {
        Q_EMIT signInNeeded();
        return;
    }
    // The store's answer is not bound to this object's lifetime as a signal connection would be,
    // so the guarded pointer catches an account deleted in the meantime.
    m_secrets->read(kKeychainItem, [self = QPointer(this)](std::optional<QByteArray> stored) {
        if (!self)
            return;
        auto authentication = self->authForEvernote();
        // Nothing stored and an item that cannot be restored are treated alike: both lead to the
        // sign-in sheet.
        if (!stored || !authentication->restore(*stored)) {
            Q_EMIT self->signInNeeded();
            return;
        }
        self->takeAuthentication(std::move(authentication));
        self->authorizeEvernoteBusiness([self] { Q_EMIT self->loggedIn(); });
    });
}

void NoteAccount::requestSignIn(std::function<void(const QUrl &authorisePage)> ready)
{
    // Any earlier session or half-done sign-in is dropped locally first. The item in the secret
    // store is left alone.
    signOut();
    m_signIn = authForEvernote();
    if (!m_signIn || !m_settings.isConfigured()) {
        QBLogging::write(u"Unexpected error: consumer key and secret for Evernote are missing"_s);
        return;
    }
    tokenRequest({{u"oauth_callback"_s, m_settings.callbackUrl().toString()}, {u"scope"_s, m_settings.scope()}},
                 [this, ready = std::move(ready)](std::optional<QByteArray> body) {
                     if (!m_signIn)
                         return; // signed out meanwhile
                     if (body)
                         m_signIn->setKeysForResponseDictionary(OAuth1::parseResponse(*body));
                     if (!m_signIn->canAuthorize()) {
                         failSignIn();
                         ready({});
                         return;
                     }
                     QUrl page = m_settings.authoriseUrl();
                     // The token is percent-encoded because it is placed in the query as raw text,
                     // where a character such as "&" would end the value.
                     page.setQuery(u"oauth_token="_s + QString::fromLatin1(OAuth1::percentEncode(m_signIn->token())));
                     ready(page);
                 });
}

void NoteAccount::completeSignIn(const QString &verifier)
{
    // The signer must already hold the request token from requestSignIn(), so a verifier that
    // arrives after signing out is refused here.
    if (!m_signIn || !m_signIn->canAuthorize() || verifier.isEmpty()) {
        failSignIn();
        return;
    }
    tokenRequest({{u"oauth_verifier"_s, verifier}}, [this](std::optional<QByteArray> body) {
        if (body)
            finishSignIn(*body);
        else
            failSignIn();
    });
}

void NoteAccount::tokenRequest(const OAuth1::Parameters &extra, std::function<void(std::optional<QByteArray>)> done)
{
    const QUrl url = m_settings.tokenUrl();
    QNetworkRequest request(url);
    // m_signIn must be set on entry, which both callers check. The extra parameters are signed and
    // travel in this header; the POST body stays empty.
    request.setRawHeader("Authorization", OAuth1::authorizationHeader(m_signIn->signedParameters("POST", url, extra)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setTransferTimeout(m_stallLimit);
    QNetworkReply *reply = m_network.post(request, QByteArray());
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // At most 65536 bytes of the reply are read. Network errors and statuses other than 200
        // give `done` no body, so callers have one failure case to handle.
        done(reply->error() == QNetworkReply::NoError && status == 200 ? std::optional(reply->read(64 * 1024)) : std::nullopt);
    });
}

void NoteAccount::finishSignIn(const QByteArray &accessTokenResponse)
{
    // The access token goes into a new signer, so the request token held by m_signIn is never
    // mixed with it and can be dropped once the response proves usable.
    auto authentication = authForEvernote();
    if (!authentication)
        return;
    authentication->setKeysForResponseDictionary(OAuth1::parseResponse(accessTokenResponse));
    if (!authentication->canAuthorize()) {
        failSignIn();
        return;
    }
    m_signIn.reset();
    // Without a secret store the session lasts only as long as this object.
    if (m_secrets)
        m_secrets->write(kKeychainItem, authentication->persistenceResponseString());
    takeAuthentication(std::move(authentication));
    authorizeEvernoteBusiness([this] { Q_EMIT loggedIn(); });
}

void NoteAccount::failSignIn()
{
    QBLogging::write(u"Authentication error: the sign-in was closed or refused"_s);
    signOut();
}

void NoteAccount::useToken(const QString &token, const QUrl &noteStore)
{
    m_authToken = token;
    m_noteStore = noteStore;
    authorizeEvernoteBusiness([this] { Q_EMIT loggedIn(); });
}

QString NoteAccount::noteNameFor(const RZPDFDocument &document)
{
    // Only the last extension is cut: "report.v2.pdf" gives "report.v2".
    return document.fileURL().isEmpty() ? u"Untitled"_s : QFileInfo(document.fileURL()).completeBaseName();
}

void NoteAccount::takeAuthentication(std::unique_ptr<OAuth1> authentication)
{
    // The signer is moved into the member first, so the token and address are read from there; the
    // parameter is empty by then.
    m_authentication = std::move(authentication);
    m_authToken = m_authentication->token();
    m_noteStore = QUrl(m_authentication->noteStoreUrl());
}

void NoteAccount::signOut()
{
    // Clears the session in memory only. The notebook listing stays until listNotebooks() resets
    // it, and the stored item goes only in logoutIfLoggedIn().
    m_signIn.reset();
    m_authentication.reset();
    m_authToken.clear();
    m_noteStore.clear();
    m_business.reset();
}

void NoteAccount::logoutIfLoggedIn(std::function<void()> then)
{
    // `then` also runs when nobody is signed in, at once and before this method returns.
    if (!isLoggedIn()) {
        if (then)
            then();
        return;
    }
    // Signed out here whatever the service answers: a revoke that fails must not keep the token.
    call(m_settings.userStoreUrl, NoteServiceProtocol::revokeLongSession(m_authToken), u"revokeLongSession"_s,
         [this, then = std::move(then)](const Reply &reply, THTTPClient &) {
             if (!reply.result)
                 QBLogging::write(u"Cannot revoke the note service's session: %1"_s.arg(describe(reply.failure)));
             if (m_secrets)
                 m_secrets->remove(kKeychainItem);
             // Comes after the reply because the revoke request needs the token, and isLoggedIn()
             // stays true until then.
             signOut();
             if (then)
                 then();
         });
}

void NoteAccount::authorizeEvernoteBusiness(std::function<void()> then)
{
    call(m_settings.userStoreUrl, NoteServiceProtocol::authenticateToBusiness(m_authToken),
         u"authenticateToBusiness"_s, [this, then = std::move(then)](const Reply &reply, THTTPClient &) {
             // Business access is optional: a failure is only logged, and `then` runs either way,
             // so loggedIn does not depend on it.
             if (reply.result)
                 m_business = NoteServiceProtocol::businessAuthentication(*reply.result);
             else
                 QBLogging::write(u"Encounted exception when authorizing for Evernote Business: %1"_s.arg(
                     describe(reply.failure)));
             then();
         });
}

void NoteAccount::listNotebooks()
{
    // A listing starts afresh: after a change of sign-in, the last account's notebooks and
    // tokens must not stay savable.
    m_listing.clear();
    m_guidToInfo.clear();
    m_defaultNotebookGuid.clear();
    // The steps are chained backwards: the default notebook is asked for first, then the personal
    // notebooks, then `business`, which ends in `done`. One signal closes the chain, after the
    // last step.
    const auto done = [this] { Q_EMIT notebooksListed(m_listing, m_defaultNotebookGuid); };
    const auto business = [this, done] {
        if (m_business && !m_business->noteStoreUrl.isEmpty())
            listNotebooksAt(QUrl(m_business->noteStoreUrl), m_business->authenticationToken, done);
        else
            done();
    };
    call(m_noteStore, NoteServiceProtocol::getDefaultNotebook(m_authToken), u"getDefaultNotebook"_s,
         [this, business](const Reply &reply, THTTPClient &) {
             // Failing to get the default does not stop the listing; the default guid just stays
             // empty.
             if (reply.result)
                 m_defaultNotebookGuid = NoteServiceProtocol::notebook(*reply.result).guid;
             else
                 QBLogging::write(u"Cannot get default notebook guid: %1"_s.arg(describe(reply.failure)));
             listNotebooksAt(m_noteStore, m_authToken, business);
         });
}

void NoteAccount::listNotebooksAt(const QUrl &noteStore, const QString &token, std::function<void()> then)
{
    call(noteStore, NoteServiceProtocol::listNotebooks(token), u"listNotebooks"_s,
         [this, noteStore, token, then](const Reply &reply, THTTPClient &) {
             if (!reply.result) {
                 QBLogging::write(u"Unable to enumerate notebooks: %1"_s.arg(describe(reply.failure)));
                 // A failure ends the chain without calling `then`, but still reports what was
                 // gathered. If the personal list fails, the business one is not tried; if the
                 // business list fails, the personal notebooks are still delivered.
                 Q_EMIT notebooksListed(m_listing, m_defaultNotebookGuid);
                 return;
             }
             for (const auto &notebook : NoteServiceProtocol::notebooks(*reply.result)) {
                 m_listing.push_back(notebook);
                 // Store and token are kept per notebook because business notebooks are served
                 // from another address with another token, and a save must use the matching pair.
                 m_guidToInfo.insert(notebook.guid, {noteStore, token});
             }
             then();
         });
}

THTTPClient *NoteAccount::call(const QUrl &url, const QByteArray &body, const QString &name, Done done)
{
    auto *transport = new THTTPClient(m_network, url, {}, this);
    // Set before flush(), which sends the request, so the limit covers the whole exchange.
    transport->setStallLimit(m_stallLimit);
    transport->write(body);
    connect(transport, &THTTPClient::finished, this, [transport, name, done = std::move(done)](bool replied) {
        const Reply reply = replied ? NoteServiceProtocol::readReply(transport->response(), name) : Reply{};
        // Deletion waits for the event loop, so `done` can still use the transport, for instance
        // to read its failure message.
        transport->deleteLater();
        done(reply, *transport);
    });
    transport->flush();
    return transport;
}

QString NoteAccount::enml(const QByteArray &hash, const QString &dtd)
{
    // One arg() call fills the three places in a single pass, so a "%2" inside the DTD address is
    // not taken for a placeholder. The 16-byte MD5 digest becomes 32 hex digits.
    return uR"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE en-note SYSTEM "%1"><en-note><en-media type="%2" hash="%3"/></en-note>)"_s
        .arg(dtd.toHtmlEscaped(), kPDFMime, QString::fromLatin1(hash.toHex().toUpper()));
}

QString NoteAccount::userFailureMessage(qint32 code, const QString &parameter)
{
    switch (code) {
    case 2: return tr("The content is invalid.");
    case 3: return tr("Its notebook is not yours.");
    case 6: return tr("Too many notes.");
    case 7: return tr("Operation would exceed monthly upload allowance.");
    case 8:
    case 9:
    case 12:
        return tr("Login failed because of an error communicating with the Evernote servers.  Please try again later.");
    default: break;
    }
    // The fallback names the code so that it can be reported: code 5 with parameter "x" gives "An
    // unknown error occurred: x (5)." in English.
    return u"%1: %2 (%3)."_s.arg(tr("An unknown error occurred"), parameter).arg(code);
}

void NoteAccount::saveDocument(const QString &temporaryPath, const QString &notebookGuid, const QString &title,
                               const QString &fileName)
{
    // If the default notebook is unknown too, the guid stays empty, is not found in the map and
    // the save is refused below.
    const QString guid = notebookGuid.isEmpty() ? m_defaultNotebookGuid : notebookGuid;
    const auto info = m_guidToInfo.constFind(guid);
    if (m_saving || info == m_guidToInfo.constEnd()) {
        // A refused save uses up the temporary copy as well, so the caller never has to clean up.
        takeTemporaryCopy(temporaryPath);
        QBLogging::write(m_saving ? u"Cannot save note: another save is under way"_s
                                  : u"Cannot save note: no listed notebook to save it in"_s);
        // Sent from the event loop, so that documentFinished arrives after this method returns, as
        // it does for an accepted save.
        QTimer::singleShot(0, this, [this] { Q_EMIT documentFinished(false, {}); });
        return;
    }
    m_saving = true;
    m_saveCancelled = false;
    NoteServiceProtocol::NewNote note{title, guid, {}, {}, {}, kPDFMime, fileName + u".pdf"_s, kSourceApplication};
    // Carries the result from the worker to the main thread. The worker writes it and the main
    // thread reads it only after the thread has finished, so no lock is needed.
    struct Prepared
    {
        bool read = false;
        QByteArray request;
    };
    auto prepared = std::make_shared<Prepared>();
    // Reading, hashing and encoding a large document stays off the main thread.
    QThread *worker = QThread::create([prepared, temporaryPath, note, token = info->token, dtd = m_settings.enmlDtd]() mutable {
        auto bytes = takeTemporaryCopy(temporaryPath);
        if (!bytes)
            return;
        // The digest is taken before the bytes are moved into the note, which leaves `bytes`
        // without its content.
        note.bodyHash = QCryptographicHash::hash(*bytes, QCryptographicHash::Md5);
        note.body = std::move(*bytes);
        note.content = enml(note.bodyHash, dtd);
        prepared->request = NoteServiceProtocol::createNote(token, note);
        prepared->read = true;
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // The notebook's info is copied because a new listing could clear the map while the worker
    // runs. With the account as context, this runs on its thread, and not at all once the account
    // is gone.
    connect(worker, &QThread::finished, this, [this, prepared, info = *info] {
        // A cancel during preparation has no upload to stop, so it takes effect here, before
        // anything is sent.
        if (!prepared->read || m_saveCancelled) {
            if (!prepared->read)
                QBLogging::write(u"Cannot save note: the document's copy could not be read"_s);
            finishSave(false, {});
            return;
        }
        upload(prepared->request, info);
    });
    worker->start();
}

void NoteAccount::upload(const QByteArray &request, const NotebookInfo &info)
{
    m_upload = call(info.noteStore, request, u"createNote"_s, [this](const Reply &reply, THTTPClient &transport) {
        if (reply.result) {
            finishSave(true, {});
        } else if (reply.failure.kind == Failure::Kind::User) {
            QBLogging::write(u"saveNote encountered exception: %1"_s.arg(describe(reply.failure)));
            finishSave(false, userFailureMessage(reply.failure.errorCode, reply.failure.parameter));
        } else {
            finishSave(false, transport.failureMessage());
        }
    });
    connect(m_upload, &THTTPClient::progress, this, &NoteAccount::documentProgress);
}

void NoteAccount::cancelSave()
{
    // Recorded only while a save is running. During preparation the flag alone stops the save;
    // during the upload the transport is cancelled.
    m_saveCancelled = m_saving;
    if (m_upload)
        m_upload->cancel();
}

void NoteAccount::finishSave(bool saved, const QString &message)
{
    // The state is reset before the signal goes out, so a receiver may start the next save
    // directly from its handler.
    m_saving = false;
    m_upload = nullptr;
    Q_EMIT documentFinished(saved, message);
}
